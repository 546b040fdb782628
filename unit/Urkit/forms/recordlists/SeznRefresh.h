#pragma once
// A record list stays current: reloads that keep the current row, the marks
// and the rows of the in-memory filter, and single rows re-read, added or
// removed without a reload. It works on the list through ISeznRefreshHost.

#include "DataSet.h"
#include "SeznRefreshHost.h"
#include "uClassMX.h"

class QEvent;
class TfProgressBarMX;

class TSeznRefresh {
public:
    explicit TSeznRefresh(ISeznRefreshHost &host);

    // Posted to the list when a saved record does not match its condition.
    static bool IsMismatchEvent(const QEvent *e);

    // Closes the table, remembering the current row, the marks and the filtered rows.
    void CloseTable();
    // Loads again with the condition in use and restores what CloseTable remembered.
    void OpenTable();
    void RefreshTable();
    void RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                       bool afterInsertLocateRec);
    void DeleteRecordAdoMD(const IntegerArray &poleId);
    bool LocateZaznam(const QString &keyFields, const Variant &keyValues, TLocateOptions options);
    // A row was marked or unmarked: the kept ids follow.
    void SelMemoryRecord(bool value, Bookmark record);

private:
    void restoreAfterOpen();
    void afterRowsChanged();

    ISeznRefreshHost &FHost;
    TfFormUrSeznBase &FList;
    Variant Fid;
    IntegerArray FIDFiltrInternal;
};
