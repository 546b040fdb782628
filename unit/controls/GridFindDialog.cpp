/*
 * Builds a search dialog over a grid and runs each search from the state of its controls. The
 * constructor fills them from the settings handed in; Najit records the text, reads the other
 * choices through Settings and passes them to GridLocateText or GridLocateTextAll, which move the
 * grid. The grid is held by reference, so it must outlive the dialog. Settings returns the choices
 * and the text history but not the direction, which starts at the first row in each new dialog.
 */
#include "GridFindDialog.h"

#include "AppUtilsMX.h"
#include "FormPieces.h"
#include "GridColumn.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "DBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The most texts the history holds; beyond that the oldest are dropped.
constexpr int NejvicTextu = 10;

QComboBox *findCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}
} // namespace

TfGridFindDlg::TfGridFindDlg(DBGrid &grid, const TGridFindSettings &settings)
    : TFormMX(grid.window()), m_grid(grid), m_texts(settings.Texts)
{
    setObjectName(QStringLiteral("fGridFindDlg"));
    setWindowTitle(QStringLiteral("Hledat"));
    Position = poOwnerFormCenter;

    cbText = findCombo(this, "cbText", m_texts);
    cbText->setEditable(true);
    // Keeps Qt from adding typed text to the list by itself; the history is kept in m_texts.
    cbText->setInsertPolicy(QComboBox::NoInsert);
    cbText->setMinimumWidth(ScaleByDPI(260));
    cbSloupec = findCombo(this, "cbSloupec", {});
    // The empty data marks all columns: Settings returns it as FieldName, and Najit then searches
    // with GridLocateTextAll.
    cbSloupec->addItem(QStringLiteral("<Všechny sloupce>"), QString());
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const GridColumn *c = grid.Column(i);
        // A column without a field name must not be listed, because its empty data would read as
        // the choice of all columns.
        if (!c->Visible() || !c->ImageList.isEmpty() || c->FieldName().isEmpty()) continue;
        cbSloupec->addItem(c->Title().replace(QLatin1Char('|'), QStringLiteral(" - ")), c->FieldName());
    }
    // findData gives -1 for a column that is no longer offered; the maximum turns that into 0, the
    // entry for all columns.
    cbSloupec->setCurrentIndex(std::max(0, cbSloupec->findData(settings.FieldName)));
    // The order of the items must follow TLocateTextMatching, because the index is cast to it and
    // back: 0 Anywhere, 1 WholeCell, 2 FromBeginning.
    cbShoda = findCombo(this, "cbShoda",
                        {QStringLiteral("Kdekoli v textu"), QStringLiteral("Celý text"),
                         QStringLiteral("Od začátku textu")});
    cbShoda->setCurrentIndex(static_cast<int>(settings.Matching));
    cbSmer = findCombo(this, "cbSmer", {QStringLiteral("Od prvního řádku"), QStringLiteral("Od aktuálního řádku")});
    chbVelikost = new QCheckBox(QStringLiteral("Rozlišovat velká a malá písmena"), this);
    chbVelikost->setObjectName(QStringLiteral("chbVelikost"));
    chbVelikost->setChecked(settings.CaseSensitive);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Hledaný text:"), cbText);
    form->addRow(QStringLiteral("Hledat ve sloupci:"), cbSloupec);
    form->addRow(QStringLiteral("Shoda:"), cbShoda);
    form->addRow(QStringLiteral("Hledat:"), cbSmer);
    form->addRow(QString(), chbVelikost);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons row =
        AddOkZrusitRow(buttons, this, QStringLiteral("btnNajit"), QStringLiteral("btnZavrit"), QStringLiteral("Zavřít"));
    btnNajit = row.Ok;
    // AddOkZrusitRow captions its first button "OK", so the caption is replaced here; the button
    // stays the default one.
    btnNajit->setText(QStringLiteral("Najít"));
    btnZavrit = row.Zrusit;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnNajit, &QPushButton::clicked, this, Guarded([this] { Najit(); }));
    connect(btnZavrit, &QPushButton::clicked, this, &QWidget::close);
    cbText->setFocus();
}

bool TfGridFindDlg::Najit()
{
    const QString text = cbText->currentText();
    if (text.isEmpty()) return false;
    // Removing before prepending moves a repeated text to the front without a duplicate: with A,
    // B, C a search for C leaves C, A, B. This comes before the search, so a text that is not
    // found is remembered too.
    m_texts.removeAll(text);
    m_texts.prepend(text);
    while (m_texts.size() > NejvicTextu) m_texts.removeLast();
    const TGridFindSettings s = Settings();
    const TLocateTextDirection smer = cbSmer->currentIndex() == 0 ? TLocateTextDirection::All
                                                                  : TLocateTextDirection::Down;
    const int volby = s.CaseSensitive ? 0 : ltoCaseInsensitive;
    const bool nalezeno = s.FieldName.isEmpty() ? GridLocateTextAll(m_grid, text, s.Matching, smer, volby)
                                                : GridLocateText(m_grid, s.FieldName, text, s.Matching, smer, volby);
    if (!nalezeno) {
        MsgBox(QStringLiteral("Hledaný text nebyl nalezen."), MB_ICONINFORMATION);
        return false;
    }
    // The next "Najít" goes on after the row found.
    cbSmer->setCurrentIndex(1);
    return true;
}

TGridFindSettings TfGridFindDlg::Settings() const
{
    TGridFindSettings s;
    s.Texts = m_texts;
    s.FieldName = cbSloupec->currentData().toString();
    // With nothing selected the index is -1; the maximum makes that Anywhere and keeps the cast
    // within the enum.
    s.Matching = static_cast<TLocateTextMatching>(std::max(0, cbShoda->currentIndex()));
    s.CaseSensitive = chbVelikost->isChecked();
    return s;
}
