#pragma once
// The number edit of a numbered document: a data-aware edit whose series
// button picks a number series and whose typed number, once written into
// the field, is analysed against the series by the edit form.

#include "DBEdit.h"

#include <functional>

class TDBEditCisRada : public DBEdit {
public:
    explicit TDBEditCisRada(QWidget *parent = nullptr);
    // After a value the user typed was written into the field.
    std::function<void()> OnUserUpdate;

protected:
    void UpdateData() override;
};
