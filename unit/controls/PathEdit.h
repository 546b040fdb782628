#pragma once
// An edit that picks a folder or a file through its ellipsis button, in the
// file dialog run through the dialog service.

#include "DBEdit.h"

class PathEdit : public DBEdit {
public:
    PathEdit(QWidget *parent, bool directory);
    bool Directory() const { return m_directory; }

protected:
    void EditButtonClick(int index, bool up) override;

private:
    bool m_directory;
};
