#pragma once
// Scripted key presses on a list's grid: each step a key with its modifiers
// and the marks and current row the list has after it.

#include "AdoMD.h"
#include "uFormUrSeznBase.h"

#include <QList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <span>

struct MarkKeyStep {
    const char *what;
    int key;
    Qt::KeyboardModifiers mods;
    QList<int> marks; // numbers of the marked rows
    int current;      // number of the current row
};

// Presses each step's key on the grid and checks the marked rows (as
// markedRows reads them from the table), the list's count of marks and the
// current row of its table.
inline void PressMarkKeys(QWidget *grid, const TfFormUrSeznBase &list, const std::function<QList<int>()> &markedRows,
                          std::span<const MarkKeyStep> steps)
{
    for (const MarkKeyStep &s : steps) {
        QTest::keyClick(grid, Qt::Key(s.key), s.mods);
        EXPECT_EQ(markedRows(), s.marks) << s.what;
        EXPECT_EQ(list.SelCount(), s.marks.size()) << s.what;
        EXPECT_EQ(list.AdoMd()->RecNo(), s.current) << s.what;
    }
}
