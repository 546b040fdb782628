#pragma once
// The form that composes an e-mail to the maker: a suggestion, a question, a
// request to the technical support, or an error report with the stack of an
// exception, optionally with the program's log and copies of the local
// databases zipped into "Apl.zog". The user's mail client sends it.

#include "UndeliveredEmail.h"
#include "uClassMX.h"
#include "uFormMX.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

enum TTypPripominky { tprNull, tprNamet, tprDotaz, tprChyba };

class TfInputChyba;
// The form class: the product registers its descendant.
using TfInputChybaClass = std::function<TfInputChyba *(QWidget *parent)>;

// The e-mail the form composed.
using TInputChybaZprava = TEmailMessage;

class TfInputChyba : public TFormMX {
public:
    explicit TfInputChyba(QWidget *parent = nullptr);

    // Shows the form of the class (empty: this class); OK composes and sends
    // the e-mail. When no mail client takes it, the user is told so, can
    // copy or save the message, and the form stays open with what was
    // typed. True once the mail client took the message; Storno: false.
    static bool InputChyba(const TfInputChybaClass &cls, const QString &userName, const QString &stackList,
                           TTypPripominky typ, TTypDB typDB, bool aChyba, const QString &supplierName,
                           const QString &appName);

    // The recipient: the maker's error-report address for an error report,
    // else its information address.
    virtual QString GetEmailAddress() const;
    // Builds "Apl.zog" (the log and copies of the local databases) and returns its path.
    virtual QString GetPriloha();

    // Fills the texts of the form.
    void Init(const QString &userName, const QString &stackList, TTypPripominky typ, TTypDB typDB, bool aChyba,
              const QString &supplierName, const QString &appName);
    void SetTypPripominky(TTypPripominky typ);
    TTypPripominky TypPripominky() const { return FTypPripominky; }
    bool Chyba() const { return FChyba; }
    // The e-mail of what the form holds now.
    TInputChybaZprava SestavZpravu();
    // OK: composes and sends; the form closes only when the mail client took the message.
    void Odeslat();

    QGroupBox *rgZavaznost;
    QRadioButton *rbTrivialni;
    QRadioButton *rbMala;
    QRadioButton *rbVelka;
    QRadioButton *rbKriticka;
    QGroupBox *gbPopis;
    QLabel *labPopis;
    QPlainTextEdit *MEChyba;
    QLabel *labInfo;
    QCheckBox *chbLog;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;

protected:
    bool FChyba = false;
    TTypPripominky FTypPripominky = tprNull;

private:
    QString FUserName;
    QString FStackList;
    TTypDB FTypDB = tdNull;
    QString FAppName;
};

// The description above the text box for the kind.
QString PopisPripominky(TTypPripominky typ);
