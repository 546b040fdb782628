#pragma once
// The messages a check produces (a record about to be saved, a batch, a
// report about to print), collected and shown together in one modal window
// before the caller goes on. Errors always stop the operation; warnings and
// information let the user choose when the caller allows a cancel.
//
// An administrator may turn the errors into warnings by holding Shift: the
// program must run with the "admin" switch and the logged-in user must hold
// the administrator right, which the rights module answers through the hook
// below; each such override is written to the log with the user and the texts.

#include "uFormMX.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataSource;
class MemTable;
class QPushButton;
class TDBGridMX;

enum TTypeVM : uint8_t { tvmNull, tvmInformation, tvmWarning, tvmError, tvmQuestion };

struct TValidateMsgRec {
    TTypeVM TypeVM = tvmNull;
    QString Msg;
};
void ClearValidateMsgRec(TValidateMsgRec &rec);
using TValidateMsgRecs = std::vector<TValidateMsgRec>;

// The buttons of the window and the result of Show, by the messages and AllowCancel.
struct TValidateMsgButtons {
    bool OkStorno = false;
    bool Zavrit = false;
};
TValidateMsgButtons ValidateMsgButtons(bool errors, bool allowCancel);
bool ValidateMsgResult(bool errors, bool windowResult);
// The height of every row: that of the longest message (18 pixels a line), at least 45.
int ValidateMsgRowHeight(int maxLines);
// 60 + rows × (row height + 20), + 8 with visual themes; at most 500 (not scaled).
int ValidateMsgWindowHeight(int rows, int rowHeight);

class TfValidateMsgForm : public TFormMX {
public:
    TfValidateMsgForm();
    ~TfValidateMsgForm() override;

    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnZavrit;
    TDBGridMX *DBGridEh1;
    MemTable &md1() { return *m_md1; }
    // Warnings and no errors: the focus goes to "Storno".
    bool JsouWarningy = false;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void focusButton();

    std::unique_ptr<MemTable> m_md1;
    std::unique_ptr<::DataSource> m_source;
};

class TValidateMsg {
public:
    TValidateMsg();
    virtual ~TValidateMsg();
    TValidateMsg(const TValidateMsg &) = delete;
    TValidateMsg &operator=(const TValidateMsg &) = delete;

    QString Caption;

    void Clear();
    // Appends a message unless one with exactly the same text is listed (whatever its kind).
    void AddValidateMsg(TTypeVM typeVM, const QString &msg);
    void AddValidateMsg(const TValidateMsgRecs &recs);
    // Messages of a kind; tvmNull counts all.
    int PocetChyb(TTypeVM typeVM) const;
    bool MaChyby() const { return PocetChyb(tvmError) > 0; }
    bool MaWarningy() const { return PocetChyb(tvmWarning) > 0; }
    const std::vector<TValidateMsgRec> &Messages() const { return FList; }

    // True without messages; otherwise the window: False with errors,
    // otherwise True only after "OK" (or Ctrl+Enter).
    virtual bool Show(bool allowCancel);
    // The window of the last Show, null before.
    TfValidateMsgForm *Window() const { return fValidateMsg.get(); }

protected:
    // Makes the window of the messages (a descendant's Show shows it its way).
    void buildWindow();

private:
    void adminOverride();

    std::vector<TValidateMsgRec> FList;
    std::unique_ptr<TfValidateMsgForm> fValidateMsg;
};
