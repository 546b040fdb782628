/*
 * Builds the about box in code and shows it modally. The constructor creates the widgets, connects
 * the link and the button, and lays them out; Open keeps the form on the stack while it is shown.
 * The widgets are children of the form, which deletes them with itself.
 */
#include "uAbout.h"

#include "AppUtilsMX.h"
#include "ShellImages.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uPvrModul.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfAbout::TfAbout(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("O programu Pelvar"));
    Obrazek = new QLabel(this);
    Obrazek->setPixmap(LoadShellImage(QStringLiteral("AplLogo_48"), 48).pixmap(48, 48));
    Obrazek->setAlignment(Qt::AlignTop);

    const QString web = PvrNastaveni().WebAdresa;
    LinkLabel = new QLabel(this);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setWordWrap(true);
    // The label is rich text, so the version and the address are escaped before they are inserted;
    // otherwise a character such as & or < would be read as markup. The single arg call fills both
    // %1 places of the link.
    LinkLabel->setText(QStringLiteral("<b>PELVAR</b><p><br>") +
                       QStringLiteral("Počítačový program pro výrobce elektrické energie z obnovitelných zdrojů.") +
                       QStringLiteral("<br> Verze: %1, ").arg(GetAppVersion().toHtmlEscaped()) +
                       QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
    // The link opens through the desktop, and only as a web address.
    connect(LinkLabel, &QLabel::linkActivated, this, Guarded([](const QString &link) { OpenSafeUrl(link); }));
    LinkLabel->setMinimumWidth(320);

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Enter in the dialog presses the default button.
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] {
        SetRes(true);
        close();
    }));

    auto *obsah = new QHBoxLayout;
    obsah->addWidget(Obrazek);
    obsah->addWidget(LinkLabel, 1);
    auto *tlacitka = new QHBoxLayout;
    tlacitka->addStretch();
    tlacitka->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(obsah);
    layout->addLayout(tlacitka);
}

void TfAbout::Open(QWidget *parent)
{
    // ShowModal returns after the box is closed, so the local form outlives its use.
    TfAbout form(parent);
    form.ShowModal();
}
