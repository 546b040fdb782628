#pragma once
// A user who fills a modal dialog from the keyboard: for each text, the text
// is typed into the control that has the focus and Enter is pressed, as key
// events sent to that control (so the form's and the application's key
// filters see them).

#include <QString>
#include <QStringList>
#include <functional>

// Runs `run` (which shows a dialog through QDialog::exec) and answers it so.
// Returns the controls that had the focus, as "class objectName", then
// "closed" when the dialog ended after the last Enter, or "still open" when
// it did not (it is then rejected). `result` receives what `run` returned.
QStringList EnterThroughDialog(const QStringList &texts, const std::function<bool()> &run, bool &result);
