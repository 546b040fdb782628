/*
 * Lets the user build a filter as a table of conditions and turns it into a serialized string and
 * an SQL condition. FiltrMX runs the editor modally: Load fills m_rows from the serialized string,
 * refreshRow draws the grid widgets from m_rows, and the Set methods write user choices back to
 * m_rows. On confirmation kontrola must pass before readBack copies the rows into FFiltr, because
 * both output strings are generated from FFiltr and not from the grid. The right-hand operand has
 * its own dialog, where Nastavit loads the controls, RefreshEnabled keeps them consistent with the
 * chosen mode and Precist reads and validates them. The list of filterable fields is shared by
 * both dialogs and supplies the names, labels and types that decide which operators and input
 * controls are offered.
 */
#include "uFiltrMX.h"
#include "FormPieces.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "FloatFormat.h"
#include "DateTime.h"
#include "Exception.h"
#include "SeznTextWindow.h"
#include "SignalGuard.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "dbUtilsMX.h"
#include "uInputValueMX.h"
#include "uUrEvControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order is shared with the labels in columnLabel and the widths in the editor's constructor,
// both indexed by these values, so a new column has to be added in all three places. colCount must
// stay last because it is used as the column count.
enum Col { colCPol, colBool, colPole1, colOperator, colPole2, colPozn, colCount };

// BoolCaptions and BoolKeys are parallel: the caption at an index is shown for the key at the same
// index, for example index 2 pairs "A z toho odebrat" with AND NOT. kontrola also quotes captions
// 0 and 1 in its ordering message, so reordering them changes that text.
const char *const BoolCaptions[] = {"A k tomu přidat", "A z toho vybrat", "A z toho odebrat"};
const char *const BoolKeys[] = {"OR", "AND", "AND NOT"};

const QString Cr = QStringLiteral("\r\n");

bool isTextType(TFieldType t) { return t == ftString || t == ftWideString; }
bool isNumberType(TFieldType t) { return t == ftInteger || t == ftFloat || t == ftCurrency || t == ftBCD; }
bool isDateType(TFieldType t) { return t == ftDate || t == ftDateTime; }

QString columnLabel(int col)
{
    static const char *const labels[] = {"Č. řádky", "Podmínka", "Údaj", "Znaménko", "Hodnota", "Poznámka"};
    return QString::fromUtf8(labels[col]);
}

// Formats by the field's type rather than by what the variant holds, except that a boolean variant
// is shown as Ano or Ne whatever the field is. The clear test comes first so that an empty value
// gives empty text instead of going through a conversion.
QString valueAsText(const Variant &v, TFieldType type)
{
    if (v.isClear()) return QString();
    if (v.type() == varBoolean || type == ftBoolean) return v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    if (isDateType(type)) return DateToStr(v.toDateTime());
    if (isNumberType(type)) return FloatToStr(v.toDouble());
    return v.toString();
}

} // namespace

// --- Filterable fields ----------------------------------------------------------

int TPole1Class::FindName(const QString &name) const
{
    // The comparison is exact and case-sensitive, and the first match wins. Callers must test for
    // -1 before casting the result to size_t for indexing.
    for (size_t i = 0; i < FListPole1.size(); ++i)
        if (FListPole1[i].Name == name) return int(i);
    return -1;
}

int TPole1Class::FindDisplayLabel(const QString &displayLabel) const
{
    for (size_t i = 0; i < FListPole1.size(); ++i)
        if (FListPole1[i].DisplayLabel == displayLabel) return int(i);
    return -1;
}

// Appends to the existing list without clearing it, so calling it for several definition arrays
// accumulates their fields. Hidden fields, fields without a label, the _vyber column, time and RTF
// fields, and those CannotSearchBySql rejects are left out and so can't be picked in a condition.
void TPole1Class::InitFieldDefs(const TFieldDefsMXArray &defs)
{
    for (const TFieldDefMX &def : defs) {
        if (!def.Visible || def.DisplayLabel.isEmpty() ||
            def.FieldName.compare(QLatin1String("_vyber"), Qt::CaseInsensitive) == 0 || CannotSearchBySql(def) ||
            def.FieldType == ftTime || def.Vlastnosti.contains(fdvRtfFormat))
            continue;
        // The name stored here is the key that filter rows keep in Pole1_nazev. Changing how it is
        // built would make FindName miss the fields of filters already saved, and KontrolaRadku
        // would then reject those rows.
        FListPole1.push_back(
            {FiltrPole1Name(def), PipeToSeparator(def.DisplayLabel, QStringLiteral(" - "), false),
             NormalizeFieldType(def.FieldType)});
    }
}

// --- The editor -------------------------------------------------------------------

TfFiltrMX::TfFiltrMX(QWidget *owner, TFiltr &filtr, const TPole1Class &pole1Class)
    : TFormMX(owner), FFiltr(filtr), Pole1Class(pole1Class)
{
    setObjectName(QStringLiteral("fFiltrMX"));
    setWindowTitle(QStringLiteral("Filtr"));
    SetKeyPreview(true);
    resize(760, 420);
    auto *root = new QVBoxLayout(this);

    auto *group = new QGroupBox(QStringLiteral("Definice filtru"), this);
    auto *form = new QFormLayout(group);
    editKod = new QLineEdit(group);
    editKod->setObjectName(QStringLiteral("editKod"));
    editKod->setMaxLength(15);
    editKod->setMaximumWidth(120);
    editNazev = new QLineEdit(group);
    editNazev->setObjectName(QStringLiteral("editNazev"));
    editNazev->setMaxLength(50);
    editPozn = new QLineEdit(group);
    editPozn->setObjectName(QStringLiteral("editPozn"));
    editPozn->setMaxLength(100);
    form->addRow(QStringLiteral("Kód:"), editKod);
    form->addRow(QStringLiteral("Název:"), editNazev);
    form->addRow(QStringLiteral("Poznámka:"), editPozn);
    root->addWidget(group);

    grid = new QTableWidget(0, colCount, this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    QStringList headers;
    for (int c = 0; c < colCount; ++c) headers << columnLabel(c);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    // One width for each column before colPozn, which is why the loop stops there; the last column
    // takes the remaining space through setStretchLastSection.
    const int widths[] = {60, 130, 150, 80, 200};
    for (int c = 0; c < colPozn; ++c) grid->setColumnWidth(c, widths[c]);
    root->addWidget(grid, 1);

    labHint = new QLabel(this);
    labHint->setObjectName(QStringLiteral("labHint"));
    labError = new QLabel(this);
    labError->setObjectName(QStringLiteral("labError"));
    labError->setStyleSheet(QStringLiteral("color: red"));
    root->addWidget(labHint);
    root->addWidget(labError);

    auto *buttons = new QHBoxLayout;
    btnPridat = AddRowButton(buttons, this, QStringLiteral("Přidat řádek"), QString());
    btnSmazat = AddRowButton(buttons, this, QStringLiteral("Smazat řádek"), QString());
    btnPodminka = AddRowButton(buttons, this, QStringLiteral("Zobrazit podmínku filtru"), QString());
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    btnOK = zaver.Ok;
    btnZrusit = zaver.Zrusit;
    root->addLayout(buttons);

    connect(btnPridat, &QPushButton::clicked, this, Guarded([this] { PridatRadek(); }));
    connect(btnSmazat, &QPushButton::clicked, this, Guarded([this] { SmazatRadek(grid->currentRow()); }));
    connect(btnPodminka, &QPushButton::clicked, this, Guarded([this] { ZobrazitPodminku(); }));
    // A failed check returns before SetRes and close, so the editor stays open with the entries
    // intact. The result has to be set before closing because FiltrMX reads it as soon as
    // ShowModal returns.
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
                if (!Potvrdit()) return;
                SetRes(true);
                close();
            }));
    connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] {
        SetRes(false);
        close();
    }));
    // The two parameters taken are the new row and column; the previous ones are dropped. The
    // error line describes just the current row, so it is recomputed whenever the user moves.
    connect(grid, &QTableWidget::currentCellChanged, this, Guarded([this](int, int column) {
        labHint->setText(column == colPole2 ? QStringLiteral("Vyberte pole nebo zapište hodnotu") : QString());
        updateError();
    }));
    // cellChanged also fires when code replaces an item, so FLockevent separates drawing from
    // typing. Without it refreshRow would feed its own text back through SetPozn. Only the note
    // column is edited as a plain item; the others use cell widgets or read-only items.
    connect(grid, &QTableWidget::cellChanged, this, Guarded([this](int row, int column) {
        if (FLockevent || column != colPozn) return;
        SetPozn(row, grid->item(row, column)->text());
    }));
    connect(grid, &QTableWidget::cellDoubleClicked, this, Guarded([this] {
                if (grid->currentColumn() == colPole2) EditPole2(grid->currentRow());
            }));
}

// isAncestorOf also covers the combo boxes and buttons placed in cells, so those keep all their
// keys, Esc included. With the focus on the grid itself Esc is released and the remaining keys are
// kept. Controls outside the grid follow the base class.
bool TfFiltrMX::ControlKeepsKey(QWidget *control, int key)
{
    // Esc is the grid's only while a cell's editor (a child of the grid) has the focus.
    if (control && (control == grid || grid->isAncestorOf(control))) return key != Qt::Key_Escape || control != grid;
    return TFormMX::ControlKeepsKey(control, key);
}

// With no serialized data the editor starts with one blank condition comparing to a value, so
// there is a row to fill in. Otherwise FFiltr parses the string and m_rows takes a copy; later
// edits stay in that copy until readBack.
void TfFiltrMX::Load(const QString &kod, const QString &nazev, const QString &pozn, const QString &sqlData)
{
    editKod->setText(kod);
    editNazev->setText(nazev);
    editPozn->setText(pozn);
    m_rows.clear();
    if (!sqlData.isEmpty()) {
        FFiltr.StrHexToList(sqlData, nazev);
        m_rows = FFiltr.Rows();
    } else {
        TFiltrRec first;
        first.Pole2_TypPole = tpHodnota;
        m_rows.push_back(first);
    }
    refreshAll();
    grid->setCurrentCell(0, colPole1);
    if (!nazev.isEmpty()) grid->setFocus();
    else editNazev->setFocus();
}

// Redraws all rows and not just the changed one, because the signal handlers in the cells capture
// their row number by value. After a deletion the old numbers would address the wrong record.
void TfFiltrMX::refreshAll()
{
    // The lock is released before the loop because refreshRow sets and clears the same flag
    // itself. It is a plain flag and not a counter, so a lock held around the loop would end after
    // the first row anyway.
    FLockevent = true;
    grid->setRowCount(int(m_rows.size()));
    FLockevent = false;
    for (int r = 0; r < int(m_rows.size()); ++r) refreshRow(r);
    updateError();
}

// Rebuilds the row's items and widgets from m_rows, which must already hold the new state. The
// grid owns what it is given and discards the previous widgets, so no pointer to a cell widget may
// be kept across a call.
void TfFiltrMX::refreshRow(int r)
{
    FLockevent = true;
    const TFiltrRec &rec = m_rows[size_t(r)];
    auto *num = new QTableWidgetItem(QString::number(r + 1));
    num->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(r, colCPol, num);

    // The first condition has nothing before it to join, so it gets read-only text in place of the
    // operator combo. SetBoolOperator and KontrolaRadku treat row 0 as the same exception.
    if (r == 0) {
        grid->removeCellWidget(r, colBool);
        auto *first = new QTableWidgetItem(QStringLiteral("Pro které platí"));
        first->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(r, colBool, first);
    } else {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("comboBool%1").arg(r));
        for (int i = 0; i < 3; ++i) combo->addItem(QString::fromUtf8(BoolCaptions[i]), QString::fromLatin1(BoolKeys[i]));
        // The stored operator is normalized before the lookup, so " and not " still selects index
        // 2. An empty or unknown operator gives -1, which leaves the combo blank.
        combo->setCurrentIndex(combo->findData(rec.TypBoolOperator.trimmed().toUpper()));
        // activated is emitted for a choice made by the user and not for setCurrentIndex, so
        // filling this combo and the two below does not call back into the setters.
        connect(combo, &QComboBox::activated, this, Guarded([this, r, combo] { SetBoolOperator(r, combo->currentData().toString()); }));
        grid->setCellWidget(r, colBool, combo);
    }

    auto *pole1 = new QComboBox;
    pole1->setObjectName(QStringLiteral("comboPole1_%1").arg(r));
    for (const TPole1 &p : Pole1Class.Items()) pole1->addItem(p.DisplayLabel, p.Name);
    // A name that is not in the list gives -1 and a blank combo, which makes the unresolved field
    // visible while the stored name remains in the record.
    pole1->setCurrentIndex(pole1->findData(rec.Pole1_nazev));
    connect(pole1, &QComboBox::activated, this, Guarded([this, r, pole1] { SetPole1(r, pole1->currentData().toString()); }));
    grid->setCellWidget(r, colPole1, pole1);

    auto *op = new QComboBox;
    op->setObjectName(QStringLiteral("comboOperator%1").arg(r));
    // Until a known field is chosen the type is ftUnknown, for which NabidkaOperatoru returns an
    // empty list, so the operator combo has no entries.
    const int idx = Pole1Class.FindName(rec.Pole1_nazev);
    for (TTypOperator o : NabidkaOperatoru(idx >= 0 ? Pole1Class.Items()[size_t(idx)].FieldType : ftUnknown))
        op->addItem(o == toPriblizne ? TypOperatorCaption(o) : TypOperatorSymbol(o), int(o));
    op->setCurrentIndex(op->findData(int(rec.TypOperator)));
    connect(op, &QComboBox::activated, this,
            Guarded([this, r, op] { SetOperator(r, static_cast<TTypOperator>(op->currentData().toInt())); }));
    grid->setCellWidget(r, colOperator, op);

    auto *cell = new QWidget;
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(2, 0, 0, 0);
    h->setSpacing(4);
    // A cleared value gets its own caption, since the value label beside it would otherwise be
    // blank with no explanation. Precist produces such a value when the user types #Null.
    const bool empty = rec.Pole2_TypPole == tpHodnota && rec.Pole2_hodnota.isClear();
    auto *kind = new QLabel(empty ? QStringLiteral("Prázdná hodnota") : TypPoleCaption(rec.Pole2_TypPole) + QLatin1Char(':'));
    kind->setStyleSheet(QStringLiteral("font-family: Tahoma; font-size: 7pt; color: blue; background: silver"));
    auto *value = new QLabel(TextPole2(rec));
    value->setObjectName(QStringLiteral("labPole2_%1").arg(r));
    const char *color = rec.Pole2_TypPole == tpField ? "blue" : rec.Pole2_TypPole == tpZadat ? "green" : "black";
    value->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(color)));
    auto *button = new QToolButton;
    button->setText(QStringLiteral("…"));
    connect(button, &QToolButton::clicked, this, Guarded([this, r] {
        try {
            EditPole2(r);
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    }));
    h->addWidget(kind);
    h->addWidget(value, 1);
    h->addWidget(button);
    grid->setCellWidget(r, colPole2, cell);

    auto *pozn = new QTableWidgetItem(rec.Pozn);
    if (rec.Pozn.isEmpty()) pozn->setData(Qt::ToolTipRole, QStringLiteral("<Poznámka>"));
    grid->setItem(r, colPozn, pozn);
    FLockevent = false;
}

// The grid can report a changed current cell while its row count and m_rows differ, for instance
// while setRowCount is shrinking it, so the row is checked against m_rows. With no current cell
// currentRow is -1 and the message is cleared.
void TfFiltrMX::updateError()
{
    const int row = grid->currentRow();
    labError->setText(row >= 0 && row < int(m_rows.size()) ? KontrolaRadku(row) : QString());
}

// toRovno is in each non-empty list, which lets SetPole1 use it as the reset value for any type
// that has operators. Text and boolean fields get no ordering or interval operators, and
// ftDateTime lacks toPriblizne although ftDate has it.
QList<TTypOperator> TfFiltrMX::NabidkaOperatoru(TFieldType type)
{
    if (isTextType(type)) return {toRovno, toRuzne};
    if (type == ftBoolean) return {toRovno};
    QList<TTypOperator> all = {toRovno, toPriblizne, toMensi, toMensiRovno, toVetsi, toVetsiRovno, toRuzne, toInterval};
    if (type == ftDateTime) all.removeOne(toPriblizne);
    if (type == ftInteger || type == ftFloat || type == ftDate || type == ftDateTime) return all;
    return {};
}

// The new row is preset to OR. If an earlier row already uses AND or AND NOT, kontrola rejects the
// filter until this operator is changed, because OR conditions have to come first.
void TfFiltrMX::PridatRadek()
{
    TFiltrRec rec;
    rec.TypBoolOperator = QStringLiteral("OR");
    rec.Pole2_TypPole = tpHodnota;
    m_rows.push_back(rec);
    refreshAll();
    grid->setCurrentCell(int(m_rows.size()) - 1, colPole1);
}

// An out-of-range row, such as -1 when nothing is selected, is ignored, while deleting the first
// row raises an error. Keeping row 0 means that deletion can't empty the list. With three rows,
// deleting index 1 moves the old index 2 up, hence the full redraw.
void TfFiltrMX::SmazatRadek(int row)
{
    if (row < 0 || row >= int(m_rows.size())) return;
    if (row == 0) RaiseError(QStringLiteral("Záznam nelze smazat"), MB_ICONERROR);
    m_rows.erase(m_rows.begin() + row);
    refreshAll();
}

void TfFiltrMX::SetBoolOperator(int row, const QString &key)
{
    if (row <= 0) return; // the first row's operator is not edited
    m_rows[size_t(row)].TypBoolOperator = key;
    refreshRow(row);
    updateError();
}

void TfFiltrMX::SetPole1(int row, const QString &name)
{
    TFiltrRec &rec = m_rows[size_t(row)];
    // Choosing the same field again must not go further, because the code below discards the
    // operator and operand the user has already entered.
    if (rec.Pole1_nazev == name) return;
    rec.Pole1_nazev = name;
    const int idx = Pole1Class.FindName(name);
    const TFieldType type = idx >= 0 ? Pole1Class.Items()[size_t(idx)].FieldType : ftUnknown;
    if (idx >= 0) {
        rec.Pole1_hodnota = Pole1Class.Items()[size_t(idx)].DisplayLabel;
        rec.Pole1_FieldType = type;
    }
    // The operator and operand belonged to the previous field's type and may not fit the new one,
    // so the condition restarts as an equality with a single value.
    rec.TypOperator = toRovno;
    rec.Pole2_TypPole = tpHodnota;
    rec.Interval.clear();
    // The default gives the variant a type matching the field. ftInteger has to be tested before
    // isNumberType, which also accepts it, or integers would start as 0.0 instead of 0. Booleans
    // start as true and dates as today.
    if (isTextType(type)) rec.Pole2_hodnota = QString();
    else if (type == ftInteger) rec.Pole2_hodnota = 0;
    else if (isNumberType(type)) rec.Pole2_hodnota = 0.0;
    else if (type == ftBoolean) rec.Pole2_hodnota = true;
    else if (isDateType(type)) rec.Pole2_hodnota = Variant::fromDateTime(Date());
    else rec.Pole2_hodnota = Variant::null();
    refreshRow(row);
    updateError();
}

// Leaves the operand alone. Picking toInterval while the row holds a single value therefore shows
// the mismatch from KontrolaRadku until an interval is entered through EditPole2.
void TfFiltrMX::SetOperator(int row, TTypOperator op)
{
    m_rows[size_t(row)].TypOperator = op;
    refreshRow(row);
    updateError();
}

// Does not redraw the row: the call comes from the cell the user has just edited, which already
// shows the text.
void TfFiltrMX::SetPozn(int row, const QString &text)
{
    m_rows[size_t(row)].Pozn = text;
}

// Keeps the record in one of two shapes: an interval with a null value, or a value with an empty
// interval. Leftovers of the other shape are dropped here.
void TfFiltrMX::SetPole2(int row, TTypPole typ, const Variant &value, const VariantArray &interval)
{
    TFiltrRec &rec = m_rows[size_t(row)];
    rec.Pole2_TypPole = typ;
    rec.Pole2_hodnota = typ == tpInterval ? Variant::null() : value;
    rec.Interval = typ == tpInterval ? interval : VariantArray();
    // KontrolaRadku accepts toInterval only together with an interval operand, so the operator
    // follows the operand. Replacing an interval 1 to 5 by the value 3 turns toInterval into
    // toRovno, and entering an interval sets toInterval whatever was chosen before.
    if (typ == tpHodnota && rec.TypOperator == toInterval) rec.TypOperator = toRovno;
    if (typ == tpInterval) rec.TypOperator = toInterval;
    refreshRow(row);
    updateError();
}

QString TfFiltrMX::TextPole2(const TFiltrRec &rec) const
{
    const int idx = Pole1Class.FindName(rec.Pole1_nazev);
    // Without a known field there is no type to format by, so the raw value is shown; an interval
    // has no single value and gives empty text.
    if (idx < 0) return rec.Pole2_TypPole == tpInterval ? QString() : rec.Pole2_hodnota.toString();
    const TFieldType type = Pole1Class.Items()[size_t(idx)].FieldType;
    try {
        switch (rec.Pole2_TypPole) {
        case tpField: {
            // For a field operand the value holds the other field's name, which is shown as its
            // label. A name no longer in the list is shown as stored.
            const int other = Pole1Class.FindName(rec.Pole2_hodnota.toString());
            return other >= 0 ? Pole1Class.Items()[size_t(other)].DisplayLabel : rec.Pole2_hodnota.toString();
        }
        case tpHodnota: {
            // The plain text is prepared first and handed to GetTextPole2 together with the raw
            // value, so it serves as the result if that call has nothing better to put in.
            QString text = valueAsText(rec.Pole2_hodnota, type);
            FFiltr.GetTextPole2(rec.Pole1_nazev, rec.Pole2_hodnota, text);
            return text;
        }
        case tpInterval:
            // Bounds 1 and 5 give "Od:1 Do:5". The multi-argument arg fills all placeholders in
            // one pass, so a percent sign followed by a digit inside a value is not taken for
            // another placeholder.
            return QStringLiteral("%1:%2 %3:%4")
                .arg(QStringLiteral("Od"), valueAsText(rec.Interval.value(0), type), QStringLiteral("Do"),
                     valueAsText(rec.Interval.value(1), type));
        default: return rec.Pole2_hodnota.toString();
        }
    } catch (const Exception &) {
        // Catching here confines a bad value to its own cell. If the exception escaped, refreshRow
        // would stop before clearing FLockevent, and note edits would then be ignored.
        return QStringLiteral("Chybně zadaný pravý operand");
    }
}

// Returns the first problem found, or an empty string for a valid row. The missing-entry tests run
// first, so a blank row is reported by the column to fill in rather than by a later consistency
// error.
QString TfFiltrMX::KontrolaRadku(int row) const
{
    const TFiltrRec &rec = m_rows[size_t(row)];
    const auto missing = [](int col) { return QStringLiteral("Není zapsané pole") + QStringLiteral(": ") + columnLabel(col); };
    if (row > 0 && rec.TypBoolOperator.trimmed().isEmpty()) return missing(colBool);
    if (rec.Pole1_nazev.isEmpty()) return missing(colPole1);
    if (rec.TypOperator <= toNull) return missing(colOperator);
    // The two comparisons must agree. toInterval with a single value gives true against false and
    // fails, as does toRovno with an interval; both interval or both not interval passes.
    if ((rec.TypOperator == toInterval) != (rec.Pole2_TypPole == tpInterval))
        return QStringLiteral("Nesoulad datových typů interval") + QStringLiteral(": ") + columnLabel(colOperator);
    if (Pole1Class.FindName(rec.Pole1_nazev) < 0) return QStringLiteral("Není zadaný údaj.");
    return QString();
}

// Collects all problems instead of stopping at the first, so one message lists what has to be
// corrected. Lines carry HTML for MsgBox, and an empty result means the filter is valid.
bool TfFiltrMX::kontrola(QString &lines) const
{
    lines.clear();
    if (editKod->text().trimmed().isEmpty()) lines += QStringLiteral(" - ") + QStringLiteral("Zadejte kód") + Cr;
    if (editNazev->text().trimmed().isEmpty())
        lines += QStringLiteral(" - ") + QStringLiteral("Zadejte název definice filtru") + Cr;
    const auto heading = [](int row) {
        return QStringLiteral("<b> - ") + QStringLiteral("Chyba na řádku číslo") + QLatin1Char(' ') +
               QString::number(row + 1) + QStringLiteral("</b> - ");
    };
    // Once a row with AND or AND NOT has been met, a following row may not go back to OR. The
    // sequence first, OR, AND, AND NOT passes; first, AND, OR is reported on the third row.
    bool andSeen = false;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QString problem = KontrolaRadku(r);
        if (!problem.isEmpty()) lines += heading(r) + problem + Cr;
        // A substring test is enough to cover both AND and AND NOT. An empty operator counts as
        // not AND, so after an AND row it yields this message in addition to the missing-operator
        // one.
        const bool isAnd = m_rows[size_t(r)].TypBoolOperator.contains(QLatin1String("AND"), Qt::CaseInsensitive);
        if (andSeen && !isAnd && r > 0)
            lines += heading(r) +
                     QStringLiteral("Podmínka \"%1\" nesmí být za podmínkou \"%2\".<br>Upravte pořadí podmínek tak, aby "
                                    "podmínka \"%1\" byla definována na řádku před podmínkou \"%2\".")
                         .arg(QString::fromUtf8(BoolCaptions[0]), QString::fromUtf8(BoolCaptions[1])) +
                     Cr;
        andSeen = andSeen || isAnd;
    }
    return lines.isEmpty();
}

// Expects kontrola to have passed, which is why an unknown field here is raised as an unexpected
// error. Labels and types are taken again from the current field list, since loaded rows may carry
// older ones.
void TfFiltrMX::readBack()
{
    // The changes are made on a copy that replaces the filter's rows at the end, so an error
    // halfway leaves the rows in FFiltr as they were.
    TFiltrRecs rows = m_rows;
    for (TFiltrRec &rec : rows) {
        const int idx = Pole1Class.FindName(rec.Pole1_nazev);
        if (idx < 0) RaiseUnexpected(QStringLiteral("TfFiltrMX: ") + rec.Pole1_nazev);
        const TPole1 &p = Pole1Class.Items()[size_t(idx)];
        rec.Pole1_hodnota = p.DisplayLabel;
        rec.Pole1_FieldType = p.FieldType;
    }
    FFiltr.Rows() = rows;
}

// The order matters: ListToStrHex and ListToSQL work on the rows held by FFiltr, so readBack has
// to run before them. FiltrMX picks up SqlData and SqlWhere after the form has closed.
bool TfFiltrMX::Potvrdit()
{
    QString lines;
    if (!kontrola(lines)) {
        MsgBox(QStringLiteral("Definice filtru není úplná nebo korektní") + QStringLiteral("<br><br>") + lines,
               MB_ICONERROR);
        return false;
    }
    readBack();
    SqlData = FFiltr.ListToStrHex();
    TFiltrParam param;
    param.BezDotazu = true;
    SqlWhere = FFiltr.ListToSQL(editNazev->text(), param, false);
    return true;
}

// Uses the same check and readBack as Potvrdit, so the preview reflects what is in the grid. The
// rows are therefore written to FFiltr even though the editor stays open, while SqlData and
// SqlWhere are not touched.
void TfFiltrMX::ZobrazitPodminku()
{
    QString lines;
    if (!kontrola(lines)) {
        MsgBox(QStringLiteral("Definice filtru není úplná nebo korektní") + QStringLiteral("<br><br>") + lines,
               MB_ICONERROR);
        return;
    }
    readBack();
    // With Shift held the last argument of ListToSQL is false, the same as in Potvrdit; without it
    // the other form of the condition is shown.
    const bool sql = CurrentModifierKeys() & Qt::ShiftModifier;
    ShowSeznTextWindow(this, QStringLiteral("Podmínka filtru"),
                       FFiltr.ListToSQL(QStringLiteral("Test"), TFiltrParam(), !sql));
}

// The field must be chosen first because its type decides which controls the operand dialog
// offers. The dialog works on local copies, so cancelling it leaves the row unchanged.
void TfFiltrMX::EditPole2(int row)
{
    if (row < 0 || row >= int(m_rows.size())) return;
    const TFiltrRec &rec = m_rows[size_t(row)];
    const int idx = Pole1Class.FindName(rec.Pole1_nazev);
    if (idx < 0) {
        MsgBox(QStringLiteral("Nejprve zadejte údaj, podle kterého se má porovnávat"), MB_ICONINFORMATION);
        return;
    }
    TTypPole typ = rec.Pole2_TypPole;
    Variant value = rec.Pole2_hodnota;
    VariantArray interval = rec.Interval;
    if (!TfFiltrMX_EditPole2::EditPole2(this, FFiltr, Pole1Class, Pole1Class.Items()[size_t(idx)], typ, value, interval))
        return;
    SetPole2(row, typ, value, interval);
}

// The string parameters serve as both input and output. They are written only after confirmation,
// so on false the caller still has its original values.
bool TfFiltrMX::FiltrMX(const TPole1Class &pole1Class, TFiltr &filtr, QString &kodFiltr, QString &nazevFiltr,
                        QString &poznFiltr, QString &sqlData, QString &sqlWhere, QWidget *owner)
{
    TfFiltrMX form(owner, filtr, pole1Class);
    form.Load(kodFiltr, nazevFiltr, poznFiltr, sqlData);
    form.ShowModal();
    if (!form.Res()) return false;
    kodFiltr = form.editKod->text();
    nazevFiltr = form.editNazev->text();
    poznFiltr = form.editPozn->text();
    sqlData = form.SqlData;
    sqlWhere = form.SqlWhere;
    return true;
}

// --- The operand dialog ---------------------------------------------------------------

TfFiltrMX_EditPole2::TfFiltrMX_EditPole2(QWidget *owner, const TFiltr &filtr, const TPole1Class &pole1Class,
                                         const TPole1 &pole1)
    : TFormMX(owner), FFiltr(filtr), FPole1(pole1)
{
    setObjectName(QStringLiteral("fFiltrMX_EditPole2"));
    setWindowTitle(QStringLiteral("Hodnota filtru"));
    auto *root = new QVBoxLayout(this);
    CheckBoxZadat = new QCheckBox(QStringLiteral("Hodnotu pro porování zadávat až při použití filtru"), this);
    CheckBoxZadat->setObjectName(QStringLiteral("CheckBoxZadat"));
    root->addWidget(CheckBoxZadat);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setTitle(QStringLiteral("Údaj porovnat ..."));
    RadioGroup1->SetItems({QStringLiteral("s hodnotou:"), QStringLiteral("s údajem:"), QStringLiteral("s intervalem:")});
    root->addWidget(RadioGroup1);

    auto *values = new QFormLayout;
    auto *plain = new QWidget(this);
    auto *plainLayout = new QHBoxLayout(plain);
    plainLayout->setContentsMargins(0, 0, 0, 0);
    // A field looked up in a register or a code list is typed or picked in
    // its lookup edit, in the place and width of the text edit.
    const TFieldDefMX pole1Def =
        FindFieldDef(pole1.Name.mid(pole1.Name.indexOf(QLatin1Char('.')) + 1), filtr.FieldDefs());
    if (pole1Def.FieldItem.TypFieldItem == tfiEvidence || pole1Def.FieldItem.TypFieldItem == tfiCis) {
        // The cast is not checked at run time, so CreateEditControlVse has to return a control
        // derived from QLineEdit for both of these kinds. Nastavit later uses a dynamic_cast to
        // tell this lookup edit from a plain one.
        editHodnota = static_cast<QLineEdit *>(CreateEditControlVse(plain, pole1Def, false));
        editHodnota->setMinimumWidth(0);
        editHodnota->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        editHodnota = new QLineEdit(plain);
    }
    editHodnota->setObjectName(QStringLiteral("editHodnota"));
    dateHodnota = new QDateEdit(plain);
    dateHodnota->setObjectName(QStringLiteral("dateHodnota"));
    dateHodnota->setCalendarPopup(true);
    dateHodnota->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    checkHodnota = new QCheckBox(plain);
    checkHodnota->setObjectName(QStringLiteral("checkHodnota"));
    comboHodnota = new QComboBox(plain);
    comboHodnota->setObjectName(QStringLiteral("comboHodnota"));
    // All the candidate controls exist whatever the field type, and only the one picked by
    // valueControl is shown. The other methods can thus compare against these pointers without
    // testing for null.
    for (QWidget *w : std::initializer_list<QWidget *>{editHodnota, dateHodnota, checkHodnota, comboHodnota}) {
        plainLayout->addWidget(w);
        w->hide();
    }
    values->addRow(QStringLiteral("Hodnota:"), plain);

    comboPole = new QComboBox(this);
    comboPole->setObjectName(QStringLiteral("comboPole"));
    // Only fields of the same type are offered, which keeps both sides of the comparison
    // compatible.
    for (const TPole1 &p : pole1Class.Items())
        if (p.FieldType == pole1.FieldType) comboPole->addItem(p.DisplayLabel, p.Name);
    // A combo selects its first item as soon as one is added. Clearing the selection lets Precist
    // detect that the user has not chosen a field.
    comboPole->setCurrentIndex(-1);
    values->addRow(QStringLiteral("Údaj:"), comboPole);

    // The panel is passed as a reference to the member pointer and created inside. The two edits
    // arrive without a parent and get one from the panel's layout, which also makes them visible
    // and enabled together with it.
    const auto pair = [this](QWidget *&panel, QWidget *from, QWidget *to) {
        panel = new QWidget(this);
        auto *h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("od"), panel));
        h->addWidget(from);
        h->addWidget(new QLabel(QStringLiteral("do"), panel));
        h->addWidget(to);
    };
    editOd = new QLineEdit;
    editOd->setObjectName(QStringLiteral("editOd"));
    editDo = new QLineEdit;
    editDo->setObjectName(QStringLiteral("editDo"));
    dateOd = new QDateEdit;
    dateOd->setObjectName(QStringLiteral("dateOd"));
    dateDo = new QDateEdit;
    dateDo->setObjectName(QStringLiteral("dateDo"));
    for (QDateEdit *d : {dateOd, dateDo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("d.M.yyyy"));
        // A date edit can't be empty, so its minimum stands for "not entered" and is displayed as
        // a space. The minimum is day zero of the TDateTime convention, which is why Nastavit can
        // pass 0 for a missing bound. The other methods compare with minimumDate to recognize it.
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1899, 12, 30));
        d->setDate(d->minimumDate());
    }
    pair(panelCislo, editOd, editDo);
    pair(panelDatum, dateOd, dateDo);
    panelCislo->setObjectName(QStringLiteral("panelCislo"));
    panelDatum->setObjectName(QStringLiteral("panelDatum"));
    values->addRow(QStringLiteral("Interval:"), panelCislo);
    values->addRow(QString(), panelDatum);
    root->addLayout(values);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    btnOK = zaver.Ok;
    btnZrusit = zaver.Zrusit;
    root->addLayout(buttons);

    // The plain-value control by the field's type.
    const bool number = isNumberType(pole1.FieldType);
    const bool date = isDateType(pole1.FieldType);
    valueControl()->show();
    if (QWidget *c = valueControl(); c == comboHodnota) {
        const TFieldDefMX def = FindFieldDef(pole1.Name.mid(pole1.Name.indexOf(QLatin1Char('.')) + 1), filtr.FieldDefs());
        // The key is stored as item data and is what the filter keeps, while the label is just for
        // display. value(i) tolerates a key list shorter than the list of labels.
        for (qsizetype i = 0; i < def.Items.size(); ++i) comboHodnota->addItem(def.Items[i], def.KeyItems.value(i));
    }
    panelCislo->setVisible(number);
    panelDatum->setVisible(date);
    // Hiding the third choice agrees with NabidkaOperatoru, which offers toInterval for neither
    // text nor boolean fields.
    if (!number && !date) RadioGroup1->Button(2)->hide();
    if (pole1.FieldType == ftFloat) {
        editOd->setPlaceholderText(QStringLiteral("0,0000"));
        editDo->setPlaceholderText(QStringLiteral("0,0000"));
    }

    connect(CheckBoxZadat, &QCheckBox::toggled, this, Guarded([this] { RefreshEnabled(); }));
    // Bounds are prefilled only while they still hold the minimum date, so dates loaded by
    // Nastavit or typed earlier survive switching between the choices.
    RadioGroup1->OnClick = [this] {
        if (RadioGroup1->ItemIndex() == 2 && isDateType(FPole1.FieldType)) {
            // Empty date bounds start at today.
            for (QDateEdit *d : {dateOd, dateDo})
                if (d->date() == d->minimumDate()) d->setDate(QDate::currentDate());
        }
        RefreshEnabled();
    };
    // Precist is run here purely as validation and its results are dropped. When it raises, SetRes
    // and close are skipped and the dialog stays open for correction; EditPole2 reads the values
    // again after closing.
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        try {
            TTypPole t;
            Variant v;
            VariantArray i;
            Precist(t, v, i);
            SetRes(true);
            close();
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    }));
    connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] {
        SetRes(false);
        close();
    }));
}

// The type decides before the field definition does, so a boolean or date field keeps its own
// control even if the definition lists items. Register and code-list fields fall through to
// editHodnota, which then holds the lookup edit.
QWidget *TfFiltrMX_EditPole2::valueControl() const
{
    if (FPole1.FieldType == ftBoolean) return checkHodnota;
    if (isDateType(FPole1.FieldType)) return dateHodnota;
    const TFieldDefMX def =
        FindFieldDef(FPole1.Name.mid(FPole1.Name.indexOf(QLatin1Char('.')) + 1), FFiltr.FieldDefs());
    if (def.FieldItem.TypFieldItem == tfiItem) return comboHodnota;
    return editHodnota;
}

// The inverse of Precist: puts an operand into the controls. RefreshEnabled comes last because it
// derives the enabled state from the check box and radio choice set here.
void TfFiltrMX_EditPole2::Nastavit(TTypPole typ, const Variant &value, const VariantArray &interval)
{
    CheckBoxZadat->setChecked(typ == tpZadat);
    const bool date = isDateType(FPole1.FieldType);
    switch (typ) {
    case tpField:
        RadioGroup1->SetItemIndex(1);
        comboPole->setCurrentIndex(comboPole->findData(value.toString()));
        break;
    case tpInterval:
        RadioGroup1->SetItemIndex(2);
        // An interval can't be left for entry at the time of use, so the check box is cleared and
        // disabled. RefreshEnabled does not enable it again, so it stays off while this dialog is
        // open.
        CheckBoxZadat->setChecked(false);
        CheckBoxZadat->setEnabled(false);
        if (date) {
            // A clear bound is passed as 0, which leads to the minimum date and thus to a blank
            // edit.
            dateOd->setDate(DateTimeToQDate(interval.value(0).isClear() ? 0 : interval.value(0).toDateTime()));
            dateDo->setDate(DateTimeToQDate(interval.value(1).isClear() ? 0 : interval.value(1).toDateTime()));
        } else {
            editOd->setText(valueAsText(interval.value(0), FPole1.FieldType));
            editDo->setText(valueAsText(interval.value(1), FPole1.FieldType));
        }
        break;
    default: {
        RadioGroup1->SetItemIndex(0);
        QWidget *c = valueControl();
        if (c == checkHodnota) checkHodnota->setChecked(!value.isClear() && value.toBool());
        else if (c == comboHodnota) comboHodnota->setCurrentIndex(comboHodnota->findData(value.toString()));
        else if (c == dateHodnota) {
            // The stored value may not be a date, so the conversion is tried first and an
            // Exception counts as not a date. Zero is refused as well. Today's date is then used,
            // with a warning unless the value was simply clear.
            bool isDate = false;
            try {
                isDate = !value.isClear() && value.toDateTime() > 0;
            } catch (const Exception &) {
                isDate = false;
            }
            if (isDate) {
                dateHodnota->setDate(DateTimeToQDate(value.toDateTime()));
            } else {
                if (!value.isClear())
                    MsgBox(QStringLiteral("Uložená hodnota nebyla typu datum. Z tohoto důvodu byl do hodnoty vložen "
                                          "dnešní datum"),
                           MB_ICONWARNING);
                dateHodnota->setDate(QDate::currentDate());
            }
        } else {
            QString text = valueAsText(value, FPole1.FieldType);
            // Removes all double quotes from the text, not just the outer pair, so a stored "abc"
            // with quotes appears as abc.
            if (isTextType(FPole1.FieldType)) text.remove(QLatin1Char('"'));
            // A code-list lookup shows the row's name beside its code.
            if (auto *els = dynamic_cast<TCustomDBEls *>(editHodnota))
                els->SetKeyValue(text.isEmpty() ? Variant::null() : Variant(text));
            else
                editHodnota->setText(text);
        }
    }
    }
    RefreshEnabled();
}

// Entry at the time of use overrides the radio choice and disables all operand inputs. Otherwise
// only the input of the selected choice is enabled: with choice 2 the interval panels are active
// and comboPole is not. Both panels are switched together since the constructor shows only the
// fitting one.
void TfFiltrMX_EditPole2::RefreshEnabled()
{
    const bool zadat = CheckBoxZadat->isChecked();
    const int item = RadioGroup1->ItemIndex();
    RadioGroup1->setEnabled(!zadat);
    valueControl()->setEnabled(!zadat && item == 0);
    comboPole->setEnabled(!zadat && item == 1);
    panelCislo->setEnabled(!zadat && item == 2);
    panelDatum->setEnabled(!zadat && item == 2);
}

// Both outputs are reset first, so the caller never gets a value left over from another operand
// kind. Invalid input raises instead of returning a status, possibly after the outputs have been
// cleared.
void TfFiltrMX_EditPole2::Precist(TTypPole &typ, Variant &value, VariantArray &interval) const
{
    interval.clear();
    value = Variant::null();
    if (CheckBoxZadat->isChecked()) {
        typ = tpZadat;
        return;
    }
    const bool number = isNumberType(FPole1.FieldType);
    const auto toNumber = [this](const QString &text) -> Variant {
        bool ok = false;
        const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok) RaiseError(QStringLiteral("Chybný formát zadané hodnoty. Očekává se číselná hodnota"), MB_ICONERROR);
        if (FPole1.FieldType == ftInteger) return Variant(qRound(d));
        return Variant(d);
    };
    switch (RadioGroup1->ItemIndex()) {
    case 1:
        if (comboPole->currentIndex() < 0) RaiseError(QStringLiteral("Není zadaný údaj s čím se má pole porovnat"));
        typ = tpField;
        value = comboPole->currentData().toString();
        return;
    case 2:
        if (isDateType(FPole1.FieldType)) {
            // A bound still at the minimum date counts as not entered, and both bounds are
            // required.
            if (dateOd->date() == dateOd->minimumDate() || dateDo->date() == dateDo->minimumDate())
                RaiseError(QStringLiteral("Není zadané pole interval"));
            interval = {Variant::fromDateTime(QDateToDateTime(dateOd->date())), Variant::fromDateTime(QDateToDateTime(dateDo->date()))};
        } else {
            if (editOd->text().trimmed().isEmpty() || editDo->text().trimmed().isEmpty())
                RaiseError(QStringLiteral("Není zadané pole interval"));
            interval = {toNumber(editOd->text()), toNumber(editDo->text())};
        }
        typ = tpInterval;
        return;
    default: {
        typ = tpHodnota;
        QWidget *c = valueControl();
        // No selection in the list is stored as a null value and not as an empty key.
        if (c == comboHodnota) value = comboHodnota->currentIndex() < 0 ? Variant::null() : Variant(comboHodnota->currentData().toString());
        else if (c == checkHodnota) value = checkHodnota->isChecked();
        else if (c == dateHodnota) value = Variant::fromDateTime(QDateToDateTime(dateHodnota->date()));
        else {
            const QString text = editHodnota->text();
            // Typing #Null in any letter case asks for a comparison with an empty value. It is
            // tested before the number conversion, which would reject it. Empty text in a text
            // field is different: it is stored as an empty string.
            if (text.compare(QLatin1String("#Null"), Qt::CaseInsensitive) == 0) value = Variant::null();
            else if (number) value = toNumber(text);
            else value = text;
        }
    }
    }
}

// typ, value and interval are both the initial and the resulting operand, and stay untouched after
// a cancel. The second Precist call sees the same controls that the OK handler has already
// validated.
bool TfFiltrMX_EditPole2::EditPole2(QWidget *owner, const TFiltr &filtr, const TPole1Class &pole1Class,
                                    const TPole1 &pole1, TTypPole &typ, Variant &value, VariantArray &interval)
{
    TfFiltrMX_EditPole2 dialog(owner, filtr, pole1Class, pole1);
    dialog.Nastavit(typ, value, interval);
    dialog.ShowModal();
    if (!dialog.Res()) return false;
    dialog.Precist(typ, value, interval);
    return true;
}
