#pragma once
// A dialog service for tests: each dialog takes the next scripted answer and
// is recorded. A dialog without an answer left fails with an exception, so an
// unexpected question shows up in the test.

#include "DialogService.h"

#include <QList>
#include <deque>
#include <functional>

class QDialog;

struct ScriptedAnswer {
    enum class Kind { Button, Escape, Close, Action };
    Kind kind = Kind::Button;
    int button = 0;                        // Kind::Button: index of the caption in the request
    std::function<void(QDialog &)> action; // Kind::Action: anything on the shown dialog

    static ScriptedAnswer Press(int index) { return {Kind::Button, index, {}}; }
    static ScriptedAnswer Esc() { return {Kind::Escape, 0, {}}; }
    static ScriptedAnswer CloseBox() { return {Kind::Close, 0, {}}; }
    static ScriptedAnswer Do(std::function<void(QDialog &)> f) { return {Kind::Action, 0, std::move(f)}; }
};

class ScriptedDialogService : public DialogService {
public:
    void push(ScriptedAnswer answer) { m_answers.push_back(std::move(answer)); }
    int exec(QDialog &dialog, const DialogRequest &request) override;

    const QList<DialogRequest> &requests() const { return m_requests; }
    bool allAnswered() const { return m_answers.empty(); }

private:
    std::deque<ScriptedAnswer> m_answers;
    QList<DialogRequest> m_requests;
};

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogService &operator*() { return *m_service; }
    ScriptedDialogService *operator->() { return m_service; }

private:
    ScriptedDialogService *m_service;
    std::unique_ptr<DialogService> m_previous;
};
