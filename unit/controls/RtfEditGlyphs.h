#pragma once
// The pictures of the RTF editor's tool bar, drawn rather than loaded, so the
// tool bar looks the same whatever icon theme the desktop has.

#include <QIcon>

enum class RtfEditGlyph { Print, Cut, Copy, Paste, Undo, Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Bullets };

QIcon RtfEditGlyphIcon(RtfEditGlyph glyph);
