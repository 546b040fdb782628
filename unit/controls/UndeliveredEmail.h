#pragma once
// A message no mail client took is not lost: the user is told so, and a
// window shows its recipient, subject, attachment and text, which can be
// copied to the clipboard or saved to a file and sent another way.

#include "uFormMX.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

struct TEmailMessage {
    QString Prijemce;
    QString Predmet;
    QString Telo;
    QString Priloha; // empty without attachment; several are separated by "; "
};

// Hands the message to the mail client (SendEmail). When none takes it,
// ShowUndeliveredEmail. True when the mail client took the message.
bool SendEmailOrKeep(const TEmailMessage &zprava, QWidget *parent = nullptr);
// A message no mail client took: the failure is logged and
// TfUndeliveredEmail is shown above `parent`.
void ShowUndeliveredEmail(const TEmailMessage &zprava, QWidget *parent = nullptr);

class TfUndeliveredEmail : public TFormMX {
public:
    explicit TfUndeliveredEmail(const TEmailMessage &zprava, QWidget *parent = nullptr);

    // The message as one text: recipient, subject, attachment, then the body.
    QString Text() const;
    void Kopirovat();
    // Asks for a file and writes Text() into it (UTF-8); Storno writes nothing.
    void Ulozit();
    // Raises a message naming the file when it cannot be written.
    void UlozitDo(const QString &fileName);
    // The file offered first: the subject as a name, in the home folder.
    QString NavrhSouboru() const;

    QLabel *labZprava;
    QLineEdit *editKomu;
    QLineEdit *editPredmet;
    QLabel *labPriloha;
    QLineEdit *editPriloha;
    QPlainTextEdit *memoText;
    QLabel *labStav;
    QPushButton *btnKopirovat;
    QPushButton *btnUlozit;
    QPushButton *btnZavrit;

private:
    TEmailMessage FZprava;
};
