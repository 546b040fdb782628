/*
 * Builds the input controls for a record's user fields at run time, one row for each definition of
 * the record class, bound to the record's data set. Init supplies the class and the data set and
 * has to come before VytvoritVolnePozice, which recreates the data set fields, then the controls,
 * then their widths. The controls live in ScrollContent; the object name, tag and base width
 * stored on them are what UpravitSirkuControls later works from. SetParentPanel moves the whole
 * panel into another window's panel.
 */
#include "uVolnePoziceForm.h"

#include "ChildControls.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "DataSource.h"
#include "EditButton.h"
#include "SignalGuard.h"
#include "VPCisEls.h"
#include "Field.h"
#include "uDBEls.h"
#include "uUrClass.h"
#include "uVPClass.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The distance between rows in pixels. Row 2 has its caption at 2 * 23 + 8 = 54 and its editor at
// 2 * 23 + 5 = 51.
constexpr int RowStep = 23;

// Gives an empty list without a class or a global list, so the callers can loop without checks.
// The pointers lead to the global list's own definitions, which indexVCelemSeznamu relies on when
// it compares addresses.
TVPZaznamList definice(const TZaznamClass *cls)
{
    if (!cls || !VPClass()) return {};
    return VPClass()->CreateVPListForClass(cls->GetTypTabAg());
}

// The position in the list of all tables, not among the rows shown. It is the tag that pairs a
// unit label with its editor. VPClass() must exist, which holds when the definition came from
// definice.
int indexVCelemSeznamu(const TVPZaznam *vp)
{
    const auto &list = VPClass()->List();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == vp) return int(i);
    return -1;
}
} // namespace

TfVolnePoziceForm::TfVolnePoziceForm(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fVolnePoziceForm"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);

    panelHeader = new QWidget(Panel1);
    panelHeader->setObjectName(QStringLiteral("panelHeader"));
    auto *header = new QHBoxLayout(panelHeader);
    header->setContentsMargins(4, 4, 4, 4);
    btnNas = new QPushButton(QStringLiteral("Nastavení volných údajů"), panelHeader);
    btnNas->setObjectName(QStringLiteral("btnNas"));
    const int glyph = LoadBitmapFromRes(QStringLiteral("nastaveni_16"));
    // A negative index means the picture was not found; the button then shows only its text.
    if (glyph >= 0) btnNas->setIcon(ImageList16().at(glyph));
    header->addWidget(btnNas);
    header->addStretch();
    layout->addWidget(panelHeader);

    GroupBox1 = new QGroupBox(QStringLiteral("Volné údaje"), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *group = new QVBoxLayout(GroupBox1);
    LinkLabelInfo = new QLabel(GroupBox1);
    LinkLabelInfo->setObjectName(QStringLiteral("LinkLabelInfo"));
    LinkLabelInfo->setTextFormat(Qt::RichText);
    LinkLabelInfo->hide();
    group->addWidget(LinkLabelInfo);
    ScrollBox1 = new QScrollArea(GroupBox1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollContent = new QWidget;
    ScrollContent->setObjectName(QStringLiteral("ScrollContent"));
    ScrollBox1->setWidget(ScrollContent);
    // The scroll area does not resize its content, so CreateComponents and UpravitSirkuControls
    // have to set the size of ScrollContent themselves.
    ScrollBox1->setWidgetResizable(false);
    group->addWidget(ScrollBox1, 1);
    layout->addWidget(GroupBox1, 1);

    connect(btnNas, &QPushButton::clicked, this, Guarded([this] { btnNasClick(); }));
    connect(LinkLabelInfo, &QLabel::linkActivated, this, Guarded([this](const QString &link) {
        // The link goes through the button's click, so it does nothing while the button is
        // disabled.
        if (link == QLatin1String("LinkNasVP")) btnNas->click();
    }));
}

TfVolnePoziceForm::~TfVolnePoziceForm() = default;

void TfVolnePoziceForm::Init(const TZaznamClass &zaznamClass, DataSet &dataSet)
{
    FZaznamClass = &zaznamClass;
    FDataSourceOwn = std::make_unique<DataSource>(&dataSet);
    FDataSource = FDataSourceOwn.get();
    FDataSet = &dataSet;
}

void TfVolnePoziceForm::SetParentPanel(QWidget *panel, bool panelHeaderVisible)
{
    Panel1->setParent(panel);
    if (panel) {
        // Adding to a layout needs one, so a panel without a layout gets its own and an existing
        // one is kept.
        if (!panel->layout()) new QVBoxLayout(panel);
        panel->layout()->addWidget(Panel1);
    }
    Panel1->show();
    panelHeader->setVisible(panelHeaderVisible);
    UpravitSirkuControls();
}

void TfVolnePoziceForm::TextPanelInfo(const QString &text)
{
    LinkLabelInfo->setVisible(!text.isEmpty());
    LinkLabelInfo->setText(text);
}

int TfVolnePoziceForm::GetHeight() const
{
    // isVisibleTo asks whether the part would show once Panel1 does, so the height is right even
    // before the window appears. With three rows and neither header nor info text, the result is 3
    // * 23 + 5 + 50 = 124.
    const int headerHeight = panelHeader->isVisibleTo(Panel1) ? panelHeader->sizeHint().height() : 0;
    const int infoHeight = LinkLabelInfo->isVisibleTo(Panel1) ? LinkLabelInfo->sizeHint().height() : 0;
    return headerHeight + infoHeight + FHeightScrollBox + 50;
}

void TfVolnePoziceForm::VytvoritVolnePozice()
{
    if (FDataSet && FZaznamClass && VPClass()) {
        // The fields are recreated before the controls, because CreateComponents looks them up to
        // set the number format. The old ones go first, so that a changed definition does not
        // leave its former field behind.
        TVPClass::DestroyFields(*FDataSet);
        VPClass()->CreateFields(*FDataSet, FZaznamClass->GetTypTabAg());
    }
    DestroyComponents();
    CreateComponents();
    UpravitSirkuControls();
}

void TfVolnePoziceForm::DestroyComponents()
{
    // findChildren returns a separate list, so deleting the widgets does not disturb the loop.
    // Only direct children are taken, as a deleted control takes its own children with it.
    for (QWidget *w : ScrollContent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) delete w;
    FHeightScrollBox = 0;
}

void TfVolnePoziceForm::CreateComponents()
{
    const TVPZaznamList defs = definice(FZaznamClass);
    const QFontMetrics fm(font());
    // The captions share one width, that of the longest name but at least 30, plus 15 for the
    // colon and a gap. The editors therefore start at the same x.
    int captionWidth = 30;
    for (const TVPZaznam *vp : defs) captionWidth = std::max(captionWidth, fm.horizontalAdvance(vp->Nazev()));
    captionWidth += 15;

    int i = 0;
    for (const TVPZaznam *vp : defs) {
        try {
            const int index = indexVCelemSeznamu(vp);
            auto *caption = new QLabel(ScrollContent);
            caption->setGeometry(9, i * RowStep + 8, captionWidth, 16);
            caption->setText(fm.elidedText(vp->Nazev() + QLatin1Char(':'), Qt::ElideRight, captionWidth));
            caption->setToolTip(vp->Nazev());

            int width = 100;
            QWidget *editor = nullptr;
            switch (vp->TypVP()) {
            case vpString: {
                auto *e = new DBEdit(ScrollContent);
                e->SetDataSource(FDataSource);
                e->SetDataField(vp->NazevPoleVP());
                editor = e;
                break;
            }
            case vpNumber:
            case vpProc:
            case vpCurrency: {
                // The number of decimals is put on the data set field, not on the editor: 2
                // decimals give ",0.00" and none gives ",0".
                if (Field *f = FDataSet ? FDataSet->FindField(vp->NazevPoleVP()) : nullptr)
                    f->SetDisplayFormat(vp->DM() > 0 ? QStringLiteral(",0.") + QString(vp->DM(), QLatin1Char('0'))
                                                     : QStringLiteral(",0"));
                auto *e = new DBNumberEdit(ScrollContent);
                e->SetDataSource(FDataSource);
                e->SetDataField(vp->NazevPoleVP());
                editor = e;
                break;
            }
            case vpDate: {
                auto *e = new DBDateEdit(ScrollContent);
                e->SetDataSource(FDataSource);
                e->SetDataField(vp->NazevPoleVP());
                editor = e;
                break;
            }
            case vpBool: {
                auto *e = new DBCheckBox(ScrollContent);
                e->SetDataSource(FDataSource);
                e->SetDataField(vp->NazevPoleVP());
                editor = e;
                width = 13;
                break;
            }
            case vpCis: {
                auto *e = new TDBEls(ScrollContent);
                e->SetDataSource(FDataSource);
                e->SetDataField(vp->NazevPoleVP());
                // Without a data set for the code list the control is still created and bound,
                // only without items to choose from.
                if (DataSource *items = vp->DataSetVP() ? vp->GetDataSourceVP() : nullptr) {
                    e->SetListSource(items);
                    e->SetKeyField(QStringLiteral("Kod"));
                    e->SetListField(QStringLiteral("Kod;nazev"));
                    e->SetKeyFieldEditInfo(QStringLiteral("nazev"));
                }
                EditButton *ellipsis = e->AddEditButton(EditButtonStyle::Ellipsis);
                ellipsis->OnClick = [vp, e](bool) {
                    // The data set is checked at the click, not while the control is built, so one
                    // that appears later is still used.
                    if (vp->DataSetVP()) OpenCisEls(*vp, e);
                };
                editor = e;
                width = 175;
                break;
            }
            default:
                throw Exception(QStringLiteral("Neznámý typ volného údaje."));
            }
            if (!vp->Jednotka().isEmpty()) {
                // A unit takes 20 pixels from the editor, so a text field shrinks from 100 to 80.
                // The label waits at x 0 until UpravitSirkuControls puts it behind its editor.
                width -= 20;
                auto *unit = new QLabel(vp->Jednotka(), ScrollContent);
                unit->setObjectName(QStringLiteral("labJednotka%1").arg(index));
                unit->setProperty("tag", index);
                unit->move(0, i * RowStep + 8);
            }
            editor->setObjectName(vp->NazevPoleVP());
            editor->setProperty("tag", index);
            // The starting width is remembered, so that repeated resizing works from the same
            // value and not from the last result.
            editor->setProperty("baseWidth", width);
            editor->setGeometry(captionWidth, i * RowStep + 5, width, 20);
            ++i;
        } catch (const Exception &e) {
            // The error is wrapped to name the definition that caused it, including the unknown
            // kind thrown above. Building stops there, and the rows already created stay.
            throw Exception(QStringLiteral("Selhala funkce tvorba volné údaje. Název: ") + vp->Nazev() +
                            QStringLiteral("  \r\n\r\n") + e.message());
        }
    }
    FHeightScrollBox = i * RowStep + 5;
    // With no definitions the prepared text takes the place of the rows; otherwise the empty text
    // hides the label.
    TextPanelInfo(i == 0 ? FTextNejsouDefinice : QString());
    ScrollContent->resize(std::max(ScrollBox1->viewport()->width(), 200), FHeightScrollBox);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so each one
    // has to be shown explicitly after a rebuild.
    for (QWidget *w : ScrollContent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) w->show();
}

// Fits the text editors to the field size and the free space, then places the unit labels. The
// order matters, since a label's position comes from the final width of its editor. It can be
// repeated at any time, as it starts from the remembered base widths.
void TfVolnePoziceForm::UpravitSirkuControls()
{
    const TVPZaznamList defs = definice(FZaznamClass);
    const QFontMetrics fm(font());
    int unitWidth = 0;
    for (const TVPZaznam *vp : defs)
        if (!vp->Jednotka().isEmpty()) unitWidth = std::max(unitWidth, fm.horizontalAdvance(vp->Jednotka()));
    const int available = ScrollBox1->viewport()->width();
    ScrollContent->resize(std::max(available, 200), std::max(FHeightScrollBox, 1));
    for (DBEdit *e : FindChildControls<DBEdit>(*ScrollContent, QString(), Qt::FindDirectChildrenOnly)) {
        // Number and date editors also turn up in this search, but they keep the width they were
        // created with.
        if (dynamic_cast<DBNumberEdit *>(e) || dynamic_cast<DBDateEdit *>(e)) continue;
        const Field *f = FDataSet ? FDataSet->FindField(e->DataField()) : nullptr;
        if (!f) continue;
        int width = e->property("baseWidth").toInt();
        // The limits follow the field size: 40 characters give 300, 20 give 200, 11 give 150, and
        // up to 10 keep the base width.
        if (f->Size() > 34) width = 300;
        else if (f->Size() > 19) width = 200;
        else if (f->Size() > 10) width = 150;
        // The free space leaves room for the widest unit and a margin. With a viewport of 400, an
        // editor at x 115 and a unit of 30 it is 400 - 173 = 227, so a width of 300 is cut to 227.
        // When no space is left, the width stays uncut.
        const int room = ScrollBox1->viewport()->width() - (e->x() + unitWidth + 28);
        if (room > 0) width = std::min(width, room);
        e->resize(width, e->height());
    }
    for (QLabel *unit : ScrollContent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Captions are labels in the same parent, so the name prefix singles out the units.
        if (!unit->objectName().startsWith(QLatin1String("labJednotka"))) continue;
        for (QWidget *w : ScrollContent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != unit && !qobject_cast<QLabel *>(w) && w->property("tag") == unit->property("tag")) {
                // The first control that is not a label and has the same tag is the unit's editor;
                // the label goes 5 pixels to its right and keeps its row.
                unit->move(w->x() + w->width() + 5, unit->y());
                break;
            }
    }
}

void TfVolnePoziceForm::resizeEvent(QResizeEvent *e)
{
    TFormMX::resizeEvent(e);
    UpravitSirkuControls();
}

void TfVolnePoziceForm::btnNasClick()
{
    // Both callbacks are optional. The second runs after the first has returned, so it can already
    // work with the changed settings.
    if (OnNastaveniVP) OnNastaveniVP();
    if (FAfterNasVP) FAfterNasVP();
}
