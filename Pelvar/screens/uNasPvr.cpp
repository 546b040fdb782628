/*
 * Builds the pages of the settings window and moves their values to and from three places. Most
 * controls are bound to a field of the local or the application parameter table and are saved by
 * the base's posting, with the checks and additions made here. The backup folder and the stamp
 * picture are not bound and are copied by hand. The invoice reminder lives on a web service: its
 * page is read and stored by its own buttons, and its fields stay disabled until the first
 * successful read.
 */
#include "uNasPvr.h"

#include "AppUtilsMX.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "DataSource.h"
#include "EditButton.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "LogMX.h"
#include "MemTable.h"
#include "PathEdit.h"
#include "ScopeGuard.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "ValidAddressMX.h"
#include "uInputBitmapFrame.h"
#include "uInputPanelMX.h"
#include "uPelvarWS.h"
#include "uPvrBackup.h"
#include "uPvrConst.h"
#include "uPvrModul.h"
#include "uTabPvr.h"
#include "uTabSpolUr.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString ChybaKomunikace = QStringLiteral("Při komunikaci se serverem Pelvar došlo k chybě.");
const QString StavNenacteno = QStringLiteral("<Stiskněte tlačítko \"Načti nastavení\">");
const QString PredmetVychozi = QStringLiteral("Nezapomeňte vystavit fakturu v programu Pelvar");
const QString Potvrzeni = QStringLiteral("Během několika okamžiku obdržíte potvrzující e-mail na adresu, ");

// The source of the producer's parameters, null when there is no data module. Code that goes on to
// its data set has to test for that, as PostModified and RazitkoClick do.
DataSource *lokal()
{
    TTabPvr *tab = TabPvr();
    return tab ? tab->DSmdParSys_Lokal : nullptr;
}

// The same for the application-wide parameters, which belong to another data module.
DataSource *apl()
{
    TTabSpolUr *spol = TabSpolUr();
    return spol ? spol->DSmdParSys_Apl : nullptr;
}

template <class T>
T *bind(T *control, DataSource *source, const char *field)
{
    // The field's name also becomes the object name, so a control can be found by the field it
    // edits. Where another name is wanted, it has to be set after this call.
    control->setObjectName(QString::fromLatin1(field));
    control->SetDataSource(source);
    control->SetDataField(QString::fromLatin1(field));
    return control;
}

QFormLayout *form(QWidget *group)
{
    // Installs the layout on the group, so the group must not have one yet. This also gives edit()
    // its parent through parentWidget().
    auto *f = new QFormLayout(group);
    f->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

DBEdit *edit(QFormLayout *f, const QString &caption, DataSource *source, const char *field)
{
    // The layout must already sit on a widget; for a free layout parentWidget() is null and the
    // control would start without a parent.
    auto *e = bind(new DBEdit(f->parentWidget()), source, field);
    f->addRow(caption, e);
    return e;
}

DBCheckBox *check(QWidget *parent, const QString &caption, DataSource *source, const char *field)
{
    auto *c = bind(new DBCheckBox(parent), source, field);
    c->setText(caption);
    return c;
}

// Two controls in one row, with a text between them when given.
QWidget *dvojice(QWidget *parent, QWidget *a, QWidget *b, const QString &mezi, int sirkaA)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Both controls move into the new box, so callers may create them without a parent.
    a->setParent(box);
    b->setParent(box);
    if (sirkaA > 0) a->setMaximumWidth(sirkaA);
    // With a width given, the first control is capped and the second takes the rest: the postcode
    // gets at most 70 pixels beside the town. With 0 both may stretch, and a limit set on the
    // second control beforehand, as for the bank code, still holds.
    row->addWidget(a, sirkaA > 0 ? 0 : 1);
    if (!mezi.isEmpty()) row->addWidget(new QLabel(mezi, box));
    row->addWidget(b, 1);
    return box;
}

QString chybiPole(const QString &pole)
{
    return QStringLiteral("Není zadáno pole: ") + QLatin1Char('"') + pole + QLatin1Char('"');
}

int cisloZHodnoty(const Variant &value)
{
    // A value that is no number becomes 0 instead of raising a conversion error, and the caller's
    // own check then reports it.
    return VarToIntDef(value, 0);
}

} // namespace

// Adds the pages in the order of their numbers, then connects the signals and sets the starting
// state. The main window opens pages by these numbers, so a page inserted in the middle would
// shift what its menus and buttons show.
TfNasPvr::TfNasPvr(QWidget *parent, int tabNas) : TfNasUr(parent, tabNas)
{
    setObjectName(QStringLiteral("fNasPvr"));
    DataSource *dsLokal = lokal();
    DataSource *dsApl = apl();

    // 0: the producer.
    {
        QWidget *p = page(QStringLiteral("spVyrobce"), QStringLiteral("Nastavení výrobce"));
        auto *v = new QVBoxLayout(p);
        auto *gZaklad = new QGroupBox(QStringLiteral("Základní údaje"), p);
        QFormLayout *f = form(gZaklad);
        // The name every invoice and statement prints as the supplier's.
        editNazevVyrobce = bind(new DBEdit(gZaklad), dsLokal, "firma_nazev");
        // Replaces the object name firma_nazev that bind has just given.
        editNazevVyrobce->setObjectName(QStringLiteral("editNazevVyrobce"));
        btnRejstrik = new QPushButton(QStringLiteral("Obchodní rejstřík"), gZaklad);
        btnRejstrik->setObjectName(QStringLiteral("btnRejstrik"));
        f->addRow(QStringLiteral("Název výrobce:"), editNazevVyrobce);
        f->addRow(QString(), btnRejstrik);
        v->addWidget(gZaklad);

        auto *gKontakt = new QGroupBox(QStringLiteral("Kontaktní údaje"), p);
        f = form(gKontakt);
        edit(f, QStringLiteral("Ulice:"), dsLokal, "firma_ulice");
        auto *psc = bind(new DBEdit, dsLokal, "firma_psc");
        auto *mesto = bind(new DBEdit, dsLokal, "firma_mesto");
        f->addRow(QStringLiteral("PSČ/Město:"), dvojice(gKontakt, psc, mesto, QString(), 70));
        edit(f, QStringLiteral("Telefon:"), dsLokal, "firma_tel");
        edit(f, QStringLiteral("E-mail:"), dsLokal, "firma_email");
        edit(f, QStringLiteral("Kontaktní osoba:"), dsLokal, "firma_ko");
        edit(f, QStringLiteral("Region:"), dsLokal, "firma_region");
        cbKraje = bind(new DBComboBox(gKontakt), dsLokal, "firma_IdKraje");
        cbKraje->setObjectName(QStringLiteral("cbKraje"));
        f->addRow(QStringLiteral("Kraj:"), cbKraje);
        v->addWidget(gKontakt);

        auto *gUdaje = new QGroupBox(QStringLiteral("Údaje o výrobci"), p);
        f = form(gUdaje);
        edit(f, QStringLiteral("Č. licence podnikatele:"), dsLokal, "cLicencePodnikatele");
        edit(f, QStringLiteral("IČ:"), dsLokal, "firma_ic");
        edit(f, QStringLiteral("DIČ:"), dsLokal, "firma_dic");
        v->addWidget(gUdaje);
        v->addStretch(1);
    }

    // 1: invoicing.
    {
        QWidget *p = page(QStringLiteral("spFak"), QStringLiteral("Nastavení fakturace"));
        auto *v = new QVBoxLayout(p);
        auto *gFak = new QGroupBox(QStringLiteral("Vydané faktury"), p);
        QFormLayout *f = form(gFak);
        edit(f, QStringLiteral("Kód měny:"), dsLokal, "KodMeny")->setMaximumWidth(80);
        auto *text = bind(new DBMemo(gFak), dsLokal, "TextFak");
        text->setMinimumHeight(70);
        f->addRow(QStringLiteral("Text v tisku faktury:"), text);
        btnRazitko = new QPushButton(QStringLiteral("Nastavení razítka, podpisu"), gFak);
        btnRazitko->setObjectName(QStringLiteral("btnRazitko"));
        f->addRow(QString(), btnRazitko);
        v->addWidget(gFak);

        auto *gUcet = new QGroupBox(QStringLiteral("Bankovní účet"), p);
        f = form(gUcet);
        auto *ucet = bind(new DBEdit, dsLokal, "cUctu");
        auto *kod = bind(new DBEdit, dsLokal, "KodUctu");
        kod->setMaximumWidth(70);
        f->addRow(QStringLiteral("Číslo účtu / kód banky:"), dvojice(gUcet, ucet, kod, QStringLiteral("/"), 0));
        edit(f, QStringLiteral("Název banky:"), dsLokal, "NazevBanky");
        v->addWidget(gUcet);

        auto *gDph = new QGroupBox(QStringLiteral("DPH"), p);
        auto *dl = new QVBoxLayout(gDph);
        dl->addWidget(check(gDph, QStringLiteral("Výrobce je plátce DPH"), dsLokal, "PlatceDPH"));
        v->addWidget(gDph);
        v->addStretch(1);
    }

    // 2: the application's system settings.
    {
        QWidget *p = page(QStringLiteral("spSysNas"), QStringLiteral("Systémové nastavení"));
        auto *v = new QVBoxLayout(p);
        // This layout is nested in the page's own layout and not installed on a widget, so the
        // form() and edit() helpers are not used for it.
        auto *f = new QFormLayout;
        f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *chyby = bind(new DBCheckBox(p), dsApl, "OdesilatChybyHTTP");
        f->addRow(QStringLiteral("Odesílat chyby na server výrobce:"), chyby);
        auto *verze = bind(new DBCheckBox(p), dsApl, "ZjistovatNovouVerziHTTP");
        f->addRow(QStringLiteral("Zjišťovat novou verzi na serveru výrobce:"), verze);
        v->addLayout(f);

        // This box also switches the backup group below it, through zalohaPriUkonceniChange.
        chbZalohaPriUkonceni =
            check(p, QStringLiteral("Zeptat se na zálohu při skončení programu"), dsApl, "ZalohaMSJet_PriUkonceni");
        chbZalohaPriUkonceni->setToolTip(
            QStringLiteral("Pokud uživatel ukončuje program jako poslední a má oprávnění na provádění zálohy bude "
                           "vyzván k ukončení programu se zálohou."));
        v->addWidget(chbZalohaPriUkonceni);
        gbZaloha = new QGroupBox(QStringLiteral("Záloha"), p);
        gbZaloha->setObjectName(QStringLiteral("gbZaloha"));
        QFormLayout *fz = form(gbZaloha);
        // Not bound to a field: the constructor loads the folder further down and BeforePostApl
        // writes it back.
        editZalohaDir = new PathEdit(gbZaloha, true);
        editZalohaDir->setObjectName(QStringLiteral("editZalohaDir"));
        fz->addRow(QStringLiteral("Adresář zálohy:"), editZalohaDir);
        fz->addRow(QString(), check(gbZaloha, QStringLiteral("Přepisovat poslední zálohu"), dsApl,
                                    "ZalohaMSJet_PrepisovatPosledni"));
        v->addWidget(gbZaloha);
        btnZaloha = new QPushButton(QStringLiteral("Provést zálohu"), p);
        btnZaloha->setObjectName(QStringLiteral("btnZaloha"));
        auto *row = new QHBoxLayout;
        row->addWidget(btnZaloha);
        row->addStretch(1);
        v->addLayout(row);
        v->addStretch(1);
    }

    // 3 and 4: holders of the groups the buttons show in a dialog.
    {
        QWidget *p = page(QStringLiteral("spRejstrik"), QString());
        auto *v = new QVBoxLayout(p);
        gbRejstrik = new QGroupBox(QStringLiteral("Údaje o registraci"), p);
        gbRejstrik->setObjectName(QStringLiteral("gbRejstrik"));
        QFormLayout *f = form(gbRejstrik);
        edit(f, QStringLiteral("Obchodní soud:"), dsLokal, "firma_RejstrikText");
        edit(f, QStringLiteral("Oddíl:"), dsLokal, "firma_RejstrikOddil");
        edit(f, QStringLiteral("Vložka:"), dsLokal, "firma_RejstrikVlozka");
        auto *pozn = new QLabel(QStringLiteral("Firma je zapsána v obchodním rejstříku, který vede ..."), gbRejstrik);
        pozn->setWordWrap(true);
        f->addRow(pozn);
        v->addWidget(gbRejstrik);
        v->addStretch(1);
    }
    {
        QWidget *p = page(QStringLiteral("spPanel"), QString());
        auto *v = new QVBoxLayout(p);
        auto *g = new QGroupBox(QStringLiteral("Podpis, razítko (velikost 220 x 55 pix)"), p);
        panelRazitko = g;
        panelRazitko->setObjectName(QStringLiteral("panelRazitko"));
        auto *gl = new QVBoxLayout(g);
        // The frame works on a picture of its own; RazitkoClick fills it before the dialog and
        // stores its content afterwards.
        InputBitmapFrame1 = new TfrmInputBitmapFrame(g);
        InputBitmapFrame1->setObjectName(QStringLiteral("InputBitmapFrame1"));
        gl->addWidget(InputBitmapFrame1);
        v->addWidget(g);
        v->addStretch(1);
    }

    // 5: the billing-entry wizard's questions.
    {
        QWidget *p = page(QStringLiteral("spZapisVyuctovani"), QStringLiteral("Nastavení zápisu vyúčtování"));
        auto *v = new QVBoxLayout(p);
        auto *g = new QGroupBox(QStringLiteral("Při zápisu nového vyúčtování se dotazovat na"), p);
        auto *gl = new QVBoxLayout(g);
        gl->addWidget(check(g, QStringLiteral("Stav elektoměru VÝROBA"), dsLokal, "ZapisVyuc_DotazVyroba"));
        gl->addWidget(check(g, QStringLiteral("Stav elektroměru TECHN.  VLASTNÍ SPOTŘEBA"), dsLokal,
                            "ZapisVyuc_DotazTechSpotreba"));
        gl->addWidget(check(g, QStringLiteral("Stav elektroměru DODÁVKA"), dsLokal, "ZapisVyuc_DotazDodavka"));
        gl->addWidget(check(g, QStringLiteral("Stav elektroměru ODBĚR"), dsLokal, "ZapisVyuc_DotazOdber"));
        v->addWidget(g);
        v->addStretch(1);
    }

    // 6: the invoice reminder on the maker's service.
    {
        QWidget *p = page(QStringLiteral("spNotifikace"), QStringLiteral("Připomenutí vystavení faktury"));
        auto *v = new QVBoxLayout(p);
        auto *g = new QGroupBox(QStringLiteral("Připomenutí vystavení faktury"), p);
        QFormLayout *f = form(g);
        DBCBEFrekvence = new DBComboBox(g);
        DBCBEFrekvence->setObjectName(QStringLiteral("DBCBEFrekvence"));
        // The keys have to match the numbers of TFrekvenceMailu: NacistNotifikace selects an item
        // by the number as text, and NotifikaceKAktivaci converts the key back.
        DBCBEFrekvence->SetItems({QStringLiteral("každý měsíc"), QStringLiteral("čtvrtletně")},
                                 {QStringLiteral("1"), QStringLiteral("2")});
        f->addRow(QStringLiteral("Připomenout:"), DBCBEFrekvence);
        DBNEEDen = new DBEdit(g);
        DBNEEDen->setObjectName(QStringLiteral("DBNEEDen"));
        // The validator only limits what can be typed to two digits; the day itself is checked in
        // NotifikaceKAktivaci.
        DBNEEDen->setValidator(new QIntValidator(0, 99, DBNEEDen));
        DBNEEDen->setAlignment(Qt::AlignRight);
        DBNEEDen->setMaximumWidth(80);
        DBNEEDen->AddEditButton(EditButtonStyle::UpDown)->OnClick = [this](bool up) {
            // The arrows stay within 1 to 28, the days every month has. Up from 28 stays at 28,
            // and an empty field counts as 0, so either arrow gives 1.
            const int den = std::clamp(DBNEEDen->text().toInt() + (up ? 1 : -1), 1, 28);
            DBNEEDen->SetValue(Variant(QString::number(den)));
        };
        // A starting value that stays when the service returns no day; the subject below works the
        // same way.
        DBNEEDen->SetValue(Variant(QStringLiteral("1")));
        f->addRow(QStringLiteral("Den v měsíci:"), DBNEEDen);
        DBEEEmail = new DBEdit(g);
        DBEEEmail->setObjectName(QStringLiteral("DBEEEmail"));
        f->addRow(QStringLiteral("Na email:"), DBEEEmail);
        DBEEPredmet = new DBEdit(g);
        DBEEPredmet->setObjectName(QStringLiteral("DBEEPredmet"));
        DBEEPredmet->SetValue(Variant(PredmetVychozi));
        f->addRow(QStringLiteral("Předmět emailu:"), DBEEPredmet);
        editStav = new QLineEdit(StavNenacteno, g);
        editStav->setObjectName(QStringLiteral("editStav"));
        editStav->setReadOnly(true);
        f->addRow(QStringLiteral("Stav:"), editStav);
        btnAktivovat = new QPushButton(QStringLiteral("Aktivovat"), g);
        btnAktivovat->setObjectName(QStringLiteral("btnAktivovat"));
        btnDeaktivovat = new QPushButton(QStringLiteral("Deaktivovat"), g);
        btnDeaktivovat->setObjectName(QStringLiteral("btnDeaktivovat"));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnAktivovat);
        buttons->addWidget(btnDeaktivovat);
        buttons->addStretch(1);
        f->addRow(QString(), buttons);
        v->addWidget(g);
        btnNacistNotifikace = new QPushButton(QStringLiteral("Načti nastavení ze serveru PELVAR"), p);
        btnNacistNotifikace->setObjectName(QStringLiteral("btnNacistNotifikace"));
        auto *row = new QHBoxLayout;
        row->addWidget(btnNacistNotifikace);
        row->addStretch(1);
        v->addLayout(row);
        v->addStretch(1);
    }
    // Wide enough for every page's tab.
    resize(std::max(width(), 880), height());
    // The two holder pages keep their place in the numbering and only lose their tabs, so the
    // pages after them remain 5 and 6.
    PageList1->setTabVisible(spRejstrik, false);
    PageList1->setTabVisible(spPanel, false);

    connect(btnRejstrik, &QPushButton::clicked, this, Guarded([this] { RejstrikClick(); }));
    connect(btnRazitko, &QPushButton::clicked, this, Guarded([this] { RazitkoClick(); }));
    connect(btnZaloha, &QPushButton::clicked, this, Guarded([this] { ZalohaClick(); }));
    connect(btnNacistNotifikace, &QPushButton::clicked, this, Guarded([this] { NacistNotifikaceClick(); }));
    connect(btnAktivovat, &QPushButton::clicked, this, Guarded([this] { AktivovatClick(); }));
    connect(btnDeaktivovat, &QPushButton::clicked, this, Guarded([this] { DeaktivovatClick(); }));
    connect(chbZalohaPriUkonceni, &QCheckBox::stateChanged, this, Guarded([this] { zalohaPriUkonceniChange(); }));
    // The folder has no bound field to report a change, so the flag is set by hand, except while
    // the program itself fills the text in.
    connect(editZalohaDir, &QLineEdit::textChanged, this, Guarded([this] {
        if (!FLockEvent) SetModifiedApl(true);
    }));
    // Connected after the pages were added, so the index change caused by the first added tab does
    // not reach stranka.
    connect(PageList1, &QTabWidget::currentChanged, this, Guarded([this](int index) { stranka(index); }));

    // FormCreate.
    PageList1->setCurrentIndex(spVyrobce);
    // The window starts with these flags clear, so that only later changes count as edits.
    SetModifiedLocal(false);
    SetModifiedProg(false);
    SetModifiedUser(false);
    {
        // The lock keeps the loaded folder from being taken for a user's edit. The previous value
        // is put back instead of plain false, in case the lock was already on.
        const bool lock = FLockEvent;
        FLockEvent = true;
        if (dsApl && dsApl->GetDataSet() && dsApl->GetDataSet()->Active())
            editZalohaDir->setText(dsApl->GetDataSet()->FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->AsString());
        FLockEvent = lock;
    }
    QStringList kraje, klice;
    // Regions are numbered from 1, so element 0 of the array is skipped. The third region gets the
    // key "3", and that is what firma_IdKraje holds.
    for (int i = 1; i <= PocetKraju; ++i) {
        kraje << KrajeText[size_t(i)];
        klice << QString::number(i);
    }
    cbKraje->SetItems(kraje, klice);
    // The reminder cannot be edited or stored until NacistNotifikace has read its state from the
    // service.
    povolitNotifikace(false);
    btnDeaktivovat->setEnabled(false);
    DBCBEFrekvence->SetValue(Variant(QStringLiteral("1")));
    // The check box may have received its value before its signal was connected, so the group is
    // brought in line once by hand.
    zalohaPriUkonceniChange();
}

TfNasPvr *TfNasPvr::OpenNasPvr(int tabNas, bool otevrit)
{
    return OpenNas<TfNasPvr>(tabNas, otevrit);
}

QWidget *TfNasPvr::page(const QString &name, const QString &caption)
{
    auto *p = new QWidget;
    p->setObjectName(name);
    // The tab widget takes ownership of the page, so it needs no parent when it is created.
    PageList1->addTab(p, caption);
    return p;
}

void TfNasPvr::Init()
{
    TfNasUr::Init();
    // Called directly because currentChanged stays silent when the window opens on the page that
    // is already current.
    stranka(PageList1->currentIndex());
}

void TfNasPvr::stranka(int index)
{
    if (index == spSysNas) zalohaPriUkonceniChange();
    // The reminder is stored by its own buttons: "Uložit" is away while its
    // page shows and back for the other pages, whose changes it saves.
    btnSave->setVisible(index != spNotifikace);
}

void TfNasPvr::zalohaPriUkonceniChange()
{
    gbZaloha->setEnabled(chbZalohaPriUkonceni->isChecked());
}

// Checks the local parameters before the base saves. On an empty name the error leaves the method
// before the base is called, so nothing is stored. The check is made only when local values were
// changed.
void TfNasPvr::PostModified()
{
    // The producer's name is on every tax document: it may not go empty.
    if (ModifiedLocal())
        if (DataSource *ds = lokal(); ds && ds->GetDataSet() &&
                                      Trim(ds->GetDataSet()->FieldByName(QStringLiteral("firma_nazev"))->AsString()).isEmpty()) {
            // The page is switched first, so that the field is on show when it takes the focus and
            // the message appears.
            PageList1->setCurrentIndex(spVyrobce);
            editNazevVyrobce->setFocus();
            RaiseError(QStringLiteral("Zadejte název výrobce"));
        }
    TfNasUr::PostModified();
}

// Puts the unbound backup folder into the application table's record. Without the table there is
// nothing to do.
void TfNasPvr::BeforePostApl()
{
    TTabSpolUr *spol = TabSpolUr();
    if (!spol || !spol->mdParSys_Apl) return;
    MemTable &t = *spol->mdParSys_Apl;
    // A field may be written only in an editing state, and a record already being edited or
    // inserted is left as it is.
    if (t.State() != dsEdit && t.State() != dsInsert) t.Edit();
    const QString dir = editZalohaDir->text().trimmed();
    // A folder is stored with its closing separator. An empty entry stays empty, because a
    // separator alone would name the root folder.
    t.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(dir.isEmpty() ? dir : AddPathDelimiter(dir));
}

// ---- buttons ---------------------------------------------------------------------------

void TfNasPvr::RejstrikClick()
{
    // The group's fields are bound, so typed values go to the data set by themselves and nothing
    // is copied after the dialog.
    InputPanel(gbRejstrik, nullptr, QStringLiteral("Obchodní rejstřík"), false);
}

void TfNasPvr::RazitkoClick()
{
    DataSource *ds = lokal();
    DataSet *t = ds ? ds->GetDataSet() : nullptr;
    if (!t) return;
    // The picture is kept as text in the RazitkoPodpis field and converted both ways here. It is
    // loaded anew each time, so a picture left in the frame by a cancelled dialog does not come
    // back.
    InputBitmapFrame1->SetBitmapReport(StrToBitmapReport(t->FieldByName(QStringLiteral("RazitkoPodpis"))->AsString()));
    if (!InputPanel(panelRazitko, nullptr, QStringLiteral("Nastavení razítka, podpisu"), true)) return;
    // Editing starts only after the dialog was confirmed; a cancelled one leaves the record's
    // state alone.
    if (t->State() != dsEdit && t->State() != dsInsert) t->Edit();
    t->FieldByName(QStringLiteral("RazitkoPodpis"))->SetAsString(BitmapReportToStr(InputBitmapFrame1->BitmapReport()));
}

void TfNasPvr::ZalohaClick()
{
    ZalohaDBPvr(true);
}

// ---- the reminder ----------------------------------------------------------------------

void TfNasPvr::povolitNotifikace(bool enabled)
{
    // The list includes both buttons, so a caller that enables it has to set btnDeaktivovat
    // afterwards by the state of the reminder.
    for (QWidget *w : std::initializer_list<QWidget *>{DBNEEDen, DBCBEFrekvence, DBEEEmail, DBEEPredmet, btnAktivovat,
                                                        btnDeaktivovat})
        w->setEnabled(enabled);
}

// Runs one call to the service under the wait cursor and returns its result, a reminder or a
// success flag. The guard restores the cursor on every way out. A failure is logged and raised
// again under a common heading; since no value is returned after RaiseError, it has to leave by an
// exception.
template <class F>
auto TfNasPvr::volatSluzbu(F &&call) -> decltype(call())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        return call();
    } catch (const EAbort &) {
        // An abort passes through unchanged, neither logged nor turned into a message about
        // communication.
        throw;
    } catch (const Exception &e) {
        // The detail names what failed; the customer identifier is not logged.
        WriteLog(lsError, ChybaKomunikace + QLatin1Char(' ') + e.message());
        RaiseError(ChybaKomunikace + QStringLiteral("\r\n") + e.message());
    }
}

void TfNasPvr::NacistNotifikaceClick()
{
    btnNacistNotifikace->setEnabled(false);
    // The button comes back only when the reading fails. After a success it stays disabled, as
    // storing or switching off the reminder reads the state again by itself.
    const auto povolit = OnScopeFailure([this] { btnNacistNotifikace->setEnabled(true); });
    NacistNotifikace();
}

void TfNasPvr::NacistNotifikace()
{
    // The call comes before any control is touched, so a failure leaves the page as it was.
    const TNotifikace n = volatSluzbu([] { return TPelvarWS::GetNotifikace(PvrIdZakaznika()); });
    // Enables btnDeaktivovat too; the inactive branch below turns it off again, so this must come
    // first.
    povolitNotifikace(true);
    if (n.Aktivni) {
        editStav->setText(QStringLiteral("Připomenutí je aktivní"));
        btnAktivovat->setText(QStringLiteral("Uložit"));
        btnDeaktivovat->setEnabled(true);
    } else {
        editStav->setText(QStringLiteral("Připomenutí je vypnuté"));
        btnAktivovat->setText(QStringLiteral("Aktivovat"));
        btnDeaktivovat->setEnabled(false);
    }
    DBEEEmail->SetValue(Variant(n.Email));
    // The page has no item for fmNikdy, and day 0 or an empty subject means nothing is set. For
    // such a reply the fields keep what they show, at first monthly, day 1 and the default
    // subject. The e-mail is taken over even when empty.
    if (n.Frekvence != fmNikdy) DBCBEFrekvence->SetValue(Variant(QString::number(int(n.Frekvence))));
    if (n.Den != 0) DBNEEDen->SetValue(Variant(QString::number(n.Den)));
    if (!n.Predmet.isEmpty()) DBEEPredmet->SetValue(Variant(n.Predmet));
}

// Builds the record to store from the page and checks it on the way. The first wrong field raises
// an error, so a returned record has an accepted address, frequency and day and a subject that is
// not empty.
TNotifikace TfNasPvr::NotifikaceKAktivaci() const
{
    TNotifikace n;
    InitNotifikace(n);
    n.cLicence = PvrIdZakaznika();
    n.Aktivni = true;
    n.Email = DBEEEmail->text().trimmed();
    if (!IsValidEmail(n.Email))
        RaiseError(QLatin1Char('"') + n.Email + QLatin1Char('"') +
                                  QStringLiteral(" není správná e-mailová adresa."));
    const int frekvence = cisloZHodnoty(DBCBEFrekvence->Value());
    if (frekvence != fmMesicne && frekvence != fmCtvrtletne)
        RaiseError(chybiPole(QStringLiteral("frekvence připomenutí")));
    n.Frekvence = static_cast<TFrekvenceMailu>(frekvence);
    // Empty text or text that is no number converts to 0 and fails the range check, so it is
    // reported as a missing field. "15" passes and fits the narrow type it is cast to afterwards.
    const int den = DBNEEDen->text().trimmed().toInt();
    if (den < 1 || den > 31) RaiseError(chybiPole(QStringLiteral("den připomenutí")));
    n.Den = static_cast<uint8_t>(den);
    n.Predmet = DBEEPredmet->text().trimmed();
    if (n.Predmet.isEmpty()) RaiseError(chybiPole(QStringLiteral("předmět mailu")));
    return n;
}

void TfNasPvr::AktivovatClick()
{
    // The page is checked outside volatSluzbu, so a wrong entry is reported as such and not as a
    // communication error, and the service is not called.
    const TNotifikace n = NotifikaceKAktivaci();
    if (volatSluzbu([&n] { return TPelvarWS::Update(n); }))
        MsgBox(QStringLiteral("Aktivování e-mailového připomínání fakturace proběhlo úspěšně.\r\n\r\n") + Potvrzeni +
                   QStringLiteral("\r\nkterou jste zadal/a."),
               MB_ICONINFORMATION);
    else
        MsgBox(QStringLiteral("Nepodařilo se aktivovat e-mailové připomínání fakturace."), MB_ICONWARNING);
    // Read back after a refusal as well, so the page shows what the service holds. After an
    // activation this also renames the button to "Uložit", which stores later changes through this
    // same method.
    NacistNotifikace();
}

void TfNasPvr::DeaktivovatClick()
{
    TNotifikace n;
    InitNotifikace(n);
    n.cLicence = PvrIdZakaznika();
    n.Aktivni = false;
    // The address is sent without a check, unlike on activation, so a bad entry on the page does
    // not prevent switching off.
    n.Email = DBEEEmail->text().trimmed();
    // Together with day 0 this is the pair NacistNotifikace skips: if the service returns them,
    // the frequency and day on the page stay for a later activation.
    n.Frekvence = fmNikdy;
    n.Den = 0;
    if (volatSluzbu([&n] { return TPelvarWS::Update(n); }))
        MsgBox(QStringLiteral("Deaktivování e-mailového připomínání fakturace proběhlo úspěšně.\r\n\r\n") + Potvrzeni +
                   QStringLiteral("\r\nkterou jste zadal/a.\r\nDalší maily již nebudete dostávat."),
               MB_ICONINFORMATION);
    else
        MsgBox(QStringLiteral("Nepodařilo se deaktivovat e-mailové připomínání fakturace."), MB_ICONWARNING);
    NacistNotifikace();
}
