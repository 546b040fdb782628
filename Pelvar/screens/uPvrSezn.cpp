/*
 * Adds the product's connection, delete question and quick help to the base list form. A derived
 * list supplies only texts through virtual methods; AfterConstruction turns a non-empty help text
 * into a scrolled label whose links go through NapovedaLink to LinkClick.
 */
#include "uPvrSezn.h"

#include "ApplicationMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "UserDlg.h"
#include "uTabPvr.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>

void TfPvrSezn::GetPripojeni(TPripojeni &pripojeni)
{
    if (TTabPvr *modul = TabPvr()) pripojeni = modul->GetPripojeni();
    else TfFormUrSezn::GetPripojeni(pripojeni);
}

void TfPvrSezn::DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM)
{
    typeVM = tvmWarning;
    const TZaznamClass *cls = GetZaznamClass();
    // With no record class, or no such field in the data set, the question is still asked, with an
    // empty text in place of the code.
    const Field *f = cls ? ds.FindField(cls->GetFieldNumber(false)) : nullptr;
    text = Format(DotazDeleteText(), {f ? f->AsString() : QString()});
}

void TfPvrSezn::AfterConstruction()
{
    // A step apart from the constructor, so that the virtual help texts of the derived list are
    // reached.
    TfFormUrSezn::AfterConstruction();
    const QString text = NapovedaText();
    if (text.isEmpty()) return;
    gbPopisSeznamu->setTitle(NapovedaCaption());
    labPopisSeznamu->setTextFormat(Qt::RichText);
    labPopisSeznamu->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    labPopisSeznamu->setText(MarkupToHtml(text));
    // A few lines high, scrolled, so that the grid keeps its room.
    QLayout *box = gbPopisSeznamu->layout();
    // The label leaves the box's layout first, since the scroll area becomes its parent and takes
    // its place there.
    box->removeWidget(labPopisSeznamu);
    auto *scroll = new QScrollArea(gbPopisSeznamu);
    scroll->setObjectName(QStringLiteral("scrollPopisSeznamu"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(labPopisSeznamu);
    scroll->setMaximumHeight(labPopisSeznamu->fontMetrics().lineSpacing() * 5);
    box->addWidget(scroll);
    connect(labPopisSeznamu, &QLabel::linkActivated, this,
            Guarded([this](const QString &link) { NapovedaLink(link); }));
    gbPopisSeznamu->setVisible(true);
}

void TfPvrSezn::NapovedaLink(const QString &link)
{
    LinkClick(link);
}
