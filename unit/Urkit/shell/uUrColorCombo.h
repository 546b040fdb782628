#pragma once
// A colour combo of the standard colours with a swatch each and the entry
// "Vlastní..." that picks any other colour.

#include "Colors.h"

#include <QComboBox>

class TUrColorCombo : public QComboBox {
public:
    explicit TUrColorCombo(QWidget *parent = nullptr);
    TColor Color() const;
    // A colour outside the list becomes its own entry.
    void SetColor(TColor color);

private:
    void picked(int index);
    int m_previous = 0;
};
