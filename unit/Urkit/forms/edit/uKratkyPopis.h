#pragma once
// Short help of edit forms: a side panel that shows a text for the focused
// control. The texts live in one XML document shared by all edit forms,
// read from the user's copy of the help file when there is one, else from
// the shipped file; the user may rewrite a text in place, and only the
// user's copy is ever written. Wizards keep their phase texts the same way
// in a file of their own.

#include "FormLockEvent.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class TJclSimpleXMLMX;

// A help document of the program: "<prefix><app code>[U].xml" in the Help folder.
class THelpXml {
public:
    explicit THelpXml(QString prefix);
    ~THelpXml();
    THelpXml(const THelpXml &) = delete;
    THelpXml &operator=(const THelpXml &) = delete;

    // The file name; user = the user's copy.
    QString FileName(bool user) const;
    // Loads the user's copy, else the shipped file, when the document is empty.
    void EnsureLoaded();
    // Empties the document (it is read again when next needed).
    void Reset();
    TJclSimpleXMLMX &Doc() const { return *m_doc; }
    // The text of child `item` of the root's child `key`; empty when missing.
    QString Text(const QString &key, const QString &item = QString()) const;
    // Writes the whole document to the user's copy.
    void SaveUser() const;
    // The application code in the file names; empty: the running application's.
    void SetAplKod(const QString &kod) { m_aplKod = kod; }
    // Where the files are; empty: the program folder's Help folder.
    static void SetHelpDir(const QString &dir);

private:
    QString m_prefix;
    QString m_aplKod;
    std::unique_ptr<TJclSimpleXMLMX> m_doc;
};

// The shared documents of edit forms and of wizards.
THelpXml &EditorHelp();
THelpXml &WizardHelp();

// Edits a help text (link-label mark-up); False when cancelled.
bool EditHelpText(QString &text, QWidget *parent);

// What the short-help panel asks of the form it sits in; the panel holds the
// form's event lock while it rewrites a text.
class IKratkyPopisForm : public IFormLockEvent {
public:
    // The form as a widget: the panel's parent.
    virtual QWidget *KratkyPopisWidget() = 0;
    // The form's section of the help document.
    virtual QString GetKratkyPopisKey() const = 0;
    // The picture of the panel's step box; empty: none.
    virtual QString GetLogoResNameForPanel() const = 0;
};

class TKratkyPopisPanel : public QWidget {
public:
    // The panel for a form when the form and the panel fit in the work area; null otherwise.
    static TKratkyPopisPanel *Attach(IKratkyPopisForm *form);
    static int PanelWidth();

    // The help key of the focused control: its name, or frame + "_" + name.
    void GetActiveControlKey(QWidget *control, bool &inFrame, QString &ownerName, QString &controlKey) const;
    // The text for the focused control; fromForm is False for a frame's shared text.
    QString GetKratkyPopisText(QWidget *control, bool &fromForm) const;
    void ActiveControlChanged(QWidget *control);
    // Rewrites the focused control's text (asks whether a frame's shared text changes everywhere).
    void UpravitKratkyPopisClick();
    QString CurrentText() const;
    QPushButton *UpravitButton() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TKratkyPopisPanel(IKratkyPopisForm *form);
    void updateButton();

    QWidget *m_form;
    IKratkyPopisForm *m_host;
    QLabel *m_text = nullptr;
    QPushButton *m_button = nullptr;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_control; // the control whose text is shown
};
