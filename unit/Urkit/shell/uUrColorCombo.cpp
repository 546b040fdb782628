/*
 * Offers sixteen fixed colours and a last entry that opens a colour dialog. Color() reads from
 * m_previous, the last real colour selected, so the dialog entry never counts as a value, even
 * while it is the current one.
 */
#include "uUrColorCombo.h"

#include "DialogService.h"
#include "SignalGuard.h"

#include <QColorDialog>
#include <QPixmap>

namespace {

const int kVlastni = -1; // the data of "Vlastní..."

QIcon swatch(TColor color)
{
    QPixmap p(16, 12);
    p.fill(TColorToQColor(color));
    return QIcon(p);
}

} // namespace

TUrColorCombo::TUrColorCombo(QWidget *parent) : QComboBox(parent)
{
    const std::pair<TColor, const char *> barvy[] = {
        {clBlack, "Černá"},     {clMaroon, "Kaštanová"},   {clGreen, "Zelená"},     {clOlive, "Olivová"},
        {clNavy, "Tmavě modrá"}, {clPurple, "Fialová"},    {clTeal, "Modrozelená"}, {clGray, "Šedá"},
        {clSilver, "Stříbrná"}, {clRed, "Červená"},        {clLime, "Světle zelená"}, {clYellow, "Žlutá"},
        {clBlue, "Modrá"},      {clFuchsia, "Purpurová"},  {clAqua, "Azurová"},     {clWhite, "Bílá"},
    };
    for (const auto &[color, name] : barvy) addItem(swatch(color), QString::fromUtf8(name), qint64(color));
    addItem(QStringLiteral("Vlastní..."), kVlastni);
    connect(this, &QComboBox::activated, this, Guarded([this](int index) { picked(index); }));
    connect(this, &QComboBox::currentIndexChanged, this, Guarded([this](int index) {
        if (itemData(index).toLongLong() != kVlastni) m_previous = index;
    }));
}

TColor TUrColorCombo::Color() const
{
    return TColor(itemData(m_previous).toLongLong());
}

void TUrColorCombo::SetColor(TColor color)
{
    // Colours are compared as RGB, so one given by another code still finds its entry.
    const TColor rgb = ColorToRGB(color);
    for (int i = 0; i < count(); ++i) {
        const qint64 data = itemData(i).toLongLong();
        if (data != kVlastni && ColorToRGB(TColor(data)) == rgb) {
            setCurrentIndex(i);
            return;
        }
    }
    // A new colour goes in just before the dialog entry, which must stay last. With 17 entries it
    // is inserted at 16, the count becomes 18, and count() - 2 selects it.
    insertItem(count() - 1, swatch(color), TColorToQColor(color).name(), qint64(color));
    setCurrentIndex(count() - 2);
}

// Handles only the dialog entry. Either outcome moves the selection off it: acceptance to the
// chosen colour, cancelling back to the previous one.
void TUrColorCombo::picked(int index)
{
    if (itemData(index).toLongLong() != kVlastni) return;
    QColorDialog dlg(TColorToQColor(Color()), this);
    dlg.setWindowTitle(QStringLiteral("Vlastní barva"));
    if (Dialogs().exec(dlg, DialogRequest{QStringLiteral("Color"), dlg.windowTitle(), QString(), {}, 0}) ==
        QDialog::Accepted)
        SetColor(QColorToTColor(dlg.selectedColor()));
    else
        setCurrentIndex(m_previous);
}
