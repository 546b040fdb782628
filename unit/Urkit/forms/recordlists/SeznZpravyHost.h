#pragma once
// What a record list's e-mail and SMS ask of their list beyond the list
// base: the record class and the template types of its messages.

class TZaznamClass;
class TfFormUrSeznBase;

class ISeznZpravyHost {
public:
    virtual ~ISeznZpravyHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &ZpravyHostList() = 0;
    virtual const TZaznamClass *ZpravyHostZaznamClass() const = 0;
    // The e-mail template type of the list's records and the SMS template type.
    virtual int ZpravyHostTypEmailSablony() const = 0;
    virtual int ZpravyHostTypSms() const = 0;
};
