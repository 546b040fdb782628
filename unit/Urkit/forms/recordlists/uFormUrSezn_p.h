/*
 * Connects the list with its helper objects, which know the list only through small host
 * interfaces. A single adapter class implements the seven interfaces and passes each question on
 * to the one list it refers to. A helper's call thus enters through its interface, runs the list's
 * own method or reads its member, and returns the result unchanged. The adapter keeps no data
 * besides that reference, so the answers follow the list's present state.
 */
#pragma once
// The record list's private part, for the list's own sources only: the
// collaborators' definitions and the list's answers to what each of them asks
// through its host interface. A descendant of the list sees none of this.

#include "uFormUrSezn.h"

#include "DetailForm.h"
#include "SeznDetailHost.h"
#include "SeznDetailPanel.h"
#include "SeznFiltr.h"
#include "SeznFiltrHost.h"
#include "SeznPresun.h"
#include "SeznPresunHost.h"
#include "SeznRefresh.h"
#include "SeznRefreshHost.h"
#include "SeznTisk.h"
#include "SeznTiskHost.h"
#include "SeznUpzn.h"
#include "SeznUpznHost.h"
#include "SeznZpravy.h"
#include "SeznZpravyHost.h"

// The public header names the collaborators' constants without their headers.
static_assert(TfFormUrSezn::TagPresunZpet == TSeznPresun::TagPresunZpet);
// The tag values are written in two places. A difference stops the build here, before a menu item
// could carry a tag that the other side does not know.
static_assert(TfFormUrSezn::TagPresunHistorie == TSeznPresun::TagPresunHistorie);
// The value is added to QEvent::User to make the type of the posted notification event, so sender
// and receiver must use the same number.
static_assert(TfFormUrSezn::WM_SHOW_UPZN == TSeznUpzn::WM_SHOW_UPZN);

// Each answer is one line over the list's own members.
class TfFormUrSezn::THosts final : public ISeznDetailHost,
                                   public ISeznFiltrHost,
                                   public ISeznUpznHost,
                                   public ISeznPresunHost,
                                   public ISeznTiskHost,
                                   public ISeznZpravyHost,
                                   public ISeznRefreshHost {
public:
    // As a nested class it may use the list's private members, such as FPravePouzivaneSQLWhere,
    // without the list making them public.
    explicit THosts(TfFormUrSezn &list) : m_list(list) {}

    // What the detail panel asks of the list.
    TfFormUrSeznBase &DetailHostList() override { return m_list; }
    // Can be null; the list's own methods test or assert the class before using it, and a caller
    // of this interface has to do the same.
    const TZaznamClass *DetailHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    void DetailHostSqlFrom(QString &text) override { m_list.GetSqlFrom(true, text); }
    void DetailHostAddRequiredFields(const StringArray &fieldNames) override { m_list.AddRequiredField(fieldNames); }
    void DetailHostLinkClick(const QString &linkParam) override { m_list.LinkClick(linkParam); }
    // The variant without a condition: it opens with the condition in use, then restores marks,
    // filter and current row, and releases all disabled controls.
    void DetailHostOpenTable() override { m_list.OpenTable(); }

    // What the filters ask of the list.
    TfFormUrSeznBase &FiltrHostList() override { return m_list; }
    const TZaznamClass *FiltrHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    TAdoConnectionMX *FiltrHostConnection() override { return m_list.SeznConnection(); }
    TTypDB FiltrHostTypDB() override { return m_list.SeznTypDB(); }
    // Makes the same call as DetailHostSqlFrom(), so the filters and the detail panel work with
    // the same source text.
    void FiltrHostSqlFrom(QString &text) override { m_list.GetSqlFrom(true, text); }
    QString FiltrHostPovinnaPodminka() override { return m_list.PovinnaPodminka(); }
    // Returned by value, so a copy taken earlier does not follow when the list is opened with
    // another condition.
    QString FiltrHostPravePouzivaneSQLWhere() const override { return m_list.FPravePouzivaneSQLWhere; }
    // Calls the variant with a condition directly. The restoring of marks and current row that
    // OpenTable() adds after it is not part of this call.
    void FiltrHostOpenTable(const QString &where) override { m_list.OpenTable(where); }
    QString FiltrHostQuickFiltrFieldName() override
    {
        // The list's method fills a text passed by reference, and this turns it into a return
        // value. A list that leaves the text alone gives an empty string.
        QString text;
        m_list.GetQuickFiltrFieldName(text);
        return text;
    }
    QString FiltrHostDefFiltrFieldName() override
    {
        QString text;
        m_list.GetDefFiltrFieldName(text);
        return text;
    }
    bool FiltrHostFiltrPovinny() const override { return m_list.GetFiltrPovinny(); }
    bool FiltrHostOwnRecordsOnly() const override { return m_list.ownRecordsOnly(); }
    void FiltrHostShowHint(QWidget *at, const QString &text, int timeMs) override { m_list.ShowHint(at, text, timeMs); }
    void FiltrHostFillSpecSelect(TCategoryButtonsMX &buttons) override { m_list.FillSpecSelect(buttons); }
    void FiltrHostSpecSelectClick(TCategoryButtons &sender, const TButtonItem &item) override
    {
        // Besides saving the chosen indexes, this closes the window the buttons are in, so the
        // sender's window may be closed on return.
        m_list.SpecSelectClick(sender, item);
    }

    // What the notifications ask of the list.
    TfFormUrSeznBase &UpznHostList() override { return m_list; }
    const TZaznamClass *UpznHostClass() const override { return m_list.GetUpznClass(); }
    QString UpznHostFieldName() const override { return m_list.GetUpznFieldName(); }
    bool UpznHostIsZobrazit(const TZobrazitUpozorneni &setting) const override
    {
        return m_list.IsZobrazitUpozorneni(setting);
    }
    // Goes through the list's CloseUpzn(), so closing takes the same path whether the list or the
    // helper asks for it.
    void UpznHostClose() override { m_list.CloseUpzn(); }

    // What the moves ask of the list.
    TfFormUrSeznBase &PresunHostList() override { return m_list; }
    const TZaznamClass *PresunHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    // The flags are asked for at the moment of editing, not kept from earlier.
    void PresunHostEditRecord() override { m_list.EditRecord(m_list.EditableFlags()); }
    void PresunHostRefreshMenu(DataSet &table) override { m_list.RefreshPresunMenu(table); }
    THistorieDokladuClass PresunHostHistorieDokladuClass() const override;

    // What the prints ask of the list.
    TfFormUrSeznBase &TiskHostList() override { return m_list; }
    const TZaznamClass *TiskHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    void TiskHostOpenTableInternal(TAdoMD &table, const QString &where, const StringArray &fieldNames) override
    {
        // Fills the table the caller passes in, which is not the one the list shows, so a print
        // does not disturb the rows on screen.
        m_list.OpenTableInternal(table, where, fieldNames);
    }
    QString TiskHostPravePouzivaneSQLWhere() const override { return m_list.FPravePouzivaneSQLWhere; }
    StringArray TiskHostRequiredFieldNames(const StringArray &names) override { return m_list.RequiredFieldNames(names); }
    // The list's basic answer is a failed assertion, so this may be asked only of a list that
    // supplies a name.
    QString TiskHostPrintDatasetName() const override { return m_list.GetPrintDatasetName(); }
    TDetailFormMXArray TiskHostDatasetPrintDetail(TAdoMD &master, const TPripojeni &pripojeni) override
    {
        return m_list.GetDatasetPrintDetail(master, pripojeni);
    }
    void TiskHostSpustitTiskovouAkci(const std::function<void()> &akce) override { m_list.spustitTiskovouAkci(akce); }

    // What the e-mail and SMS ask of the list.
    TfFormUrSeznBase &ZpravyHostList() override { return m_list; }
    const TZaznamClass *ZpravyHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    int ZpravyHostTypEmailSablony() const override { return m_list.TypEmailSablonySezn(); }
    // Gives 0 when the application has set no hook for the SMS template type.
    int ZpravyHostTypSms() const override { return m_list.GetTypSms(); }

    // What the refresh asks of the list.
    TfFormUrSeznBase &RefreshHostList() override { return m_list; }
    const TZaznamClass *RefreshHostZaznamClass() const override { return m_list.GetZaznamClass(); }
    TAdoConnectionMX *RefreshHostConnection() override { return m_list.SeznConnection(); }
    QString RefreshHostPravePouzivaneSQLWhere() const override { return m_list.FPravePouzivaneSQLWhere; }
    // Here too the variant with a condition is called, so restoring the marks, the filter and the
    // current row is left to the caller.
    void RefreshHostOpenTable(const QString &where) override { m_list.OpenTable(where); }
    // Can be null for a list that keeps no id list, and the caller must test it before saving or
    // restoring marks.
    TIntegerList *RefreshHostIdListSel() override { return m_list.GetIdListSel(); }
    // When true, marking a record must leave the id list alone, just as if there were none.
    bool RefreshHostSkipIdListSel() const override { return m_list.SkipIdListSel(); }
    // Shows the notification of the current record again only if the notification window is open
    // at that moment; it does not open a closed one.
    void RefreshHostUpznIfShowing() override { m_list.RefreshUpznIfShowing(); }

private:
    // A reference, not ownership: the list must outlive this object, and the object cannot be
    // pointed at another list later.
    TfFormUrSezn &m_list;
};
