#pragma once
// The RTF tokenizer and state machine under the reader. It walks the text
// once, keeps the group stack of character, paragraph and destination state,
// and hands runs of text, paragraph ends and pictures to a sink with fonts,
// colours and lists already resolved. It never throws: damaged input yields
// what could be read and a description of the first problem.

#include <QColor>
#include <QList>
#include <QString>

struct RtfRun {
    QString family; // empty: the document's default font
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    enum Vertical { Normal, Super, Sub } vertical = Normal;
    enum Caps { NoCaps, AllCaps, SmallCaps } caps = NoCaps;
    QColor foreground; // invalid: automatic
    QColor background; // invalid: none
    QString href;      // target of a hyperlink field
};

enum class RtfListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct RtfList {
    RtfListKind kind = RtfListKind::None;
    int start = 1;
    QString prefix;
    QString suffix;
    int ls = 0; // list override number of a word-processor list; 0 for \pn numbering
    bool operator==(const RtfList &) const = default;
};

struct RtfTabStop {
    enum Kind { Left, Center, Right, Decimal } kind = Left;
    int position = 0; // twips
    bool operator==(const RtfTabStop &) const = default;
};

// Paragraph properties; lengths in twips.
struct RtfParagraph {
    enum Align { Left, Center, Right, Justify } align = Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0; // first line, relative to leftIndent
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl: >0 at least, <0 exactly, with lineMultiple a multiple of 240
    bool lineMultiple = false;
    QList<RtfTabStop> tabs;
    RtfList list;
};

struct RtfPicture {
    QByteArray data;
    QString format;       // "png", "jpeg", "emf", "wmf", "dib", "bmp" or empty
    int widthTwips = 0;   // shown size, 0 when unknown
    int heightTwips = 0;
    QString rawGroup;     // the picture's (or embedded object's) group as it stood in the text
};

class RtfSink {
public:
    virtual ~RtfSink() = default;
    virtual void text(const QString &text, const RtfRun &run) = 0;
    // The paragraph mark; `run` is the formatting of the mark itself.
    virtual void paragraphEnd(const RtfParagraph &para, const RtfRun &run) = 0;
    virtual void picture(const RtfPicture &picture, const RtfRun &run) = 0;
    // The end of the text; the paragraph properties in force at its end.
    virtual void documentEnd(const RtfParagraph &para, const RtfRun &run) = 0;
};

struct RtfParseInfo {
    QString damage;          // the first problem found; empty when well formed
    int defaultTabTwips = 720;
};

// Parses `text`, which begins with "{\rtf" (leading blanks allowed). With
// rawBytes, characters above U+007F are bytes of the declared code page (a
// file loaded as Latin-1); otherwise they are the characters themselves, as in
// a text column.
RtfParseInfo ParseRtf(const QString &text, bool rawBytes, RtfSink &sink);
