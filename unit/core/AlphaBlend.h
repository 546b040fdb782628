#pragma once
// Blending of 32-bit colours with four 8-bit channels; the top byte is the
// alpha (0 transparent, 255 opaque). Every channel, alpha included, is
// weighted the same way.

#include <cstdint>

using TColor32 = std::uint32_t;

// Each channel of X weighted by W and of Y by 255 - W; W = 0 gives Y, W = 255 gives X.
TColor32 MixColors(TColor32 X, TColor32 Y, int W);
void MixColorsInto(TColor32 X, TColor32 &Y, int W);
// F over B by F's alpha.
TColor32 AlphaOver(TColor32 F, TColor32 B);
void AlphaOverInto(TColor32 F, TColor32 &B);
// F over B by F's alpha scaled by M / 256.
TColor32 AlphaOverScaled(TColor32 F, TColor32 B, int M);
void AlphaOverScaledInto(TColor32 F, TColor32 &B, int M);
// Count source colours over the destination: alpha 0 leaves it, 255 copies, other values blend.
void AlphaOverLine(const TColor32 *Src, TColor32 *Dst, int Count);
void AlphaOverLineScaled(const TColor32 *Src, TColor32 *Dst, int Count, int M);
