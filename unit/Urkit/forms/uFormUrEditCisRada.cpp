// Number series on the edit form: choosing a series, assigning a number now
// or at save, analysing a number typed by hand, the series button.

#include "StrUtilsMX.h"
#include "uFormUrEdit.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uDBEditCisRada.h"
#include "GridColumn.h"
#include "uCis.h"
#include "uCisRadaSezn.h"
#include "SeznGrid.h"
#include "uStdZaznamBase.h"

#include <memory>

namespace {

// A value of 0 or null in this field is read as "no series" by the methods below. The save code
// spells the same name out as a literal, so a rename has to cover both places.
const QString kIdCisRady = QStringLiteral("_IdCisRady");

// The rows of the series memory table that the class's filter shows; the
// filter is set for the call and cleared again in every case.
class TFiltrCisRad {
public:
    // Sets the filter first and then checks that the memory table is usable, so an object that got
    // constructed always has a live table behind Table().
    TFiltrCisRad(const TStdZaznamBaseClass &cls, int typ, int kodPokl, const IntegerArray &poleId,
                 const IntegerArray &poleZakazanaId)
        : m_cls(cls)
    {
        const TCisRadaClass *rady = cls.GetCisRadaClass();
        m_table = rady ? rady->GetMemoryTable() : nullptr;
        cls.SetFilterCisRady(typ, kodPokl, poleId, poleZakazanaId);
        if (!m_table || !m_table->Active()) {
            m_table = nullptr;
            // The destructor does not run for an object whose constructor throws, so the filter
            // has to be cleared here before the error is raised.
            cls.ClearFilterCisRady();
            RaiseError(QStringLiteral("Číselné řady nejsou aktivní. Doporučujeme restartovat program"));
        }
        m_table->SetFiltered(true);
    }
    ~TFiltrCisRad()
    {
        if (m_table) m_table->SetFiltered(false);
        m_cls.ClearFilterCisRady();
    }
    TFiltrCisRad(const TFiltrCisRad &) = delete;
    TFiltrCisRad &operator=(const TFiltrCisRad &) = delete;
    DataSet &Table() const { return *m_table; }

private:
    const TStdZaznamBaseClass &m_cls;
    DataSet *m_table = nullptr;
};

// The user's pick among the shown series in the code-list window, read-only;
// Null when cancelled.
Variant pickSeries(const TStdZaznamBaseClass &cls, DataSet &table)
{
    const std::unique_ptr<TfCis> f(TfCis::OpenCis(cls.GetCisRadaClass()->GetTypTabAg(),
                                                  QStringLiteral("Zvolte číselnou řadu - ") + cls.GetName(), &table,
                                                  false, true));
    f->SetReadOnlyCis(true);
    for (const QString &name : {QStringLiteral("_Typ"), QStringLiteral("_KodPokl")})
        if (const int col = f->DBGridEh1->FindColumn(name); col >= 0) f->DBGridEh1->Column(col)->SetVisible(false);
    f->ShowModal();
    if (f->ResID() < 1) return Variant::null();
    // The window works on the same dataset that is passed in, so the pick is read from the table's
    // current row. This has to happen while the filter of the caller is still in force.
    return table.FieldByName(QStringLiteral("Id"))->Value();
}

} // namespace

// Guards the unchecked casts to TStdZaznamBaseClass in this form: the dynamic_cast stands before
// the static_cast, and callers test this method before they cast or ask for the series field.
bool TfFormUrEdit::UsesCisRada() const
{
    return FZaznam && FdsMaster && dynamic_cast<const TStdZaznamBaseClass *>(&FZaznam->Class()) &&
           static_cast<const TStdZaznamBaseClass &>(FZaznam->Class()).GetCisRadaClass() &&
           FdsMaster->FindField(kIdCisRady);
}

// The flag alone is not enough: it counts as pending only while the record still names a series,
// so a null or 0 in the field gives false.
bool TfFormUrEdit::FieldCisRadaPending() const
{
    if (!FFieldCisRadaChanged || !FdsMaster) return false;
    const Field *f = FdsMaster->FindField(kIdCisRady);
    return f && VarToIntDef(f->Value(), 0) != 0;
}

// Looks the name up by scanning the memory table row by row for the Id. Empty when the form uses
// no series, the table is not active or no row has that Id.
QString TfFormUrEdit::NazevCisRady() const
{
    if (!UsesCisRada()) return {};
    const TCisRadaClass *rady = static_cast<const TStdZaznamBaseClass &>(FZaznam->Class()).GetCisRadaClass();
    DataSet *mt = rady->GetMemoryTable();
    const Variant id = FdsMaster->FieldByName(kIdCisRady)->Value();
    if (!mt || !mt->Active()) return {};
    Field *fId = mt->FieldByName(QStringLiteral("Id"));
    for (int row = 0; row < mt->RecordCount(); ++row)
        if (VarToIntDef(mt->RowValue(row, fId), 0) == VarToIntDef(id, 0))
            return VarToStr(mt->RowValue(row, mt->FieldByName(QStringLiteral("Nazev"))));
    return {};
}

// Sets result by the number of series that pass the filter: none gives Null, one gives its Id
// without asking, more open the pick window, where a cancel gives Null. With more than one and
// nezobrazovatDialog set, result is not touched, so the caller keeps the value it passed in and
// should preset it.
void TfFormUrEdit::VyberCisRadu(const TStdZaznamBaseClass &cls, int typ, Variant &result, bool nezobrazovatDialog,
                                const IntegerArray &poleZakazanaId, const IntegerArray &poleId, int kodPokl)
{
    TFiltrCisRad filtr(cls, typ, kodPokl, poleId, poleZakazanaId);
    DataSet &t = filtr.Table();
    const int count = t.RecordCount();
    if (count == 0) {
        result = Variant::null();
    } else if (count == 1) {
        result = t.RowValue(0, t.FieldByName(QStringLiteral("Id")));
    } else if (!nezobrazovatDialog) {
        result = pickSeries(cls, t);
    }
}

// Either assigns the number now or leaves a mark for the save. Expects the series already stored
// in the dataset. An overflow of the series does not leave this method: number and series are
// cleared and the user gets a warning.
void TfFormUrEdit::PriradCisloZRady()
{
    Field *idRady = FdsMaster->FieldByName(kIdCisRady);
    const bool maRadu = VarToIntDef(idRady->Value(), 0) > 0;
    if (PridelovatCisloPredem() && maRadu) {
        FFieldCisRadaChanged = false;
        const TZaznamClass &cls = FZaznam->Class();
        const QString pole = cls.GetFieldNumber(true);
        try {
            // GetNextCislo also fills CisloPevnaCast and CisloPromennaCast, so it must run before
            // the two parts are stored below. With false the value is not written to the series
            // yet; numberBeforeWrite does that through PostCislo.
            FdsMaster->FieldByName(pole)->SetValue(Variant(GetNextCislo(false)));
            if (cls.MaKodVarKodFix()) {
                FdsMaster->FieldByName(pole + QStringLiteral("Fix"))->SetValue(Variant(CisloPevnaCast));
                FdsMaster->FieldByName(pole + QStringLiteral("Var"))->SetValue(Variant(CisloPromennaCast));
            }
        } catch (const EPreteceniCisRady &e) {
            VynulujCislo();
            MsgBox(e.message(), MB_ICONWARNING);
        }
    } else {
        // With a series chosen, the number is drawn in drawNumberAtSave; without one, nothing is
        // pending.
        FFieldCisRadaChanged = maRadu;
    }
}

// Returns the whole number and leaves its two parts in CisloPevnaCast and CisloPromennaCast, which
// callers read right after the call. The next call overwrites them.
QString TfFormUrEdit::GetNextCislo(bool zapisHodnotu)
{
    CisloPevnaCast.clear();
    const auto &cls = static_cast<const TStdZaznamBaseClass &>(FZaznam->Class());
    const int idRady = VarToIntDef(FdsMaster->FieldByName(kIdCisRady)->Value(), 0);
    return cls.GetCisRadaClass()->GetNextValue(*FZaznam, idRady, UrCisloProvozovny(), GetKodPokl(), zapisHodnotu,
                                               FZaznam->GetPripojeni(), FPripojeni, CisloPevnaCast,
                                               CisloPromennaCast);
}

// Clears number, parts and series together, so that no part is left from a number that is gone.
// Dropping the flag keeps the next save from drawing a number.
void TfFormUrEdit::VynulujCislo()
{
    const TZaznamClass &cls = FZaznam->Class();
    const QString pole = cls.GetFieldNumber(true);
    if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) FdsMaster->Edit();
    FdsMaster->FieldByName(pole)->SetValue(Variant(QString()));
    if (cls.MaKodVarKodFix()) {
        FdsMaster->FieldByName(pole + QStringLiteral("Fix"))->SetValue(Variant(QString()));
        FdsMaster->FieldByName(pole + QStringLiteral("Var"))->SetValue(Variant(0));
    }
    FdsMaster->FieldByName(kIdCisRady)->SetValue(Variant::null());
    FFieldCisRadaChanged = false;
}

// Takes over a number typed by hand: cuts it, finds the series it fits and stores its parts. The
// lock keeps the SetValue calls here from starting the method again.
void TfFormUrEdit::EditCisRadaUpdateData()
{
    if (LockEvent() || !FEditCisRada || !FdsMaster || !UsesCisRada()) return;
    if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) return;
    TFormLockEvent lock(*this);
    const auto &cls = static_cast<const TStdZaznamBaseClass &>(FZaznam->Class());
    const QString pole = cls.GetFieldNumber(true);
    Field *fCislo = FdsMaster->FieldByName(pole);
    Field *idRady = FdsMaster->FieldByName(kIdCisRady);

    // Cut to the width first, so that the stored parts agree with the stored number.
    const int width = fCislo->Size() > 0 ? std::min(15, fCislo->Size()) : 15;
    QString cislo = fCislo->AsString();
    if (cislo.size() > width) {
        cislo.truncate(width);
        fCislo->SetValue(Variant(cislo));
    }

    if (cls.MaKodVarKodFix()) {
        const TCisRadaClass *rady = cls.GetCisRadaClass();
        const IntegerArray ids = rady->VratVyhovujiciRady(*FZaznam, cislo, GetTypCisRady(), GetKodPokl(), FPripojeni);
        // One fitting series is taken silently, several are offered to the user. It stays Null
        // when none fits or the user cancels.
        Variant zvolena = Variant::null();
        if (ids.size() == 1) {
            zvolena = Variant(ids.first());
        } else if (ids.size() > 1) {
            QString kod;
            zvolena = TfCisRadaSezn::OpenCisRadaVyber(cls, kod, GetTypCisRady(), GetKodPokl(), ids);
        }
        // Without a series the whole text becomes the fixed part and the variable part is 0.
        if (zvolena.isClear()) {
            FdsMaster->FieldByName(pole + QStringLiteral("Fix"))->SetValue(Variant(cislo));
            FdsMaster->FieldByName(pole + QStringLiteral("Var"))->SetValue(Variant(0));
            idRady->SetValue(Variant::null());
        } else {
            DataSet *mt = rady->GetMemoryTable();
            MX_ASSERT(mt && mt->Active());
            QString maska;
            bool found = false;
            for (int row = 0; row < mt->RecordCount() && !found; ++row)
                if (VarToIntDef(mt->RowValue(row, mt->FieldByName(QStringLiteral("Id"))), 0) == zvolena.toInt()) {
                    maska = VarToStr(mt->RowValue(row, mt->FieldByName(QStringLiteral("_Maska"))));
                    found = true;
                }
            MX_ASSERT(found);
            // Mind the order of the last two arguments: variable part first, fixed part second,
            // the reverse of the GetNextValue call in GetNextCislo.
            TCisRadaMaska::DecodeCislo(maska, cislo, CisloPromennaCast, CisloPevnaCast);
            FdsMaster->FieldByName(pole + QStringLiteral("Fix"))->SetValue(Variant(CisloPevnaCast));
            FdsMaster->FieldByName(pole + QStringLiteral("Var"))->SetValue(Variant(CisloPromennaCast));
            idRady->SetValue(zvolena);
        }
    } else {
        idRady->SetValue(Variant::null());
    }
    // The typed number replaces a pending one; with the flag still set, the save would draw a
    // number over it.
    FFieldCisRadaChanged = false;
    SetEnabledControls();
}

void TfFormUrEdit::EditCisRadaButtonClick()
{
    if (!UsesCisRada() || !FEditMode) return;
    const auto &cls = static_cast<const TStdZaznamBaseClass &>(FZaznam->Class());
    // The series list: the user may also add and change series there.
    QString kod;
    const Variant id = TfCisRadaSezn::OpenCisRadaVyber(cls, kod, GetTypCisRady(), GetKodPokl());
    if (!id.isClear()) {
        {
            // The series must be in the dataset before PriradCisloZRady, which reads it from
            // there. The lock ends with this block, so SetDataChanged runs outside it, and Post
            // gets a lock of its own.
            TFormLockEvent lock(*this);
            if (FdsMaster->State() != dsEdit && FdsMaster->State() != dsInsert) FdsMaster->Edit();
            FdsMaster->FieldByName(kIdCisRady)->SetValue(id);
            PriradCisloZRady();
        }
        SetDataChanged(true);
        {
            TFormLockEvent lock(*this);
            FdsMaster->Post();
        }
        if (FEditCisRada->hasFocus()) focusNextChild();
    }
    SetEnabledControls();
}
