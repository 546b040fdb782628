#pragma once
// Colours as the stored settings hold them: TColor, a 32-bit value with red
// in the low byte, then green and blue (0x00BBGGRR). A top byte of 0xFF
// marks a system colour whose low byte is the system colour index; it is
// resolved to RGB through a hook (by default the Windows 7 standard scheme).
// TColorToQColor and QColorToTColor are the one bridge to Qt's colours.

#include <QColor>
#include <QString>
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;

constexpr TColor SystemColor(int Index) { return clSystemColor | Index; }
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1), clActiveCaption = SystemColor(2),
                 clInactiveCaption = SystemColor(3), clMenu = SystemColor(4), clWindow = SystemColor(5),
                 clWindowFrame = SystemColor(6), clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10), clInactiveBorder = SystemColor(11),
                 clAppWorkSpace = SystemColor(12), clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                 clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16), clGrayText = SystemColor(17),
                 clBtnText = SystemColor(18), clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                 clInfoBk = SystemColor(24), clHotLight = SystemColor(26), clGradientActiveCaption = SystemColor(27),
                 clGradientInactiveCaption = SystemColor(28), clMenuHighlight = SystemColor(29),
                 clMenuBar = SystemColor(30);

// System colours resolved to RGB (through the core's services when the visual
// layer answers, else from a fixed table); other values unchanged.
TColor ColorToRGB(TColor Color);
// The RGB value of a system colour index in the standard Windows 7 scheme.
TColor DefaultSysColor(int index);

// clNone and clDefault give an invalid QColor; an invalid QColor gives clNone.
// Alpha is not part of a TColor.
QColor TColorToQColor(TColor Color);
TColor QColorToTColor(const QColor &Color);

// A constant's name ("clGray", "clWindowText") or "$" and eight hex digits.
QString ColorToString(TColor Color);
// A constant's name (any case) or an integer text ("$00B3B3B3", "255");
// anything else raises EConvertError.
TColor StringToColor(const QString &Text);

// Each of red, green and blue moved by Percent * 2.55 (rounded half to even),
// up to 255 for a positive Percent, down to 0 for a negative one; the colour
// is resolved to RGB first and its top byte kept.
TColor LightenColor(TColor Color, float Percent);
