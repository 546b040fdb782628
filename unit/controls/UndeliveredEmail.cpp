/*
 * Passes a message to the mail client and, when that fails, logs a warning and shows a window from
 * which the message can still be copied or saved. SendEmailOrKeep leads to ShowUndeliveredEmail,
 * which runs TfUndeliveredEmail modally. The form keeps its own copy of the message, and Text
 * builds both the clipboard text and the file content from that copy, not from the widgets.
 */
#include "UndeliveredEmail.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "WholeFileWriter.h"
#include "StdIcons.h"
#include "SysUtilsMX.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Takes the string by value, so the replacement leaves the caller's text alone.
QString bezCr(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The field is read-only, yet its text can still be selected and copied. Moving the cursor to the
// start shows the beginning of a long text instead of its end.
QLineEdit *udaj(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

// False means that no mail client took the message, even if the user then copied or saved it in
// the window.
bool SendEmailOrKeep(const TEmailMessage &zprava, QWidget *parent)
{
    if (SendEmail(zprava.Prijemce, zprava.Predmet, zprava.Telo, zprava.Priloha)) return true;
    ShowUndeliveredEmail(zprava, parent);
    return false;
}

void ShowUndeliveredEmail(const TEmailMessage &zprava, QWidget *parent)
{
    // Logged before the window opens, so the trace does not depend on what the user does there.
    // Only recipient and subject go to the log, not the body.
    WriteLog(lsWarning, Format(QStringLiteral("E-mail pro \"%s\" (předmět \"%s\") se nepodařilo předat "
                                              "e-mailovému klientovi: žádný jej nepřevzal."),
                               {zprava.Prijemce, zprava.Predmet}));
    TfUndeliveredEmail form(zprava, parent);
    // The recipient is appended so the recorded request tells which message the window is about.
    form.ShowModal({QStringLiteral("UndeliveredEmail"), form.windowTitle(),
                    form.labZprava->text() + QLatin1Char('\n') + zprava.Prijemce, {}, MB_ICONWARNING});
}

TfUndeliveredEmail::TfUndeliveredEmail(const TEmailMessage &zprava, QWidget *parent)
    : TFormMX(parent), FZprava(zprava)
{
    setObjectName(QStringLiteral("fUndeliveredEmail"));
    setWindowTitle(QStringLiteral("E-mail nelze odeslat"));
    auto *main = new QVBoxLayout(this);

    auto *hlavicka = new QHBoxLayout;
    auto *ikona = new QLabel(this);
    ikona->setPixmap(LoadStdIcon(StdIconKind::Warning).pixmap(ScaleByDPI(32), ScaleByDPI(32)));
    ikona->setAlignment(Qt::AlignTop);
    hlavicka->addWidget(ikona);
    labZprava = new QLabel(QStringLiteral("Zprávu se nepodařilo předat e-mailovému klientovi: v počítači není "
                                          "nastaven žádný, který by ji převzal.\nAby se neztratila, zkopírujte ji "
                                          "do schránky nebo ji uložte do souboru a pošlete ji jinak."),
                           this);
    labZprava->setObjectName(QStringLiteral("labZprava"));
    labZprava->setWordWrap(true);
    hlavicka->addWidget(labZprava, 1);
    main->addLayout(hlavicka);

    auto *udaje = new QFormLayout;
    editKomu = udaj(QStringLiteral("editKomu"), zprava.Prijemce, this);
    // Appears only while the recipient is empty.
    editKomu->setPlaceholderText(QStringLiteral("(adresa není zadána)"));
    udaje->addRow(QStringLiteral("Komu:"), editKomu);
    editPredmet = udaj(QStringLiteral("editPredmet"), zprava.Predmet, this);
    udaje->addRow(QStringLiteral("Předmět:"), editPredmet);
    editPriloha = udaj(QStringLiteral("editPriloha"), QDir::toNativeSeparators(zprava.Priloha), this);
    labPriloha = new QLabel(QStringLiteral("Příloha:"), this);
    udaje->addRow(labPriloha, editPriloha);
    // Label and field are hidden together, otherwise an empty row with a caption would remain.
    labPriloha->setVisible(!zprava.Priloha.isEmpty());
    editPriloha->setVisible(!zprava.Priloha.isEmpty());
    main->addLayout(udaje);

    memoText = new QPlainTextEdit(bezCr(zprava.Telo), this);
    memoText->setObjectName(QStringLiteral("memoText"));
    memoText->setReadOnly(true);
    memoText->setMinimumSize(ScaleByDPI(440), ScaleByDPI(140));
    memoText->setVisible(!zprava.Telo.isEmpty());
    main->addWidget(memoText, 1);

    // Stays empty until Kopirovat or UlozitDo reports success in it.
    labStav = new QLabel(this);
    labStav->setObjectName(QStringLiteral("labStav"));
    labStav->setWordWrap(true);
    main->addWidget(labStav);

    auto *tlacitka = new QHBoxLayout;
    btnKopirovat = new QPushButton(QStringLiteral("Kopírovat do schránky"), this);
    btnKopirovat->setObjectName(QStringLiteral("btnKopirovat"));
    btnUlozit = new QPushButton(QStringLiteral("Uložit do souboru..."), this);
    btnUlozit->setObjectName(QStringLiteral("btnUlozit"));
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("btnZavrit"));
    tlacitka->addWidget(btnKopirovat);
    tlacitka->addWidget(btnUlozit);
    tlacitka->addStretch(1);
    tlacitka->addWidget(btnZavrit);
    main->addLayout(tlacitka);
    // Enter copies the message rather than closing the window, as long as no other button has the
    // focus.
    btnKopirovat->setDefault(true);

    connect(btnKopirovat, &QPushButton::clicked, this, Guarded([this] { Kopirovat(); }));
    connect(btnUlozit, &QPushButton::clicked, this, Guarded([this] { Ulozit(); }));
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfUndeliveredEmail::Text() const
{
    QStringList lines{QStringLiteral("Komu: ") + FZprava.Prijemce, QStringLiteral("Předmět: ") + FZprava.Predmet};
    if (!FZprava.Priloha.isEmpty()) lines << QStringLiteral("Příloha: ") + QDir::toNativeSeparators(FZprava.Priloha);
    // The empty string gives the blank line between the header lines and the body. Without an
    // attachment the result is recipient, subject, blank line, body.
    lines << QString() << bezCr(FZprava.Telo);
    return lines.join(QLatin1Char('\n'));
}

void TfUndeliveredEmail::Kopirovat()
{
    QGuiApplication::clipboard()->setText(Text());
    labStav->setText(QStringLiteral("Zpráva je zkopírována do schránky."));
}

// Replaces characters that file names do not allow on common systems, so the subject "Re: cena
// 1/2" gives "Re_ cena 1_2.txt". A subject that is empty or only spaces gives "E-mail.txt".
QString TfUndeliveredEmail::NavrhSouboru() const
{
    static const QRegularExpression nepovolene(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString nazev = QString(FZprava.Predmet).replace(nepovolene, QStringLiteral("_")).trimmed();
    if (nazev.isEmpty()) nazev = QStringLiteral("E-mail");
    return QDir::homePath() + QLatin1Char('/') + nazev + QStringLiteral(".txt");
}

void TfUndeliveredEmail::Ulozit()
{
    QFileDialog dialog(this, QStringLiteral("Uložit zprávu do souboru"), NavrhSouboru(),
                       QStringLiteral("Textové soubory (*.txt);;Všechny soubory (*)"));
    // Qt's own dialog is a real widget window, which the dialog service can show and a scripted
    // answer can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without a suffix.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(NavrhSouboru());
    // The empty list is checked too, because constFirst below needs at least one entry.
    if (Dialogs().exec(dialog, {QStringLiteral("SaveFile"), dialog.windowTitle(), NavrhSouboru(), {}, 0})
            != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    UlozitDo(dialog.selectedFiles().constFirst());
}

void TfUndeliveredEmail::UlozitDo(const QString &fileName)
{
    try {
        // The file gets UTF-8 with LF line ends and one more line break at the end, which the
        // clipboard text does not have.
        WriteFileWhole(fileName, Text().toUtf8() + '\n');
    } catch (const EInOutError &e) {
        RaiseError(Format(QStringLiteral("Zprávu nelze uložit do souboru \"%s\": %s"),
                          {QDir::toNativeSeparators(fileName), e.message()}),
                   MB_ICONERROR);
    }
    // Set only here, after the write, so the label never reports a file that failed with
    // EInOutError.
    labStav->setText(Format(QStringLiteral("Zpráva je uložena v souboru \"%s\"."), {QDir::toNativeSeparators(fileName)}));
}
