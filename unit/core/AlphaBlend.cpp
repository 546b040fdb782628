/*
 * Blends end in MixColors: the over functions derive its weight from the source's top byte, and
 * the line functions repeat them pixel by pixel.
 */
#include "AlphaBlend.h"

TColor32 MixColors(TColor32 X, TColor32 Y, int W)
{
    // The ends return early because the shift divides by 256, not 255: at W = 255 a channel of 255
    // would come out as 254.
    if (W <= 0) return Y;
    if (W >= 255) return X;
    TColor32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const TColor32 x = (X >> shift) & 0xFF, y = (Y >> shift) & 0xFF;
        const TColor32 c = ((x * W + 128) >> 8) + ((y * static_cast<TColor32>(255 - W) + 128) >> 8);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

void MixColorsInto(TColor32 X, TColor32 &Y, int W)
{
    Y = MixColors(X, Y, W);
}

TColor32 AlphaOver(TColor32 F, TColor32 B)
{
    return MixColors(F, B, static_cast<int>(F >> 24));
}

void AlphaOverInto(TColor32 F, TColor32 &B)
{
    B = AlphaOver(F, B);
}

TColor32 AlphaOverScaled(TColor32 F, TColor32 B, int M)
{
    // An opaque F with M = 128 gets weight 32640 >> 8 = 127.
    return MixColors(F, B, (M * static_cast<int>(F >> 24)) >> 8);
}

void AlphaOverScaledInto(TColor32 F, TColor32 &B, int M)
{
    B = AlphaOverScaled(F, B, M);
}

void AlphaOverLine(const TColor32 *Src, TColor32 *Dst, int Count)
{
    for (int i = 0; i < Count; ++i) {
        const TColor32 alpha = Src[i] >> 24;
        if (alpha == 255) Dst[i] = Src[i];
        else if (alpha != 0) AlphaOverInto(Src[i], Dst[i]);
    }
}

void AlphaOverLineScaled(const TColor32 *Src, TColor32 *Dst, int Count, int M)
{
    // Opaque pixels are not simply copied here, as their weight still depends on M.
    for (int i = 0; i < Count; ++i) AlphaOverScaledInto(Src[i], Dst[i], M);
}
