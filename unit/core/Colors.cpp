/*
 * Converts colours between TColor, QColor and text, and lightens or darkens them. Two fixed tables
 * serve this: one gives the RGB of system colours by index, the other pairs values with names and
 * is searched from its start in both text directions. Whatever needs real channels goes through
 * ColorToRGB first, which asks the core's hook and otherwise the scheme table. The text functions
 * skip that step, so a system colour keeps its identity when written and read back.
 */
#include "Colors.h"

#include "CoreServices.h"
#include "Exception.h"

#include <cfenv>
#include <cmath>

namespace {

struct Rgb {
    int r, g, b;
};

// Windows 7 standard scheme, by system colour index.
constexpr Rgb kSysColors[31] = {
    {200, 200, 200}, {0, 0, 0},       {153, 180, 209}, {191, 205, 219}, {240, 240, 240}, {255, 255, 255},
    {100, 100, 100}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {180, 180, 180}, {244, 247, 252},
    {171, 171, 171}, {51, 153, 255},  {255, 255, 255}, {240, 240, 240}, {160, 160, 160}, {109, 109, 109},
    {0, 0, 0},       {67, 78, 84},    {255, 255, 255}, {105, 105, 105}, {227, 227, 227}, {0, 0, 0},
    {255, 255, 225}, {0, 0, 0},       {0, 102, 204},   {185, 209, 234}, {215, 228, 242}, {51, 153, 255},
    {240, 240, 240},
};

struct NamedColor {
    TColor value;
    const char *name;
};

// Serves writing and reading alike: a colour without an entry is written as hex digits, and its
// name is not understood on reading.
const NamedColor kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"}, {clNavy, "clNavy"},
    {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"}, {clSilver, "clSilver"}, {clRed, "clRed"},
    {clLime, "clLime"}, {clYellow, "clYellow"}, {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
    {clWhite, "clWhite"}, {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
    {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

} // namespace

TColor DefaultSysColor(int index)
{
    // Index 30 is the last entry; an index outside the table gives black instead of reading past
    // it.
    if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return clBlack;
    const Rgb c = kSysColors[index];
    // Red goes to the low byte: index 13 holds {51, 153, 255} and gives 0xFF9933.
    return c.r | (c.g << 8) | (c.b << 16);
}

TColor ColorToRGB(TColor Color)
{
    // System colours have the top bit set and are therefore negative. Plain RGB values, and also
    // clNone and clDefault, are not negative and pass unchanged.
    if (Color >= 0) return Color;
    const int index = Color & 0xFF;
    if (const auto &sysColor = CoreServices().sysColor) return sysColor(index);
    return DefaultSysColor(index);
}

QColor TColorToQColor(TColor Color)
{
    // Both must be caught before the channels are taken apart: their low bytes would otherwise
    // give white for clNone and black for clDefault.
    if (Color == clNone || Color == clDefault) return {};
    const TColor rgb = ColorToRGB(Color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor &Color)
{
    if (!Color.isValid()) return clNone;
    const QColor c = Color.toRgb();
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QString ColorToString(TColor Color)
{
    for (const NamedColor &n : kNames)
        if (n.value == Color) return QString::fromLatin1(n.name);
    // The unsigned cast keeps a minus sign out of the text: system colour index 25, which has no
    // name here, becomes "$FF000019".
    return QLatin1Char('$') + QStringLiteral("%1").arg(static_cast<quint32>(Color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString &Text)
{
    for (const NamedColor &n : kNames)
        if (Text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.value;
    const QString t = Text.trimmed();
    const bool hex = t.startsWith('$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? t.mid(t.startsWith('$') ? 1 : 2) : t;
    // toLongLong would accept a sign after the prefix, so "$-5" is refused here; a decimal text
    // may carry one.
    bool ok = !digits.isEmpty() && (!hex || digits[0].isLetterOrNumber());
    const qint64 value = ok ? digits.toLongLong(&ok, hex ? 16 : 10) : 0;
    // The range joins signed and unsigned 32-bit values, so "-1" and "$FFFFFFFF" are both accepted
    // and give the same colour.
    if (!ok || value < INT32_MIN || value > static_cast<qint64>(UINT32_MAX))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return static_cast<TColor>(static_cast<quint32>(value));
}

TColor LightenColor(TColor Color, float Percent)
{
    const TColor rgb = ColorToRGB(Color);
    // Extended precision and round-half-even, as the stored settings were computed.
    const int delta = static_cast<int>(std::nearbyint(static_cast<long double>(Percent) * 2.55L));
    // For 20 percent delta is 51, so clGray's 128 becomes 179 in each channel, which is $00B3B3B3.
    // The clamp comes before the shift, otherwise an overflow would spill into the neighbouring
    // channel.
    auto channel = [&](int shift) {
        const int v = ((rgb >> shift) & 0xFF) + delta;
        return (v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    };
    return static_cast<TColor>((static_cast<quint32>(rgb) & 0xFF000000u) | channel(0) | channel(8) | channel(16));
}
