/*
 * Edits one number series: the mask in the row's "_Maska" field is split into a prefix, a number
 * part and a suffix for the controls, and put back together when they change. OpenCisRadaEdit
 * checks the current row, Init binds the controls and shows the mask, and MaskaZControls writes it
 * back, opening the row for editing if needed. Potvrdit posts the row, checks it and lets the user
 * confirm the next number, while Zavrit cancels a pending edit. FLockEvent keeps the handlers
 * quiet while code fills the controls, and Init must run before anything that uses the series'
 * data set.
 */
#include "uCisRadaEdit.h"

#include "AppUtilsMX.h"
#include "DBComboBox.h"
#include "DataFormBuilder.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uFrmCProv.h"
#include "uStdZaznamBase.h"
#include "uTabUr.h"
#include "uVPClass.h"
#include "uVPZaznam.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString kCaption = QStringLiteral("Číselná řada");
// Label of the second button in both number dialogs. The callers test the button's index, not this
// text, so the button has to stay behind the OK button.
const QString kAktualizovat = QStringLiteral("Aktualizovat nejvyšší číslo");
// Longest number in characters that Potvrdit accepts without asking; a longer one can still be
// saved once the user agrees.
constexpr int kMaxDelkaCisla = 15;

// Letters that stand for placeholders somewhere in the mask language: shown
// escaped so that the text reads back the same.
bool needsEscapeInEditor(QChar c)
{
    // The test ignores case and the class's properties, so a literal "p" shows as "\p" even where
    // the class has no cash desk placeholder. textToMask takes the escape for every class, so the
    // text still reads back.
    const QChar l = c.toLower();
    return l == u'd' || l == u'm' || l == u'r' || l == u'p' || l == u'o' || c == u'\\' || c == u'#' || c == u'@';
}

// The mask text of one piece typed without backslashes: letters the class
// does not use as placeholders become literal.
QString escapeSegment(const QString &segment, TCisRadaVlastnosti vlastnosti)
{
    if (segment.isEmpty()) return {};
    TCisRadaHelperRecord h;
    // The piece goes in as the prefix of a variable-length mask, because the number part is then
    // the single "#" that is cut off below. A padded mask would end in a run of "@" instead.
    h.Prefix = segment;
    h.Promenne = true;
    const QString m = TCisRadaMaska::HelperToMaska(h, vlastnosti);
    return m.left(m.size() - 1); // without the "#"
}

// Editor text to mask text: "\x" stays a literal x, the rest is escaped as
// the helper does.
QString textToMask(const QString &text, TCisRadaVlastnosti vlastnosti)
{
    QString out, segment;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            // The plain text gathered so far must go out before the escaped character, or the
            // order would change. In "AB\r-" first "AB" is converted, then "\r" is added, and "-"
            // is left for the last call.
            out += escapeSegment(segment, vlastnosti);
            segment.clear();
            const QChar c = text[++i];
            // Separators mean themselves in a mask, so "\-" becomes plain "-", while "\d" keeps
            // its backslash and stays a literal d.
            out += (c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'_') ? QString(c) : QString(u'\\') + c;
        } else if (text[i] != u'\\') {
            // A lone backslash at the end of the text matches neither branch and is dropped.
            segment += text[i];
        }
    }
    return out + escapeSegment(segment, vlastnosti);
}

// The items of a prefix or suffix for the variable-length check: whether
// each writes digits.
QList<bool> numericItems(const QString &text, TCisRadaVlastnosti vlastnosti)
{
    // One entry per written character, an escaped pair counting as one: "\d5" gives false, true.
    // Placeholder letters count as digits only if the class has the matching property, so "R" is
    // plain text for a class without crvDatum.
    QList<bool> items;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            if (i < text.size()) items << text[i].isDigit();
            continue;
        }
        const QChar l = text[i].toLower();
        const bool datum = vlastnosti.testFlag(crvDatum) && (l == u'd' || l == u'm' || l == u'r');
        const bool pokl = vlastnosti.testFlag(crvKodPokl) && l == u'p';
        const bool prov = vlastnosti.testFlag(crvProvozovna) && l == u'o';
        items << (text[i].isDigit() || datum || pokl || prov);
    }
    return items;
}

} // namespace

// Splits the mask at its first number part: "#" means a number without padding, a run of "@" a
// padded one whose length is the run's count. For example "\d-@@@/RR" gives prefix "\d-", length 3
// and suffix "/RR". Placeholders stay plain and literals that could be mistaken for them keep
// their backslash.
TCisRadaEditorText MaskaToEditorText(const QString &maska)
{
    TCisRadaEditorText t;
    bool variable = false;
    for (qsizetype i = 0; i < maska.size(); ++i) {
        QString &target = variable ? t.Suffix : t.Prefix;
        const QChar c = maska[i];
        if (c == u'\\' && i + 1 < maska.size()) {
            const QChar n = maska[++i];
            // An escape that the editor does not need is removed, so "\A" in the mask is shown as
            // "A".
            if (needsEscapeInEditor(n)) target += QString(u'\\') + n;
            else target += n;
        } else if (!variable && c == u'#') {
            t.Promenne = true;
            // From here on text goes to the suffix, and a further "#" or "@" is taken as ordinary
            // text, since only the first number part counts.
            variable = true;
        } else if (!variable && c == u'@') {
            while (i < maska.size() && maska[i] == u'@') {
                ++t.DelkaFix;
                ++i;
            }
            // The inner loop stops one past the last "@"; stepping back lets the for loop's own
            // increment land on the first character of the suffix.
            --i;
            variable = true;
        } else {
            target += c;
        }
    }
    return t;
}

// The reverse of MaskaToEditorText, with blanks at the ends of both texts dropped. A fixed length
// of 4 writes "@@@@", a variable number a single "#". A result that ValidMask refuses raises an
// error, so callers get only a valid mask back.
QString EditorTextToMaska(const TCisRadaEditorText &text, TCisRadaVlastnosti vlastnosti)
{
    const QString maska = textToMask(text.Prefix.trimmed(), vlastnosti) +
                          (text.Promenne ? QStringLiteral("#") : QStringLiteral("@").repeated(int(text.DelkaFix))) +
                          textToMask(text.Suffix.trimmed(), vlastnosti);
    if (!TCisRadaMaska::ValidMask(maska)) RaiseError(QStringLiteral("Chyba při práci s číselnou řadou."));
    return maska;
}

// ---- the form ------------------------------------------------------------------------

TfCisRadaEdit::TfCisRadaEdit(const TStdZaznamBaseClass &stdZaznamClass, const TCisRadaClass &cisRadaClass,
                             QWidget *parent)
    : TFormMX(parent), FStdZaznamClass(stdZaznamClass), FCisRadaClass(cisRadaClass)
{
    setObjectName(QStringLiteral("fCisRadaEdit"));
    setWindowTitle(kCaption);
    DataFormBuilder b(this, Lay::row());
    b.nest(Lay::column(), [&] {
        b.nest(Lay::form(), [&] {
            EditNazev = b.labelled("Název:", b.make<DBEdit>("EditNazev"));
            EditPozn = b.labelled("Poznámka:", b.make<DBEdit>("EditPozn"));
        });
        gbPokladna = b.group("gbPokladna", "Pokladna", Lay::form(), [&] {
            cbPokladna = b.labelled("Použít pro pokladnu:", b.make<DBComboBox>("cbPokladna"));
        });
        gbTyp = b.group("gbTyp", "Typ", Lay::form(), [&] {
            cbTyp = b.labelled("Použít pro:", b.make<DBComboBox>("cbTyp"));
        });
        gbProvozovna = b.group("gbProvozovna", "Provozovna", Lay::column(), [&] {
            FrmCProv = b.add(b.make<TFrmCProv>({}));
        });
        b.group("gbDefinice", "Definice číslování", Lay::form(), [&] {
            b.labelled("Předpona:", Lay::row(), [&] {
                EditPrefix = b.add(b.make<QLineEdit>("EditPrefix"), {.stretch = 1});
                b.label("(pevná část před číslem)");
            });
            b.labelled("Přípona:", Lay::row(), [&] {
                EditSuffix = b.add(b.make<QLineEdit>("EditSuffix"), {.stretch = 1});
                b.label("(pevná část za číslem)");
            });
            b.labelled("Číslovat od:", Lay::row(), [&] {
                EditCisloOd = b.add(b.make<DBNumberEdit>("EditCisloOd"));
                b.label("do");
                EditCisloDo = b.add(b.make<DBNumberEdit>("EditCisloDo"));
            });
        });
        b.group("gbPomocne", "Pomocné parametry", Lay::column(), [&] {
            b.nest(Lay::row(), [&] {
                cbZarovnat = b.add(b.make<QCheckBox>("cbZarovnat", "Číslo doplňovat nulami zleva na délku"));
                EditDelka = b.add(b.make<QSpinBox>("EditDelka"));
                // The box accepts 0 to 99, but helperZControls puts 0 and values above 9 back to
                // 6.
                EditDelka->setRange(0, 99);
                EditDelka->setValue(6);
                b.label("znaků");
                b.stretch(1);
            });
            b.label("Pro doplňování časových zkratek \nRR (rok), MM (měsíc), DD (den) používat:");
            cbNazevPole = b.add(b.make<DBComboBox>("cbNazevPole"));
        });
        b.stretch(1);
    }, {.stretch = 3});
    b.nest(Lay::column(), [&] {
        b.group({}, "Nápověda", Lay::column(), [&] {
            LinkLabelNapoveda = b.label(QString(), "LinkLabelNapoveda");
            LinkLabelNapoveda->setWordWrap(true);
            LinkLabelNapoveda->setTextFormat(Qt::RichText);
            LinkLabelNapoveda->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        }, {.stretch = 1});
        b.nest(Lay::row(), [&] {
            const TOkZrusitButtons zaver = b.okCancel("BtnOK", "BtnZavrit", "Zavřít");
            BtnOK = zaver.Ok;
            BtnZavrit = zaver.Zrusit;
        });
    }, {.stretch = 2});
    resize(760, 520);

    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] {
        // The window closes only when Potvrdit agrees; after a refusal it stays open for
        // correction.
        if (Potvrdit()) {
            SetRes(true);
            accept();
        }
    }));
    connect(BtnZavrit, &QPushButton::clicked, this, Guarded([this] { Zavrit(); }));
    auto textChanged = [this](QLineEdit *edit, bool suffix) {
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit, suffix] {
            if (FLockEvent) return;
            QString &old = suffix ? FSuffixOld : FPrefixOld;
            // editingFinished also comes when the focus merely leaves the field, so text equal to
            // the last accepted one is neither checked nor written again.
            if (edit->text() == old) return;
            if (!edit->text().isEmpty() && !KontrolaTextu(edit->text(), suffix)) {
                // The old text is kept unchanged here, so the refused text is checked again the
                // next time editing finishes.
                edit->setFocus();
                return;
            }
            old = edit->text();
            MaskaZControls();
        }));
    };
    textChanged(EditPrefix, false);
    textChanged(EditSuffix, true);
    connect(cbZarovnat, &QCheckBox::toggled, this, Guarded([this](bool on) {
        if (FLockEvent) return;
        // Without padding the number varies in length, which can make a suffix that was fine until
        // now ambiguous, so both texts are checked again.
        const bool ok = KontrolaTextu(EditPrefix->text(), false) && KontrolaTextu(EditSuffix->text(), true);
        if (!ok && !on) {
            // The tick is put back under the lock, because setChecked emits toggled again and
            // would re-enter this handler.
            FLockEvent = true;
            cbZarovnat->setChecked(true);
            FLockEvent = false;
            return;
        }
        FZarovnatOld = on;
        MaskaZControls();
    }));
    connect(EditDelka, &QSpinBox::editingFinished, this, Guarded([this] {
        if (!FLockEvent) MaskaZControls();
    }));
}

TfCisRadaEdit::~TfCisRadaEdit() = default;

// Valid only after Init has set the data set; before that there is nothing to dereference.
DataSet &TfCisRadaEdit::Rady() const
{
    return *dsRady.GetDataSet();
}

// Runs the editor modally over the current row of the class's memory table, which may be an
// existing row or one being inserted. A nonzero typ or kodPokl fixes that choice: its box is
// disabled and a new row gets the value.
void TfCisRadaEdit::OpenCisRadaEdit(const TStdZaznamBaseClass &stdZaznamClass, const TCisRadaClass &cisRadaClass,
                                    int typ, int kodPokl)
{
    DataSet *mt = cisRadaClass.GetMemoryTable();
    MX_ASSERT_MSG(mt != nullptr, QStringLiteral("OpenCisRadaEdit: no series table"));
    // Only a row at rest is checked here; a row being inserted may not have a mask yet, and Init
    // gives it one.
    if (mt->State() == dsBrowse && !TCisRadaMaska::ValidMask(mt->FieldByName(QStringLiteral("_Maska"))->AsString())) {
        MsgBox(QStringLiteral("Tato číselná řada má neplatnou definici."), MB_ICONWARNING);
        return;
    }
    TfCisRadaEdit f(stdZaznamClass, cisRadaClass, QApplication::activeWindow());
    f.Init(stdZaznamClass.DefaultPripojeni(), typ, kodPokl);
    // Only a row that already has an id is checked for a next number outside its range. It runs
    // after Init, which supplies the connection and the data set it needs.
    if (VarToIntDef(mt->FieldByName(QStringLiteral("Id"))->Value(), 0) > 0) f.KontrolaDalsihoCisla();
    f.ShowModal();
}

void TfCisRadaEdit::Init(const TPripojeni &pripojeni, int typ, int kodPokl)
{
    // Stays set until the mask is shown, so that filling the controls does not write a half-built
    // mask into the row.
    FLockEvent = true;
    FPripojeni = pripojeni;
    FVlastnosti = FStdZaznamClass.GetCisRadaVlastnosti();
    QString help;
    if (FVlastnosti.testFlag(crvDatum))
        help = QStringLiteral(
            "Definice předpony a přípony se provádí takto:<br><br><b>písmeno</b> (např. A apod.) vloží do číslování "
            "písmeno A,B apod.<br><br><b>R, RR nebo RRRR</b> se nahradí aktuálním rokem<br><br><b>M nebo MM</b> se "
            "nahradí aktuálním měsícem<br><br><b>D nebo DD</b> se nahradí aktuálním dnem<br><br><b>\\r, \\m, \\d</b> "
            "vloží do číslování písmeno r, m resp. d");
    else
        help = QStringLiteral(
            "Číslo, které bude přiděleno novému záznamu dle číselné řady vychází z definice <b>předpony</b> (pevná "
            "část před číslem), čísla a <b>přípony</b> (pevná část za číslem).<br><br>V definici předpony a přípony se "
            "používá tato syntaxe: <br><br><b>písmeno</b> (např. A apod. ) vloží do číslování písmeno A, B apod.");
    if (FVlastnosti.testFlag(crvKodPokl)) help += QStringLiteral("<br><br><b>PP</b> se nahradí kódem pokladny");
    if (FVlastnosti.testFlag(crvProvozovna)) help += QStringLiteral("<br><br><b>o/oo/ooo</b> se nahradí číslem provozovny");
    LinkLabelNapoveda->setText(help);

    cbNazevPole->setEnabled(FVlastnosti.testFlag(crvDatum));
    auto hideGroup = [this](QGroupBox *g) {
        // isHidden is true only for a group hidden explicitly, so the test works before the window
        // is shown, when isVisible would still be false.
        if (g->isHidden()) return;
        // The height is taken before hiding so that the window can shrink by it, though not below
        // 200.
        const int h = g->sizeHint().height();
        g->hide();
        resize(width(), std::max(200, height() - h));
    };
    if (FVlastnosti.testFlag(crvKodPokl)) {
        cbPokladna->setEnabled(kodPokl == 0);
        // Items and keys run in parallel; key 0 stands for all cash desks. If the table has no
        // "Kod" field, this entry stays the only one.
        QStringList items{QStringLiteral("<všechny>")}, keys{QStringLiteral("0")};
        if (DataSource *ds = FCisRadaClass.GetDSmdCisPokladny(); ds && ds->GetDataSet()) {
            DataSet *p = ds->GetDataSet();
            Field *kod = p->FindField(QStringLiteral("Kod"));
            Field *nazev = p->FindField(QStringLiteral("Nazev"));
            for (int row = 0; kod && row < p->RecordCount(); ++row) {
                keys << p->RowValue(row, kod).toString();
                items << p->RowValue(row, kod).toString() + QStringLiteral(" ") +
                             (nazev ? p->RowValue(row, nazev).toString() : QString());
            }
        }
        cbPokladna->SetItems(items, keys);
    } else {
        hideGroup(gbPokladna);
    }
    if (FVlastnosti.testFlag(crvTyp)) cbTyp->setEnabled(typ == 0);
    else hideGroup(gbTyp);
    if (!FrmCProv->CanVisible()) hideGroup(gbProvozovna);
    FrmCProv->Init(true);

    DataSet *mt = FCisRadaClass.GetMemoryTable();
    dsRady.SetDataSet(mt);
    if (mt->State() == dsInsert) {
        // A new series numbers the whole range from the current date.
        auto preset = [mt](const char *name, const Variant &v) {
            Field *f = mt->FindField(QString::fromLatin1(name));
            // Only empty fields are filled, so values the new row already carries are kept.
            if (f && f->IsNull()) f->SetValue(v);
        };
        preset("_CisloOd", Variant(1));
        preset("_CisloDo", Variant(999999999));
        preset("_NazevPole", Variant(QString()));
    }
    // The two number edits are cast to their base class because the elements of the list must
    // share one type.
    for (auto [edit, field] : {std::pair{EditNazev, "Nazev"}, std::pair{EditPozn, "Pozn"},
                               std::pair{static_cast<DBEdit *>(EditCisloOd), "_CisloOd"},
                               std::pair{static_cast<DBEdit *>(EditCisloDo), "_CisloDo"}}) {
        edit->SetDataSource(&dsRady);
        edit->SetDataField(QString::fromLatin1(field));
    }
    FrmCProv->Bind(mt->FindField(QStringLiteral("cProvozovny")) ? &dsRady : nullptr, QStringLiteral("cProvozovny"));
    if (FVlastnosti.testFlag(crvKodPokl)) {
        cbPokladna->SetDataSource(&dsRady);
        cbPokladna->SetDataField(QStringLiteral("_KodPokl"));
        if (kodPokl != 0 && mt->State() == dsInsert) mt->FieldByName(QStringLiteral("_KodPokl"))->SetAsInteger(kodPokl);
    }

    // The empty key means the current date. Each further label gets its field name at the same
    // position, so a definition that is skipped must be skipped in both lists.
    QStringList pole{QStringLiteral("aktuální datum")}, klice{QString()};
    const TTypTabAg typTabAg = FStdZaznamClass.GetTypTabAg();
    for (const TFieldDefMX &d : FStdZaznamClass.GetFieldDefsMX()) {
        if ((d.FieldType != ftDate && d.FieldType != ftDateTime) || !d.Visible ||
            !d.Vlastnosti.contains(fdvCiselnaRada_Datum))
            continue;
        if (d.IsVP) {
            const TVPClass *vp = dynamic_cast<const TVPClass *>(UrVPDefinitions());
            const TVPZaznam *z = vp && FStdZaznamClass.GetMaVP() ? vp->FindVPZaznam(typTabAg, d.FieldName) : nullptr;
            if (!z) continue;
            pole << z->Nazev();
        } else {
            pole << GetFieldDefLabel(d);
        }
        klice << d.FieldName;
    }
    cbNazevPole->SetItems(pole, klice);
    cbNazevPole->SetDataSource(&dsRady);
    cbNazevPole->SetDataField(QStringLiteral("_NazevPole"));

    const TCisRadaEditorText helper = MaskaToEditorText(mt->FieldByName(QStringLiteral("_Maska"))->AsString());
    ZobrazHelper(helper);
    FLockEvent = false;
    // Must follow the release of the lock, as MaskaZControls does nothing while it is set. It
    // stores the mask as the controls now express it: an empty mask is shown as padded to 6 and
    // becomes "@@@@@@". An existing row is in edit state from here on.
    MaskaZControls();

    StringArray keyItems, listItems;
    FStdZaznamClass.NaplnCBTypCisRady(keyItems, listItems);
    // The class fills keys first and labels second, while SetItems takes the labels first.
    cbTyp->SetItems(listItems, keyItems);
    cbTyp->SetDataSource(&dsRady);
    cbTyp->SetDataField(QStringLiteral("_Typ"));
    if (typ != 0 && mt->State() == dsInsert) mt->FieldByName(QStringLiteral("_Typ"))->SetAsInteger(typ);
}

void TfCisRadaEdit::ZobrazHelper(const TCisRadaEditorText &helper)
{
    // The previous lock state is restored at the end, so a call from Init, which holds the lock,
    // does not release it early.
    const bool lock = FLockEvent;
    FLockEvent = true;
    EditPrefix->setText(helper.Prefix);
    EditSuffix->setText(helper.Suffix);
    cbZarovnat->setChecked(!helper.Promenne);
    // A length outside 1 to 9, such as the 0 of a variable number, is shown as 6.
    EditDelka->setValue(helper.DelkaFix >= 1 && helper.DelkaFix <= 9 ? int(helper.DelkaFix) : 6);
    FPrefixOld = helper.Prefix;
    FSuffixOld = helper.Suffix;
    FZarovnatOld = !helper.Promenne;
    FLockEvent = lock;
}

TCisRadaEditorText TfCisRadaEdit::helperZControls()
{
    TCisRadaEditorText h;
    h.Prefix = EditPrefix->text().trimmed();
    h.Suffix = EditSuffix->text().trimmed();
    h.Promenne = !cbZarovnat->isChecked();
    int delka = EditDelka->value();
    // An unusable length is replaced by 6 in the control too, so that the user sees the length the
    // mask really gets; 12, for instance, turns into 6.
    if (delka == 0 || delka > 9) {
        delka = 6;
        const bool lock = FLockEvent;
        FLockEvent = true;
        EditDelka->setValue(6);
        FLockEvent = lock;
    }
    h.DelkaFix = unsigned(delka);
    return h;
}

void TfCisRadaEdit::MaskaZControls()
{
    if (FLockEvent) return;
    DataSet &mt = Rady();
    // The mask is built before the row is touched: if it is invalid, the error leaves the row's
    // state and its old mask as they were.
    const QString maska = EditorTextToMaska(helperZControls(), FVlastnosti);
    if (mt.State() == dsBrowse) mt.Edit();
    mt.FieldByName(QStringLiteral("_Maska"))->SetAsString(maska);
}

// Checks each unescaped character against the permitted ones and, for a suffix after an unpadded
// number, also its first item. The first problem is reported to the user and gives false.
bool TfCisRadaEdit::KontrolaTextu(const QString &text, bool suffix)
{
    static const QString povolene = QStringLiteral("ÁÉÍÓÚÝáéíóúýČčĎďĚěŇňŘřŠšŤťŮůŽž");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            // The character after a backslash is a literal and is not checked.
            ++i;
            continue;
        }
        const bool ok = c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'_' || (c >= u'0' && c <= u'9') ||
                        (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || povolene.contains(c);
        if (!ok) {
            MsgBox(Format("Číselná řada obsahuje nepovolený znak \"%s\"", {QString(c)}), MB_ICONWARNING);
            return false;
        }
    }
    // Items of variable length next to each other make numbers ambiguous: in
    // this mask language only the number itself varies (without padding), so
    // a suffix must not begin with an item that writes digits then.
    if (suffix && !cbZarovnat->isChecked()) {
        // Only the first item touches the number, so "/5" passes and "5/" is refused. "RR" is
        // refused only if the class uses date placeholders.
        const QList<bool> items = numericItems(text.trimmed(), FVlastnosti);
        if (!items.isEmpty() && items.first()) {
            MsgBox(QStringLiteral("V masce byly nalezeny dva číselné údaje proměnlivé délky (měsíce, dny či pokladny na "
                                  "jedno místo,\r\nčíslo bez zarovnávání). Takto vygenerovaná čísla by byla "
                                  "nejednoznačná. Použijte údaje pevné délky, \r\nanebo údaje bez pevné délky "
                                  "oddělujte (např. pomlčkou nebo lomítkem)"),
                   MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// Works out the next number from the row as it stands in the memory table, including values not
// yet posted, for the present moment. Both flags are filled by GetNextValue and steer the dialogs
// of the callers.
QString TfCisRadaEdit::dalsiCislo(bool &prepocitani, bool &preteceni)
{
    DataSet &mt = Rady();
    auto zaznam = FCisRadaClass.Create(FPripojeni);
    auto &rada = static_cast<TCisRada &>(*zaznam);
    rada.LoadFromDataSet(&mt, false);
    return rada.GetNextValue(FPripojeni, FStdZaznamClass, Now(), 0, prepocitani, preteceni);
}

void TfCisRadaEdit::vynulujCitace()
{
    DataSet &mt = Rady();
    const int id = VarToIntDef(mt.FieldByName(QStringLiteral("Id"))->Value(), 0);
    // A pending edit, such as the one Init leaves open, is posted before the series' stored data
    // is set to null.
    if (mt.State() != dsBrowse) mt.Post();
    FCisRadaClass.NastavData1({id}, Variant::null(), FPripojeni);
}

void TfCisRadaEdit::KontrolaDalsihoCisla()
{
    bool prepocitani = false, preteceni = false;
    dalsiCislo(prepocitani, preteceni);
    if (!preteceni) return;
    QStringList buttons{QStringLiteral("OK")};
    // Updating is offered only if the number was not already recalculated, so index 1 can come
    // back only when that button exists.
    if (!prepocitani) buttons << kAktualizovat;
    const int i = UserDialog(QStringLiteral("Nové číslo pro nový záznam je mimo rozsah definice řady."), kCaption, buttons,
                             false, MB_ICONINFORMATION);
    if (i == 1) {
        vynulujCitace();
        dalsiCislo(prepocitani, preteceni);
    }
}

// Shows the next number until the user accepts it. Choosing the update clears the stored data and
// the loop computes and shows the number anew; cancelling the dialog arrives as EAbort and returns
// false, which keeps the editor open.
bool TfCisRadaEdit::zobrazDalsiCislo()
{
    for (;;) {
        bool prepocitani = false, preteceni = false;
        const QString cislo = dalsiCislo(prepocitani, preteceni);
        QStringList buttons{QStringLiteral("OK - Souhlasí")};
        if (!prepocitani) buttons << kAktualizovat;
        int i = 0;
        try {
            i = UserDialog(Format("Novému záznamu do evidence bude dle\r\ntéto číselné řady přiděleno číslo: %s.", {cislo}),
                           QStringLiteral("Nové číslo"), buttons, true, MB_ICONINFORMATION);
        } catch (const EAbort &) {
            return false;
        }
        if (i == 0) return true;
        vynulujCitace();
    }
}

bool TfCisRadaEdit::Potvrdit()
{
    DataSet &mt = Rady();
    // A field still being edited may not have written its text yet, so the mask is taken from the
    // controls before the row is posted and checked.
    MaskaZControls();
    if (mt.State() != dsBrowse) mt.Post();
    for (const char *name : {"Nazev", "_Maska"}) {
        Field *f = mt.FieldByName(QString::fromLatin1(name));
        if (f->AsString().trimmed().isEmpty()) {
            MsgBox(Format("Není zadáno pole: \"%s\"", {f->DisplayLabel()}), MB_ICONWARNING);
            return false;
        }
    }
    const TCisRadaEditorText h = helperZControls();
    if (FVlastnosti.testFlag(crvProvozovna)) {
        const Field *prov = mt.FindField(QStringLiteral("cProvozovny"));
        TCisRadaHelperRecord hr;
        hr.Prefix = h.Prefix;
        hr.Suffix = h.Suffix;
        // A class with establishments needs one of two things: the row tied to an establishment,
        // or its number in the mask. A missing field counts the same as 0.
        if ((!prov || VarToIntDef(prov->Value(), 0) == 0) && !TCisRadaMaska::MaskaObsahujeProvozovnu(hr)) {
            MsgBox(QStringLiteral("Je třeba navázat tuto číselnou řadu na nějakou provozovnu,\r\nanebo doplnit do masky "
                                  "číslo provozovny."),
                   MB_ICONWARNING);
            return false;
        }
    }
    auto textLen = [](const QString &t) {
        int n = 0;
        // An escaped pair counts as one character: "\dRR" has length 3.
        for (qsizetype i = 0; i < t.size(); ++i, ++n)
            if (t[i] == u'\\') ++i;
        return n;
    };
    // A variable number is estimated as the digits of the starting number plus one, so a series
    // from 1 counts 2 and one from 1000 counts 5.
    const int delkaCisla = h.Promenne ? QString::number(VarToIntDef(mt.FieldByName(QStringLiteral("_CisloOd"))->Value(), 1)).size() + 1
                                      : int(h.DelkaFix);
    const int delka = textLen(h.Prefix) + textLen(h.Suffix) + delkaCisla;
    // Prefix "FV-RR" (5), suffix "/2025" (5) and a padded length of 6 make 16, so the question
    // appears; at 15 it does not.
    if (delka > kMaxDelkaCisla) {
        const QString pole = FStdZaznamClass.GetDisplayLabel(FStdZaznamClass.GetFieldNumber(false));
        if (MsgBox(Format("Čísla generovaná touto řadou budou delší, než je maximální přípustná délka pole %s (%d znaků).",
                          {pole, kMaxDelkaCisla}) +
                       QStringLiteral("\r\n\r\nOpravdu si přejete tuto číselnou řadu uložit?"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
    }
    return zobrazDalsiCislo();
}

void TfCisRadaEdit::Zavrit()
{
    DataSet &mt = Rady();
    // Init normally leaves the row in edit or insert state, so closing has to cancel it, which
    // drops the pending changes or the new row.
    if (mt.State() != dsBrowse) mt.Cancel();
    SetRes(false);
    reject();
}

void TfCisRadaEdit::closeEvent(QCloseEvent *e)
{
    TFormMX::closeEvent(e);
}
