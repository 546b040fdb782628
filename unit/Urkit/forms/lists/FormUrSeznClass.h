#pragma once
// The classes of list forms as descriptors: one object per class that names
// it, knows its parent class and makes its forms. Making a form takes two
// steps, the constructor and AfterConstruction, so that what a descendant
// chooses (its sort, its column names) is made by the finished object.
// Descriptors are kept in a registry by class name.
//
//   class TfFooSezn : public TfSeznSimple {...};
//   class TfFooSeznClass : public TfFormUrSeznClassOf<TfFooSeznClass, TfSeznSimpleClass, TfFooSezn> {
//       QString ClassName() const override { return QStringLiteral("TfFooSezn"); }
//   };

#include <QString>

class QWidget;
class TfFormUrSeznBase;

class TfFormUrSeznBaseClass {
public:
    virtual ~TfFormUrSeznBaseClass() = default;
    TfFormUrSeznBaseClass(const TfFormUrSeznBaseClass &) = delete;
    TfFormUrSeznBaseClass &operator=(const TfFormUrSeznBaseClass &) = delete;

    static const TfFormUrSeznBaseClass &Instance();
    virtual QString ClassName() const { return QStringLiteral("TfFormUrSeznBase"); }
    virtual const TfFormUrSeznBaseClass *Parent() const { return nullptr; }
    bool InheritsFrom(const TfFormUrSeznBaseClass &ancestor) const;

    // A new list of this class, constructed and prepared.
    TfFormUrSeznBase *Create(QWidget *owner) const;
    // The same with the hourglass shown while it is made.
    TfFormUrSeznBase *OpenForm(QWidget *owner) const;

    // Whether lists of this class pick a value for a lookup edit (VyberHodnotu):
    // the record lists can.
    virtual bool PicksValues() const { return false; }
    // This class's list as a modal picker positioned on value; a confirmed
    // pick puts the picked row's fieldName into value. False when cancelled
    // or when the class cannot pick.
    virtual bool VyberHodnotu(const QString &fieldName, QString &value) const
    {
        (void)fieldName, (void)value;
        return false;
    }

protected:
    TfFormUrSeznBaseClass() = default;
    virtual TfFormUrSeznBase *NewObject(QWidget *owner) const;
};

// The descriptor of list form class Form, derived from descriptor Base.
template <class Self, class Base, class Form>
class TfFormUrSeznClassOf : public Base {
public:
    static const Self &Instance()
    {
        static const Self self;
        return self;
    }
    const TfFormUrSeznBaseClass *Parent() const override { return &Base::Instance(); }
    Form *CreateForm(QWidget *owner) const { return static_cast<Form *>(this->Create(owner)); }

protected:
    TfFormUrSeznBase *NewObject(QWidget *owner) const override { return new Form(owner); }
};

// A list of class T made in the two steps, without a descriptor.
template <class T>
T *CreateSeznForm(QWidget *owner = nullptr)
{
    T *form = new T(owner);
    form->AfterConstruction();
    return form;
}

// Register identities (IdEvidence) to their list classes: the application
// maps each register it shows; lookups into a register open its list.
void RegisterEvidenceSeznClass(int idEvidence, const TfFormUrSeznBaseClass &cls);
// Null when no list class is registered for the register.
const TfFormUrSeznBaseClass *EvidenceSeznClass(int idEvidence);
