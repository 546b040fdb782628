/*
 * Reads RTF in one pass and reports text runs, pictures and paragraph ends to a sink, closing with
 * one documentEnd call. run() hands braces to openGroup() and closeGroup(), backslashes to
 * controlSequence(), and other characters to pictureDigits() or character(). A stack of frames
 * holds the format and destination of the open groups: a group starts with a copy of its parent's
 * state, and endDestination() passes on what has to outlive it. Text waits first as undecoded
 * bytes, then as decoded characters, and both have to be flushed before the state they belong to
 * changes. Font, colour and list tables fill as they are read, so text resolves only against
 * entries that came before it.
 */
#include "RtfParser.h"

#include "RtfCodePage.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
// Deeper groups are counted but share their parent's state, so a hostile
// text cannot exhaust memory; rich edits nest a few levels at most.
constexpr int kMaxDepth = 200;
constexpr int kMaxTabs = 64;
constexpr int kMaxTwips = 31680; // 22 inches, the rich edit's limit
// Limits the font, colour, list and list override tables, each on its own.
constexpr int kMaxTableEntries = 4096;

// What the content of the current group is for; route() and handleWord() both switch on it. Inner
// groups copy it from their parent, so everything inside a skipped group is skipped too, and
// startDestination() does not leave Skip once it is set.
enum class Dest {
    Text, Skip, FontTable, ColorTable, Pn, PnTextBefore, PnTextAfter, FieldInst, Pict, Object, ObjectResult,
    ListTable, List, ListLevel, ListOverrideTable, ListOverride, Upr
};

// The order carries meaning: handleWord() takes every value up to and including `skipped` for a
// destination word. A new destination has to go before `skipped`, any other word after it, or it
// will be handled by the wrong half of the parser.
enum class W {
    // destinations
    fonttbl, colortbl, pn, pntxta, pntxtb, fldinst, pict, object, result, shppict, listtable, list, listlevel,
    listoverridetable, listoverride, upr, ud, skipped,
    // document
    ansi, mac, pc, pca, ansicpg, deff, deftab, uc, u, bin,
    // character
    plain, b, i, ul, ulnone, strike, striked, v, caps, scaps, f, fs, cf, cb, highlight, super_, sub, nosupersub,
    up, dn,
    // paragraph
    pard, ql, qc, qr, qj, li, ri, fi, sb, sa, sl, slmult, tx, tqr, tqc, tqdec, tb, ls,
    // breaks and special characters
    par, line, tab, cell, row, emdash, endash, emspace, enspace, qmspace, bullet, lquote, rquote, ldblquote,
    rdblquote, zwj, zwnj, ltrmark, rtlmark,
    // tables of fonts, colours, lists; numbering; pictures; objects
    fcharset, cpg, red, green, blue, pnlvlblt, pnlvlbody, pnlvlcont, pnlvl, pndec, pnucltr, pnlcltr, pnucrm,
    pnlcrm, pnstart, pngblip, jpegblip, emfblip, wmetafile, dibitmap, wbitmap, macpict, picw, pich, picwgoal,
    pichgoal, picscalex, picscaley, objw, objh, listid, levelnfc, levelstartat,
};

const std::unordered_map<std::string_view, W> &words()
{
    // Built on the first call and shared by later parses. The keys are views of string literals,
    // so they stay valid as long as the map.
    static const std::unordered_map<std::string_view, W> map = [] {
        // Words with the same effect share a value, so \nestcell acts as \cell and \rin as \ri. A
        // word that is not listed is ignored, or has its whole group skipped when it follows "\*"
        // at the start of the group.
        std::unordered_map<std::string_view, W> m = {
            {"fonttbl", W::fonttbl}, {"colortbl", W::colortbl}, {"pn", W::pn}, {"pntxta", W::pntxta},
            {"pntxtb", W::pntxtb}, {"fldinst", W::fldinst}, {"pict", W::pict}, {"object", W::object},
            {"result", W::result}, {"field", W::result}, {"fldrslt", W::result}, {"shppict", W::shppict}, {"listtable", W::listtable}, {"list", W::list},
            {"listlevel", W::listlevel}, {"listoverridetable", W::listoverridetable},
            {"listoverride", W::listoverride}, {"upr", W::upr}, {"ud", W::ud},
            {"ansi", W::ansi}, {"mac", W::mac}, {"pc", W::pc}, {"pca", W::pca}, {"ansicpg", W::ansicpg},
            {"deff", W::deff}, {"deftab", W::deftab}, {"uc", W::uc}, {"u", W::u}, {"bin", W::bin},
            {"plain", W::plain}, {"b", W::b}, {"i", W::i}, {"ulnone", W::ulnone}, {"strike", W::strike},
            {"striked", W::striked}, {"v", W::v}, {"caps", W::caps}, {"scaps", W::scaps}, {"f", W::f},
            {"fs", W::fs}, {"cf", W::cf}, {"cb", W::cb}, {"highlight", W::highlight}, {"chcbpat", W::cb},
            {"super", W::super_}, {"sub", W::sub}, {"nosupersub", W::nosupersub}, {"up", W::up}, {"dn", W::dn},
            {"pard", W::pard}, {"ql", W::ql}, {"qc", W::qc}, {"qr", W::qr}, {"qj", W::qj}, {"qd", W::qj},
            {"li", W::li}, {"lin", W::li}, {"ri", W::ri}, {"rin", W::ri}, {"fi", W::fi}, {"sb", W::sb},
            {"sa", W::sa}, {"sl", W::sl}, {"slmult", W::slmult}, {"tx", W::tx}, {"tqr", W::tqr}, {"tqc", W::tqc},
            {"tqdec", W::tqdec}, {"tb", W::tb}, {"ls", W::ls},
            {"par", W::par}, {"line", W::line}, {"tab", W::tab}, {"cell", W::cell}, {"nestcell", W::cell},
            {"row", W::row}, {"nestrow", W::row}, {"emdash", W::emdash}, {"endash", W::endash},
            {"emspace", W::emspace}, {"enspace", W::enspace}, {"qmspace", W::qmspace}, {"bullet", W::bullet},
            {"lquote", W::lquote}, {"rquote", W::rquote}, {"ldblquote", W::ldblquote},
            {"rdblquote", W::rdblquote}, {"zwj", W::zwj}, {"zwnj", W::zwnj}, {"ltrmark", W::ltrmark},
            {"rtlmark", W::rtlmark},
            {"fcharset", W::fcharset}, {"cpg", W::cpg}, {"red", W::red}, {"green", W::green}, {"blue", W::blue},
            {"pnlvlblt", W::pnlvlblt}, {"pnlvlbody", W::pnlvlbody}, {"pnlvlcont", W::pnlvlcont},
            {"pnlvl", W::pnlvl}, {"pndec", W::pndec}, {"pncard", W::pndec}, {"pnord", W::pndec},
            {"pnordt", W::pndec}, {"pnucltr", W::pnucltr}, {"pnlcltr", W::pnlcltr}, {"pnucrm", W::pnucrm},
            {"pnlcrm", W::pnlcrm}, {"pnstart", W::pnstart}, {"pngblip", W::pngblip}, {"jpegblip", W::jpegblip},
            {"emfblip", W::emfblip}, {"wmetafile", W::wmetafile}, {"dibitmap", W::dibitmap},
            {"wbitmap", W::wbitmap}, {"macpict", W::macpict}, {"picw", W::picw}, {"pich", W::pich},
            {"picwgoal", W::picwgoal}, {"pichgoal", W::pichgoal}, {"picscalex", W::picscalex},
            {"picscaley", W::picscaley}, {"objw", W::objw}, {"objh", W::objh}, {"listid", W::listid},
            {"levelnfc", W::levelnfc}, {"levelnfcn", W::levelnfc}, {"levelstartat", W::levelstartat},
        };
        // Every underline variant is an underline here.
        for (const char *ul : {"ul", "uld", "uldb", "ulw", "ulwave", "uldash", "uldashd", "uldashdd", "ulth",
                               "ulhwave", "ululdbwave", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulldash",
                               "ulthldash", "ulhair"})
            m.emplace(ul, W::ul);
        // Destinations whose content is not text of the document.
        for (const char *d : {"info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl",
                              "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "atntime",
                              "atnref", "atndate", "atnicn", "filetbl", "revtbl", "rsidtbl", "generator", "xmlnstbl",
                              "listtext", "pntext", "themedata", "colorschememapping", "latentstyles", "datastore",
                              "bkmkstart", "bkmkend", "xe", "tc", "txe", "rxe", "template", "comment", "title",
                              "subject", "author", "operator", "keywords", "doccomm", "pgdsctbl", "mmathPr",
                              "nonshppict", "do", "shp", "shpinst", "sp", "sn", "sv", "shptxt", "objdata", "objclass",
                              "objname", "objalias", "objsect", "objitem", "objtopic", "protusertbl", "userprops",
                              "docvar", "wgrffmtfilter", "fchars", "lchars", "pgptbl", "defchp", "defpap", "panose",
                              "falt", "fname", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn",
                              "oldcprops", "oldpprops", "oldtprops", "oldsprops", "picprop", "blipuid", "bliptag",
                              "leveltext", "levelnumbers", "listname", "liststylename", "listpicture", "private",
                              "buptim", "creatim", "printim", "revtim", "company", "category", "manager", "hlinkbase",
                              "nesttableprops", "factoidname", "pxe", "background", "fontemb", "fontfile"})
            m.emplace(d, W::skipped);
        return m;
    }();
    return map;
}

// Character format as the words read so far left it. Font and colours are kept as table numbers
// and looked up by resolve() when text goes to the sink. The initial values are also what \plain
// restores, the link aside; 24 half-points are 12 points.
struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int color = 0;
    // 0 means no background: resolve() passes over entry 0 here, while it does look up entry 0 for
    // the text colour.
    int highlight = 0;
    RtfRun::Vertical vertical = RtfRun::Normal;
    RtfRun::Caps caps = RtfRun::NoCaps;
    QString href;
};

// The part of a group that inner groups inherit by copy. Changes made inside a group vanish with
// its closing brace, unless endDestination() carries them to the parent.
struct State {
    Dest dest = Dest::Text;
    CharState ch;
    RtfParagraph para;
    int uc = 1;
};

struct FontEntry {
    QString name;
    // 0 when the font named no code page; codePage() then uses the document's.
    int codePage = 0;
};

// One open group: the state it started with and what its destination gathers.
struct Frame {
    State st;
    qsizetype start = 0; // offset of the group's opening brace
    bool owner = false;  // the destination began in this group, not in an enclosing one
    bool fresh = true;   // nothing read in the group yet: a destination may begin
    // Text gathered for the destination: a font name, the text around a list number or a field
    // instruction.
    QString buf;
    // -1 until an \f is read in this group; commitFont() throws away a name that has no number.
    int fontIndex = -1;
    int fontCodePage = 0;
    // -1 marks a component that was not given, which lets commitColor() tell an empty entry from
    // black.
    int red = -1, green = -1, blue = -1;
    QString pictFormat;
    QByteArray pictData; // the hexadecimal digits read so far, as bytes
    int pictNibble = -1; // and the digit of a byte begun, where one is
    QByteArray pictBin;
    int picw = 0, pich = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    int objw = 0, objh = 0;
    int listId = 0;
    RtfListKind levelKind = RtfListKind::Bullet;
    int levelStart = 1;
    // Set once the list's first level has been taken; later levels do not replace it.
    bool haveLevel = false;
    int lsNumber = 0;
    // The first picture found inside an object, held until the object's group closes and is sent
    // as one picture.
    RtfPicture objectPicture;
    bool hasObjectPicture = false;
};

int clampInt(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The character must have passed isHex(). Setting bit 0x20 turns capitals into small letters: 'B'
// (0x42) becomes 'b' (0x62), and 0x62 - 0x61 + 10 is 11.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= '9') return u - '0';
    return (u | 0x20) - 'a' + 10;
}

// The values of hexadecimal digits by their character; 0xff for others.
constexpr std::array<uint8_t, 128> kHexDigits = [] {
    std::array<uint8_t, 128> values{};
    values.fill(0xff);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = uint8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[size_t(c)] = values[size_t(c - 'a' + 'A')] = uint8_t(c - 'a' + 10);
    return values;
}();

uint8_t hexDigit(char16_t u)
{
    // The table covers ASCII only, so the range test has to come before the lookup.
    return u < 128 ? kHexDigits[u] : 0xff;
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Windows names a font's code-page variant by a suffix ("Arial CE"); the
// family underneath is the font to show.
QString fontFamily(QString name)
{
    static const char *const suffixes[] = {" CE", " Cyr", " Greek", " Tur", " Baltic"};
    for (const char *s : suffixes)
        if (name.endsWith(QLatin1String(s)) && name.size() > qsizetype(strlen(s))) {
            name.chop(qsizetype(strlen(s)));
            break;
        }
    return name;
}

// The target of a HYPERLINK field instruction; empty for other fields.
QString hyperlinkTarget(const QString &instruction)
{
    // Reads the instruction as blanks, two-character switches and tokens, quoted or bare, and
    // takes the first token as the target. HYPERLINK \l "Kap1" names a place in the document and
    // gives "#Kap1".
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
    QString target;
    bool local = false;
    // Starts after the nine letters of HYPERLINK.
    qsizetype i = 9;
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            local = local || s[i + 1] == QLatin1Char('l');
            i += 2;
            continue;
        }
        QString token;
        if (s[i] == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes the rest of the instruction, as mid() reads to
            // the end for a length of -1.
            token = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < s.size() && !s[end].isSpace()) ++end;
            token = s.mid(i, end - i);
            i = end;
        }
        if (target.isEmpty()) target = token;
    }
    return local && !target.isEmpty() ? QLatin1Char('#') + target : target;
}

// A lone surrogate would upset the text layout.
void fixSurrogates(QString &s)
{
    // A proper pair is stepped over as a whole; a half without its partner becomes U+FFFD, which
    // keeps the length of the text.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (s[i].isSurrogate()) s[i] = QChar(QChar::ReplacementCharacter);
    }
}

// The state of one parse: position, group stack, tables and pending text. It keeps references to
// the text and the sink, which both have to outlive it, and is meant for a single run().
class Parser {
public:
    Parser(const QString &text, bool rawBytes, RtfSink &sink) : m_t(text), m_raw(rawBytes), m_sink(sink) {}
    RtfParseInfo run();

private:
    // Needs an open group, so callers check m_frames or run only where one is open. The reference
    // does not survive a push or pop of the stack.
    Frame &top() { return m_frames.back(); }
    // Keeps the first damage found; later ones are dropped and reading goes on.
    void damage(const QString &what)
    {
        if (m_info.damage.isEmpty()) m_info.damage = what;
    }
    void openGroup();
    void closeGroup();
    void endDestination(Frame &f);
    void controlSequence();
    void character(QChar c);
    bool pictureDigits();
    static void pictureDigits(Frame &f, const QChar *digits, qsizetype count);
    void handleWord(W w, int param, bool hasParam, bool star, bool fresh);
    void startDestination(W w, bool star);
    void textWord(Frame &f, W w, int param, bool hasParam);
    // `spelledOut`: the character came as \'hh or \uN, so a control
    // character is text, not the layout of the RTF source.
    void route(QChar c, bool spelledOut = false);
    void flushBytes();
    void flushText();
    void flushAll()
    {
        flushBytes();
        flushText();
    }
    void paragraphEnd();
    void emitPicture(RtfPicture picture);
    RtfPicture finishPicture(const Frame &f) const;
    void commitFont(Frame &f);
    void commitColor(Frame &f);
    int codePage();
    RtfRun resolve(const CharState &ch) const;

    const QString &m_t;
    const bool m_raw;
    RtfSink &m_sink;
    // The next character to read. During closeGroup() it still stands on the closing brace, which
    // the extraction of raw groups relies on.
    qsizetype m_i = 0;
    std::vector<Frame> m_frames;
    // Open groups beyond kMaxDepth. They have no frame, so closeGroup() must count these down
    // before it pops one.
    int m_overflow = 0;
    int m_skip = 0; // fallback characters of \u still to skip
    // "\*" has been read and the word it marks is still to come.
    bool m_star = false;
    QByteArray m_bytes; // \'xx bytes waiting for decoding
    QString m_run;      // text waiting for the sink
    // Cells ended but not yet written as tabs. They are written when more content follows, so
    // a\cell b\cell\row gives "a", a tab and "b", without a tab at the end of the row.
    int m_cellTabs = 0;
    // Alignment for the next \tx only; it falls back to Left once that stop has been read.
    RtfTabStop::Kind m_tabKind = RtfTabStop::Left;
    std::map<int, FontEntry> m_fonts;
    QList<QColor> m_colors;
    // Set when the first colour table closes. Later tables then add nothing, so the numbers
    // already in use keep their colours.
    bool m_colorTableDone = false;
    int m_deff = 0;
    // Without \ansicpg, the ANSI code page of the systems the notes were written on.
    int m_docCodePage = 1250;
    // List id to the kind and start number of the list's first level.
    std::map<int, std::pair<RtfListKind, int>> m_listDefs;
    // \ls number to list id, the step between a paragraph and m_listDefs.
    std::map<int, int> m_overrides;
    // Index in m_frames of the open object's group, -1 when there is none. Only one object is
    // followed at a time.
    int m_objectFrame = -1;
    RtfParagraph m_openPara; // properties of the paragraph that holds the last text
    // Format in force when the outermost group ended, reported with the end of the document.
    CharState m_endChar;
    RtfByteDecoder m_decoder;
    RtfParseInfo m_info;
};

RtfParseInfo Parser::run()
{
    const qsizetype n = m_t.size();
    while (m_i < n && (m_t[m_i].isSpace() || m_t[m_i] == QChar(0xFEFF))) ++m_i;
    while (m_i < n) {
        const QChar c = m_t[m_i];
        switch (c.unicode()) {
        case '{':
            openGroup();
            ++m_i;
            break;
        case '}':
            closeGroup();
            // The outermost group has closed, or the brace had no group to close. Either way the
            // document ends here: what follows is not read, and is reported as damage unless it is
            // only blanks and NULs.
            if (m_frames.empty()) {
                for (qsizetype j = m_i + 1; j < n; ++j)
                    if (!m_t[j].isSpace() && m_t[j] != QChar(0)) {
                        damage(QStringLiteral("text after the end of the document at offset %1").arg(j));
                        break;
                    }
                m_i = n;
                m_sink.documentEnd(m_openPara, resolve(m_endChar));
                return m_info;
            }
            ++m_i;
            break;
        case '\\':
            controlSequence();
            break;
        case '\r':
        case '\n':
            ++m_i;
            break;
        default:
            if (pictureDigits())
                break;
            ++m_i;
            character(c);
        }
    }
    // Reached when the text runs out before the outermost group closes, or when it holds no group.
    // What was read so far still goes to the sink, and the outermost group's format stands for the
    // end of the document.
    flushAll();
    if (!m_frames.empty()) {
        damage(QStringLiteral("the text ends inside %1 open group(s)").arg(m_frames.size() + m_overflow));
        m_endChar = m_frames.front().st.ch;
    }
    m_sink.documentEnd(m_openPara, resolve(m_endChar));
    return m_info;
}

void Parser::openGroup()
{
    // Pending text belongs to the state outside the brace, so it has to go out before the stack
    // changes.
    flushAll();
    m_skip = 0;
    if (!m_frames.empty()) {
        // "\*" was followed by a group instead of a word. The outer group is skipped, and the new
        // one inherits that through the copy of the state below.
        if (m_star && top().fresh) top().st.dest = Dest::Skip;
        top().fresh = false;
    }
    m_star = false;
    if (int(m_frames.size()) >= kMaxDepth) {
        ++m_overflow;
        damage(QStringLiteral("groups nested deeper than %1 levels").arg(kMaxDepth));
        return;
    }
    Frame f;
    // Only the state is inherited. The gathered data starts empty and `owner` false, which is how
    // endDestination() tells a group inside a destination from the one that began it.
    if (!m_frames.empty()) f.st = top().st;
    f.start = m_i;
    m_frames.push_back(std::move(f));
}

void Parser::closeGroup()
{
    // Must run while the closing group is still on the stack, because flushing uses the format and
    // code page of the top frame.
    flushAll();
    m_skip = 0;
    m_star = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_frames.empty()) return;
    Frame f = std::move(m_frames.back());
    m_frames.pop_back();
    if (m_frames.empty()) m_endChar = f.st.ch;
    else top().fresh = false;
    // The frame is off the stack by now, so pictures sent from here take the format of the
    // surrounding group.
    endDestination(f);
}

// Gets a frame already popped and hands its results to the parent or to the tables. For most
// destinations `f.owner` decides: the group that began the destination completes it, while a group
// inside it only adds to what its parent gathers.
void Parser::endDestination(Frame &f)
{
    Frame *parent = m_frames.empty() ? nullptr : &m_frames.back();
    switch (f.st.dest) {
    case Dest::FontTable:
        // Takes a last font name that had no semicolon. After a semicolon the buffer is empty, and
        // commitFont() leaves the stored name alone.
        commitFont(f);
        break;
    case Dest::ColorTable:
        // A group nested in the colour table does not end it; only leaving the destination does.
        if (!parent || parent->st.dest != Dest::ColorTable) m_colorTableDone = true;
        break;
    case Dest::Pn:
        // The numbering described inside {\pn ...} belongs to the paragraph around the group, so
        // it is copied out before the frame is lost.
        if (parent) parent->st.para.list = f.st.para.list;
        break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        if (!parent) break;
        if (!f.owner) parent->buf += f.buf;
        else if (f.st.dest == Dest::PnTextBefore) parent->st.para.list.prefix = f.buf.left(16);
        else parent->st.para.list.suffix = f.buf.left(16);
        break;
    case Dest::FieldInst:
        // Instructions split over inner groups are joined first. The complete target is then set
        // on the group that holds the instruction, normally \field; the \fldrslt group opened next
        // copies it, so the link text carries the address and the link ends with the field.
        if (parent && parent->st.dest == Dest::FieldInst) parent->buf += f.buf;
        else if (parent) parent->st.ch.href = hyperlinkTarget(f.buf);
        break;
    case Dest::Pict: {
        if (!f.owner) {
            // A group inside the picture: its data belongs to the picture.
            if (parent) {
                // The digits are replayed through the parent rather than its bytes appended,
                // because a byte may be split by the brace. With "a" waiting in the parent and
                // "bcd" in the inner group, the parent gets the bytes ab and cd.
                const QString digits = QString::fromLatin1(f.pictData.toHex())
                                     + (f.pictNibble >= 0 ? QString::number(f.pictNibble, 16) : QString());
                pictureDigits(*parent, digits.constData(), digits.size());
                parent->pictBin += f.pictBin;
            }
            break;
        }
        RtfPicture picture = finishPicture(f);
        // Inside an object the picture is not sent by itself. The object keeps the first one and
        // sends it when its own group closes.
        if (m_objectFrame >= 0 && m_objectFrame < int(m_frames.size())) {
            Frame &object = m_frames[size_t(m_objectFrame)];
            if (!object.hasObjectPicture) {
                object.objectPicture = std::move(picture);
                object.hasObjectPicture = true;
            }
        } else if (parent && parent->st.dest == Dest::Text) {
            emitPicture(std::move(picture));
        }
        break;
    }
    case Dest::Object:
        // With the frame popped, the stack's size equals the index the frame had, so this holds
        // only for the group that set m_objectFrame.
        if (f.owner && parent && int(m_frames.size()) == m_objectFrame) {
            m_objectFrame = -1;
            RtfPicture picture = f.hasObjectPicture ? f.objectPicture : RtfPicture{};
            // The raw text is the whole object from its opening to its closing brace, replacing
            // the raw group of the inner picture; writing back only the picture would lose the
            // object's data.
            picture.rawGroup = m_t.mid(f.start, m_i - f.start + 1);
            // Without a picture, or with one that gives no size, the object's own \objw and \objh
            // are used.
            if (!f.hasObjectPicture || picture.widthTwips <= 0 || picture.heightTwips <= 0) {
                picture.widthTwips = f.objw;
                picture.heightTwips = f.objh;
            }
            if (parent->st.dest == Dest::Text) emitPicture(std::move(picture));
        }
        break;
    case Dest::ListLevel:
        // Only the first level describes the list; deeper ones are passed over.
        if (f.owner && parent && !parent->haveLevel) {
            parent->levelKind = f.levelKind;
            parent->levelStart = f.levelStart;
            parent->haveLevel = true;
        }
        break;
    case Dest::List:
        if (f.owner && int(m_listDefs.size()) < kMaxTableEntries) m_listDefs[f.listId] = {f.levelKind, f.levelStart};
        break;
    case Dest::ListOverride:
        if (f.owner && int(m_overrides.size()) < kMaxTableEntries) m_overrides[f.lsNumber] = f.listId;
        break;
    default:
        break;
    }
}

void Parser::controlSequence()
{
    const qsizetype n = m_t.size();
    ++m_i; // the backslash
    if (m_i >= n) {
        damage(QStringLiteral("a backslash at the end of the text"));
        return;
    }
    const QChar c = m_t[m_i];
    if (isLetter(c)) {
        // A longer name is read to its end but cut to 32 letters. No entry of words() is that
        // long, so it counts as unknown.
        char name[33];
        int len = 0;
        while (m_i < n && isLetter(m_t[m_i])) {
            if (len < 32) name[len++] = char(m_t[m_i].unicode());
            ++m_i;
        }
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the text as
        // a hyphen.
        if (m_i + 1 < n && m_t[m_i] == QLatin1Char('-') && isDigit(m_t[m_i + 1])) {
            negative = true;
            ++m_i;
        }
        bool hasParam = false;
        long long value = 0;
        while (m_i < n && isDigit(m_t[m_i])) {
            hasParam = true;
            // Digits stop adding up once the value reaches ten thousand million, so a long row of
            // them cannot overflow. The clamp below then brings the value into the range of int.
            if (value < 10'000'000'000LL) value = value * 10 + (m_t[m_i].unicode() - '0');
            ++m_i;
        }
        // One space after a word is its delimiter and not text; a second one is.
        if (m_i < n && m_t[m_i] == QLatin1Char(' ')) ++m_i;
        if (negative) value = -value;
        const int param = int(std::clamp<long long>(value, INT_MIN, INT_MAX));

        const auto &map = words();
        const auto it = map.find(std::string_view(name, size_t(len)));
        if (it != map.end() && it->second == W::bin) {
            // Binary data is skipped whatever the state, or a picture's bytes.
            const qsizetype want = std::max(0, param);
            const qsizetype take = std::min(want, n - m_i);
            if (take < want) damage(QStringLiteral("binary data runs past the end of the text"));
            if (!m_frames.empty() && top().st.dest == Dest::Pict && m_skip == 0)
                top().pictBin += m_t.mid(m_i, take).toLatin1();
            // The data is jumped over by its count, since braces and backslashes inside it must
            // not be read as RTF.
            m_i += take;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // \u adds to the text without changing its format; flushing there
        // would split the halves of a surrogate pair.
        if (it != map.end() && it->second == W::u) flushBytes();
        else flushAll();
        const bool star = m_star;
        m_star = false;
        // Words before the first group have no state to act on.
        if (m_frames.empty()) return;
        // Only the first word of a group (after "\*") may begin a destination.
        const bool fresh = top().fresh;
        top().fresh = false;
        // An unknown word is ignored and the group's text kept. With "\*" at the start of the
        // group, it marks a destination that readers may leave out, so the whole group is skipped.
        if (it == map.end()) {
            if (star && fresh) top().st.dest = Dest::Skip;
            return;
        }
        handleWord(it->second, param, hasParam, star, fresh);
        return;
    }

    ++m_i;
    if (c == QLatin1Char('\'')) {
        if (m_i + 1 < n && isHex(m_t[m_i]) && isHex(m_t[m_i + 1])) {
            const int byte = hexValue(m_t[m_i]) * 16 + hexValue(m_t[m_i + 1]);
            m_i += 2;
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            // Bytes are collected rather than decoded one by one, because in code pages such as
            // 932 two of them can make one character.
            m_bytes += char(byte);
            if (!m_frames.empty()) top().fresh = false;
        } else {
            damage(QStringLiteral("\\' without two hexadecimal digits at offset %1").arg(m_i - 2));
            // A single digit after \' is passed over with it, so it does not turn up as text.
            if (m_i < n && isHex(m_t[m_i])) ++m_i;
            if (m_skip > 0) --m_skip;
        }
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    flushBytes();
    if (m_frames.empty()) return;
    // "\*" leaves the group fresh, because the word after it may still begin a destination.
    if (c != QLatin1Char('*')) top().fresh = false;
    switch (c.unicode()) {
    case '\\':
    case '{':
    case '}':
        // With "\*" pending, character() sees that no destination word followed and skips the
        // group.
        if (m_star) character(c);
        else route(c);
        break;
    case '*':
        m_star = true;
        break;
    // \~, \- and \_ stand for the no-break space, the optional hyphen and the no-break hyphen.
    case '~':
        route(QChar(0x00A0));
        break;
    case '-':
        route(QChar(0x00AD));
        break;
    case '_':
        route(QChar(0x2011));
        break;
    // A backslash before a line end means \par. Of a CR and LF pair only the CR is taken here;
    // run() passes over the LF.
    case '\r':
    case '\n':
        if (top().st.dest == Dest::Text) paragraphEnd();
        break;
    default:
        break;
    }
}

// A run of a picture's hexadecimal digits, with the blanks and line ends
// between them, taken at once as character() would take them one by one: a
// photo's data is millions of them.
bool Parser::pictureDigits()
{
    // Leaves to character() the cases where a digit is not simply data: a pending fallback, a
    // pending "\*" or another destination. When it returns false, nothing has been read.
    if (m_skip > 0 || m_star || m_frames.empty() || top().st.dest != Dest::Pict || !isHex(m_t[m_i]))
        return false;
    // Bytes given as \'hh stand before this run in the source, so they have to be routed before
    // its digits are added.
    flushBytes();
    Frame &f = top();
    f.fresh = false;
    const qsizetype n = m_t.size();
    const QChar *text = m_t.constData();
    qsizetype end = m_i;
    for (; end < n; ++end) {
        const char16_t u = text[end].unicode();
        if (hexDigit(u) == 0xff && u != ' ' && u != '\t' && u != '\r' && u != '\n')
            break;
    }
    pictureDigits(f, text + m_i, end - m_i);
    m_i = end;
    return true;
}

// Adds hexadecimal digits (blanks among them are passed over) to the
// picture's bytes.
void Parser::pictureDigits(Frame &f, const QChar *digits, qsizetype count)
{
    const qsizetype at = f.pictData.size();
    // Makes room for the most bytes these digits can give, counting one digit left waiting by an
    // earlier call: three digits and a waiting one make (3 + 1) / 2 = 2 bytes. The truncate at the
    // end removes the room that blanks or an odd digit left unused.
    f.pictData.resize(at + (count + 1) / 2);
    char *out = f.pictData.data() + at;
    int nibble = f.pictNibble;
    for (qsizetype i = 0; i < count; ++i) {
        const uint8_t v = hexDigit(digits[i].unicode());
        if (v == 0xff)
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            *out++ = char(nibble << 4 | v);
            nibble = -1;
        }
    }
    // An unpaired digit waits in the frame for the next call, so a byte may be split between two
    // runs.
    f.pictNibble = nibble;
    f.pictData.truncate(out - f.pictData.constData());
}

void Parser::character(QChar c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_frames.empty()) return;
    if (m_star) {
        // "\*" that is not followed by a destination word: ignore the group.
        m_star = false;
        if (top().fresh) {
            flushAll();
            top().st.dest = Dest::Skip;
            return;
        }
    }
    top().fresh = false;
    // In raw text these characters are bytes in the font's code page, so they join the \'hh bytes
    // for decoding. Otherwise they are already Unicode and go straight on.
    if (m_raw && c.unicode() > 0x7F && c.unicode() <= 0xFF) {
        m_bytes += char(c.unicode());
        return;
    }
    // Bytes still waiting come earlier in the text than this character.
    flushBytes();
    route(c);
}

// Gives one decoded character to the destination of the current group; destinations without a use
// for text drop it.
void Parser::route(QChar c, bool spelledOut)
{
    if (m_frames.empty()) return;
    Frame &f = top();
    f.fresh = false;
    switch (f.st.dest) {
    case Dest::Text: {
        if (f.st.ch.hidden) return;
        const char16_t u = c.unicode();
        // Line ends are \par and \line; other control characters, U+0000
        // among them, are kept only where they were spelled out (a raw one
        // in the source is not text).
        if (u < 0x20 && u != '\t' && !(spelledOut && u != '\r' && u != '\n')) return;
        // Characters with a structural meaning in the document model.
        if (u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1 || u == 0x2029 || u == 0xFEFF) return;
        // Content follows the ended cells, so their tabs are now due, ahead of the character.
        for (; m_cellTabs > 0; --m_cellTabs) m_run += QLatin1Char('\t');
        m_run += c;
        break;
    }
    case Dest::FontTable:
        if (c == QLatin1Char(';')) commitFont(f);
        else if (c.unicode() >= 0x20 && f.buf.size() < 256) f.buf += c;
        break;
    case Dest::ColorTable:
        if (c == QLatin1Char(';')) commitColor(f);
        break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
    case Dest::FieldInst:
        // Caps what a group without an end can gather; characters beyond it are dropped.
        if (f.buf.size() < 4096) f.buf += c;
        break;
    case Dest::Pict:
        if (isHex(c)) pictureDigits(f, &c, 1);
        break;
    default:
        break;
    }
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty()) return;
    // Decodes with the code page of the font in force now, so this has to run before a word or
    // brace changes the font. The bytes go in one piece because the decoder starts afresh at each
    // call.
    const QString text = m_decoder.decode(m_bytes, codePage());
    m_bytes.clear();
    for (QChar c : text) route(c, true);
}

void Parser::flushText()
{
    if (m_run.isEmpty() || m_frames.empty()) return;
    fixSurrogates(m_run);
    // Remembered for the end of the document, where the group that held the last text may already
    // be closed.
    m_openPara = top().st.para;
    m_sink.text(m_run, resolve(top().st.ch));
    m_run.clear();
}

void Parser::paragraphEnd()
{
    // The text goes out before the paragraph's properties, which are taken as they stand at \par:
    // an alignment set in mid-paragraph applies to the whole of it.
    flushAll();
    m_cellTabs = 0;
    m_sink.paragraphEnd(top().st.para, resolve(top().st.ch));
    m_openPara = top().st.para;
}

void Parser::emitPicture(RtfPicture picture)
{
    if (m_frames.empty()) return;
    // Tabs and text that precede the picture must reach the sink first. flushText() does nothing
    // without text, so m_openPara is set here as well.
    for (; m_cellTabs > 0; --m_cellTabs) m_run += QLatin1Char('\t');
    flushText();
    m_openPara = top().st.para;
    m_sink.picture(picture, resolve(top().st.ch));
}

RtfPicture Parser::finishPicture(const Frame &f) const
{
    RtfPicture p;
    p.format = f.pictFormat;
    // Bytes read through \bin take precedence; hexadecimal digits are used only when there are
    // none.
    if (!f.pictBin.isEmpty())
        p.data = f.pictBin;
    else if (f.pictNibble < 0)
        // Without the room its growth left, where that is much.
        p.data = f.pictData.size() + f.pictData.size() / 4 < f.pictData.capacity()
                   ? QByteArray(f.pictData.constData(), f.pictData.size())
                   : f.pictData;
    else // an odd count of digits, paired as Qt pairs them: the first alone
        p.data = QByteArray::fromHex(f.pictData.toHex() + QByteArray::number(f.pictNibble, 16));
    // m_i stands on the closing brace, hence the + 1 that includes it.
    p.rawGroup = m_t.mid(f.start, m_i - f.start + 1);
    // Goal sizes are twips; without them bitmaps give pixels and metafiles
    // hundredths of a millimetre.
    const bool bitmap = f.pictFormat == QLatin1String("png") || f.pictFormat == QLatin1String("jpeg") ||
                        f.pictFormat == QLatin1String("dib") || f.pictFormat == QLatin1String("bmp");
    // An inch is 1440 twips, 96 pixels or 2540 hundredths of a millimetre. A bitmap 100 pixels
    // wide gives 1500 twips, and 750 with \picscalex50; a metafile 2540 wide gives 1440.
    auto twips = [&](int goal, int natural) -> long long {
        if (goal > 0) return goal;
        return bitmap ? natural * 15LL : natural * 1440LL / 2540;
    };
    // Worked out in 64 bits: a width of 1 << 20 pixels times 15 and a scale of 1000 does not fit
    // an int. The clamp comes after the division.
    p.widthTwips = int(std::clamp<long long>(twips(f.goalW, f.picw) * std::max(1, f.scaleX) / 100, 0, kMaxTwips));
    p.heightTwips = int(std::clamp<long long>(twips(f.goalH, f.pich) * std::max(1, f.scaleY) / 100, 0, kMaxTwips));
    return p;
}

void Parser::commitFont(Frame &f)
{
    if (f.fontIndex < 0) {
        f.buf.clear();
        return;
    }
    const QString name = f.buf.trimmed();
    f.buf.clear();
    // A full table takes no new numbers, but an entry it already holds can still be completed.
    if (int(m_fonts.size()) >= kMaxTableEntries && !m_fonts.count(f.fontIndex)) return;
    FontEntry &entry = m_fonts[f.fontIndex];
    // An empty name or a code page of 0 leaves the stored value as it is, so committing the same
    // font twice does no harm.
    if (!name.isEmpty()) entry.name = fontFamily(name);
    if (f.fontCodePage) entry.codePage = f.fontCodePage;
}

void Parser::commitColor(Frame &f)
{
    if (!m_colorTableDone && m_colors.size() < kMaxTableEntries) {
        // A semicolon without components makes an invalid QColor, the automatic colour. It still
        // takes a place, so in \colortbl;\red255\green0\blue0; red is number 1, as \cf1 expects.
        if (f.red < 0 && f.green < 0 && f.blue < 0) m_colors.append(QColor());
        else m_colors.append(QColor(std::max(f.red, 0), std::max(f.green, 0), std::max(f.blue, 0)));
    }
    f.red = f.green = f.blue = -1;
}

int Parser::codePage()
{
    if (m_frames.empty()) return m_docCodePage;
    const Frame &f = top();
    // A font's name is written in the font's own character set, which is not in m_fonts until the
    // entry is committed.
    if (f.st.dest == Dest::FontTable) return f.fontCodePage ? f.fontCodePage : m_docCodePage;
    const auto it = m_fonts.find(f.st.ch.font >= 0 ? f.st.ch.font : m_deff);
    if (it != m_fonts.end() && it->second.codePage) return it->second.codePage;
    return m_docCodePage;
}

RtfRun Parser::resolve(const CharState &ch) const
{
    RtfRun r;
    const auto it = m_fonts.find(ch.font >= 0 ? ch.font : m_deff);
    // A number missing from the table leaves the run's family unset; colours out of range are
    // treated likewise.
    if (it != m_fonts.end()) r.family = it->second.name;
    r.pointSize = ch.halfPoints / 2.0;
    r.bold = ch.bold;
    r.italic = ch.italic;
    r.underline = ch.underline;
    r.strike = ch.strike;
    r.vertical = ch.vertical;
    r.caps = ch.caps;
    if (ch.color >= 0 && ch.color < m_colors.size()) r.foreground = m_colors[ch.color];
    if (ch.highlight > 0 && ch.highlight < m_colors.size()) r.background = m_colors[ch.highlight];
    r.href = ch.href;
    return r;
}

void Parser::handleWord(W w, int param, bool hasParam, bool star, bool fresh)
{
    Frame &f = top();
    if (w <= W::skipped) {
        // A destination begins its group; further into a group the word means nothing.
        if (fresh) startDestination(w, star);
        return;
    }
    // An ordinary word after "\*" does not begin a destination; at the start of a group it causes
    // the group to be skipped.
    if (star) {
        if (fresh) f.st.dest = Dest::Skip;
        return;
    }
    switch (f.st.dest) {
    case Dest::Text:
        textWord(f, w, param, hasParam);
        return;
    case Dest::FontTable:
        if (w == W::f) {
            // \f begins the next entry. A name still waiting without its semicolon is stored under
            // the old number before that number is replaced.
            if (!f.buf.trimmed().isEmpty()) commitFont(f);
            f.fontIndex = param;
            f.fontCodePage = 0;
        } else if (w == W::fcharset) {
            // A character set without a code page gives 0 and leaves an earlier \cpg in force.
            if (const int cp = RtfCharsetCodePage(param)) f.fontCodePage = cp;
        } else if (w == W::cpg && param > 0) {
            f.fontCodePage = param;
        } else if (w == W::u) {
            textWord(f, w, param, hasParam);
        }
        return;
    case Dest::ColorTable:
        if (w == W::red) f.red = clampInt(param, 0, 255);
        else if (w == W::green) f.green = clampInt(param, 0, 255);
        else if (w == W::blue) f.blue = clampInt(param, 0, 255);
        return;
    case Dest::Pn: {
        RtfList &l = f.st.para.list;
        switch (w) {
        case W::pnlvlblt: l.kind = RtfListKind::Bullet; break;
        case W::pnlvlbody:
        case W::pnlvl:
            // These words say only that the paragraph is numbered. A number format already chosen
            // stays, so \pnucrm\pnlvlbody and \pnlvlbody\pnucrm both give Roman capitals.
            if (l.kind == RtfListKind::None || l.kind == RtfListKind::Bullet) l.kind = RtfListKind::Decimal;
            break;
        case W::pnlvlcont: l.kind = RtfListKind::None; break;
        case W::pndec: l.kind = RtfListKind::Decimal; break;
        case W::pnucltr: l.kind = RtfListKind::UpperAlpha; break;
        case W::pnlcltr: l.kind = RtfListKind::LowerAlpha; break;
        case W::pnucrm: l.kind = RtfListKind::UpperRoman; break;
        case W::pnlcrm: l.kind = RtfListKind::LowerRoman; break;
        case W::pnstart: l.start = clampInt(param, 0, 32767); break;
        default: break;
        }
        return;
    }
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
    case Dest::FieldInst:
        if (w == W::u) textWord(f, w, param, hasParam);
        return;
    case Dest::Pict:
        switch (w) {
        case W::pngblip: f.pictFormat = QStringLiteral("png"); break;
        case W::jpegblip: f.pictFormat = QStringLiteral("jpeg"); break;
        case W::emfblip: f.pictFormat = QStringLiteral("emf"); break;
        case W::wmetafile: f.pictFormat = QStringLiteral("wmf"); break;
        case W::dibitmap: f.pictFormat = QStringLiteral("dib"); break;
        case W::wbitmap: f.pictFormat = QStringLiteral("bmp"); break;
        case W::macpict: f.pictFormat = QStringLiteral("pict"); break;
        case W::picw: f.picw = clampInt(param, 0, 1 << 20); break;
        case W::pich: f.pich = clampInt(param, 0, 1 << 20); break;
        case W::picwgoal: f.goalW = clampInt(param, 0, kMaxTwips); break;
        case W::pichgoal: f.goalH = clampInt(param, 0, kMaxTwips); break;
        case W::picscalex: f.scaleX = clampInt(param, 1, 1000); break;
        case W::picscaley: f.scaleY = clampInt(param, 1, 1000); break;
        default: break;
        }
        return;
    case Dest::Object:
        if (w == W::objw) f.objw = clampInt(param, 0, kMaxTwips);
        else if (w == W::objh) f.objh = clampInt(param, 0, kMaxTwips);
        return;
    case Dest::List:
        if (w == W::listid) f.listId = param;
        return;
    case Dest::ListLevel:
        if (w == W::levelnfc) {
            switch (param) {
            case 0: f.levelKind = RtfListKind::Decimal; break;
            case 1: f.levelKind = RtfListKind::UpperRoman; break;
            case 2: f.levelKind = RtfListKind::LowerRoman; break;
            case 3: f.levelKind = RtfListKind::UpperAlpha; break;
            case 4: f.levelKind = RtfListKind::LowerAlpha; break;
            case 255: f.levelKind = RtfListKind::None; break;
            // 23 is the bullet; number formats without a kind of their own are shown as decimal
            // numbers.
            default: f.levelKind = param == 23 ? RtfListKind::Bullet : RtfListKind::Decimal; break;
            }
        } else if (w == W::levelstartat) {
            f.levelStart = clampInt(param, 0, 32767);
        }
        return;
    case Dest::ListOverride:
        if (w == W::listid) f.listId = param;
        else if (w == W::ls) f.lsNumber = param;
        return;
    default:
        return;
    }
}

void Parser::startDestination(W w, bool star)
{
    Frame &f = top();
    const Dest cur = f.st.dest;
    if (cur == Dest::Skip) return;
    // Marks the group as owner only when the destination changes. A group that repeats its
    // parent's destination stays a part of it, and its content is joined to the parent's when it
    // closes.
    auto set = [&](Dest d) {
        f.owner = f.owner || d != f.st.dest;
        f.st.dest = d;
    };
    switch (w) {
    case W::fonttbl: set(Dest::FontTable); break;
    case W::colortbl: set(Dest::ColorTable); break;
    case W::pn:
        if (cur == Dest::Text) {
            set(Dest::Pn);
            // The description starts from an empty list, not from the numbering inherited with the
            // paragraph.
            f.st.para.list = RtfList{};
        } else {
            set(Dest::Skip);
        }
        break;
    case W::pntxta: set(cur == Dest::Pn ? Dest::PnTextAfter : Dest::Skip); f.buf.clear(); break;
    case W::pntxtb: set(cur == Dest::Pn ? Dest::PnTextBefore : Dest::Skip); f.buf.clear(); break;
    case W::fldinst: set(cur == Dest::Text || cur == Dest::FieldInst ? Dest::FieldInst : Dest::Skip); break;
    case W::pict:
        set(cur == Dest::Text || cur == Dest::Object || cur == Dest::ObjectResult ? Dest::Pict : Dest::Skip);
        break;
    case W::object:
        // An object inside another is skipped, since there is only one m_objectFrame; the outer
        // object's raw text contains it anyway.
        if (cur == Dest::Text && m_objectFrame < 0) {
            set(Dest::Object);
            m_objectFrame = int(m_frames.size()) - 1;
        } else {
            set(Dest::Skip);
        }
        break;
    case W::result:
        // \field and \fldrslt keep the text destination; an object's result holds its picture.
        if (cur == Dest::Object) set(Dest::ObjectResult);
        else if (cur != Dest::Text) set(Dest::Skip);
        break;
    case W::shppict:
        // \shppict stays text so that the picture inside it is sent. Its counterpart \nonshppict
        // is among the skipped words, otherwise the picture would appear twice.
        if (cur != Dest::Text) set(Dest::Skip);
        break;
    case W::listtable: set(Dest::ListTable); break;
    case W::list: set(cur == Dest::ListTable ? Dest::List : Dest::Skip); break;
    case W::listlevel: set(cur == Dest::List ? Dest::ListLevel : Dest::Skip); break;
    case W::listoverridetable: set(Dest::ListOverrideTable); break;
    case W::listoverride: set(cur == Dest::ListOverrideTable ? Dest::ListOverride : Dest::Skip); break;
    case W::upr: set(Dest::Upr); break;
    case W::ud:
        // The Unicode half of \upr replaces its ANSI half.
        if (m_frames.size() >= 2 && m_frames[m_frames.size() - 2].st.dest == Dest::Upr) set(Dest::Text);
        else if (star) set(Dest::Skip);
        break;
    default:
        set(Dest::Skip);
        break;
    }
}

void Parser::textWord(Frame &f, W w, int param, bool hasParam)
{
    CharState &ch = f.st.ch;
    RtfParagraph &p = f.st.para;
    // For switches, \b and \b1 turn the format on and \b0 turns it off.
    const bool on = !hasParam || param != 0;
    auto twips = [&](int lo) { return clampInt(param, lo, kMaxTwips); };
    switch (w) {
    case W::ansi: break; // the code page stays as \ansicpg or the default gives it
    case W::mac: m_docCodePage = 10000; break;
    case W::pc: m_docCodePage = 437; break;
    case W::pca: m_docCodePage = 850; break;
    case W::ansicpg:
        if (param > 0) m_docCodePage = param;
        break;
    case W::deff: m_deff = param; break;
    case W::deftab:
        if (param > 0) m_info.defaultTabTwips = twips(1);
        break;
    case W::uc: f.st.uc = clampInt(param, 0, 100); break;
    case W::u: {
        const char16_t u = param < -32768 || param > 65535 ? char16_t(QChar::ReplacementCharacter)
                                                            : char16_t(param < 0 ? param + 65536 : param);
        route(QChar(u), true);
        // Set after the character is routed, so that only what follows it is skipped.
        m_skip = f.st.uc;
        break;
    }
    case W::plain: {
        // The link comes from the field around the text, not from character formatting, so \plain
        // must not end it.
        const QString href = ch.href;
        ch = CharState{};
        ch.href = href;
        break;
    }
    case W::b: ch.bold = on; break;
    case W::i: ch.italic = on; break;
    case W::ul: ch.underline = on; break;
    case W::ulnone: ch.underline = false; break;
    case W::strike:
    case W::striked: ch.strike = on; break;
    case W::v: ch.hidden = on; break;
    case W::caps: ch.caps = on ? RtfRun::AllCaps : RtfRun::NoCaps; break;
    case W::scaps: ch.caps = on ? RtfRun::SmallCaps : RtfRun::NoCaps; break;
    case W::f: ch.font = param < 0 ? -1 : param; break;
    case W::fs:
        if (param > 0) ch.halfPoints = clampInt(param, 2, 3276);
        break;
    case W::cf: ch.color = param; break;
    case W::cb:
    case W::highlight: ch.highlight = param; break;
    case W::super_: ch.vertical = RtfRun::Super; break;
    case W::sub: ch.vertical = RtfRun::Sub; break;
    case W::nosupersub: ch.vertical = RtfRun::Normal; break;
    case W::up: ch.vertical = on ? RtfRun::Super : RtfRun::Normal; break;
    case W::dn: ch.vertical = on ? RtfRun::Sub : RtfRun::Normal; break;
    // Also clears the list and the tab stops, and a tab alignment still waiting for its \tx.
    case W::pard:
        p = RtfParagraph{};
        m_tabKind = RtfTabStop::Left;
        break;
    case W::ql: p.align = RtfParagraph::Left; break;
    case W::qc: p.align = RtfParagraph::Center; break;
    case W::qr: p.align = RtfParagraph::Right; break;
    case W::qj: p.align = RtfParagraph::Justify; break;
    case W::li: p.leftIndent = twips(-kMaxTwips); break;
    case W::ri: p.rightIndent = twips(-kMaxTwips); break;
    case W::fi: p.firstIndent = twips(-kMaxTwips); break;
    case W::sb: p.spaceBefore = twips(0); break;
    case W::sa: p.spaceAfter = twips(0); break;
    // The sign is kept, since in RTF a negative \sl means an exact line height.
    case W::sl: p.lineSpacing = twips(-kMaxTwips); break;
    case W::slmult: p.lineMultiple = on; break;
    case W::tqr: m_tabKind = RtfTabStop::Right; break;
    case W::tqc: m_tabKind = RtfTabStop::Center; break;
    case W::tqdec: m_tabKind = RtfTabStop::Decimal; break;
    case W::tb: m_tabKind = RtfTabStop::Left; break;
    case W::tx:
        // The alignment word comes first: \tqr\tx1440 is a right tab at one inch. Stops beyond
        // kMaxTabs are dropped, but the alignment is still reset.
        if (p.tabs.size() < kMaxTabs) p.tabs.append({m_tabKind, twips(0)});
        m_tabKind = RtfTabStop::Left;
        break;
    case W::ls: {
        if (param <= 0) break;
        RtfList l;
        l.ls = param;
        // A bullet unless the number leads through m_overrides to a known list, so the list tables
        // have to come before the text.
        l.kind = RtfListKind::Bullet;
        const auto o = m_overrides.find(param);
        if (o != m_overrides.end()) {
            const auto d = m_listDefs.find(o->second);
            if (d != m_listDefs.end()) {
                l.kind = d->second.first;
                l.start = d->second.second;
            }
        }
        // The level's own text is among the skipped destinations, so numbered lists get a full
        // stop after the number.
        if (l.kind != RtfListKind::Bullet && l.kind != RtfListKind::None) l.suffix = QStringLiteral(".");
        p.list = l;
        break;
    }
    case W::par: paragraphEnd(); break;
    // Breaks the line within the paragraph, so the paragraph's properties go on.
    case W::line: route(QChar(QChar::LineSeparator)); break;
    case W::tab: route(QLatin1Char('\t')); break;
    case W::cell:
        // Written as a tab only when content follows in the row; the limit bounds rows of empty
        // cells.
        if (m_cellTabs < 64) ++m_cellTabs;
        break;
    case W::row:
        // The last cell needs no tab after it; the whole row becomes one paragraph.
        m_cellTabs = 0;
        paragraphEnd();
        break;
    case W::emdash: route(QChar(0x2014)); break;
    case W::endash: route(QChar(0x2013)); break;
    case W::emspace: route(QChar(0x2003)); break;
    case W::enspace: route(QChar(0x2002)); break;
    case W::qmspace: route(QChar(0x2005)); break;
    case W::bullet: route(QChar(0x2022)); break;
    case W::lquote: route(QChar(0x2018)); break;
    case W::rquote: route(QChar(0x2019)); break;
    case W::ldblquote: route(QChar(0x201C)); break;
    case W::rdblquote: route(QChar(0x201D)); break;
    case W::zwj: route(QChar(0x200D)); break;
    case W::zwnj: route(QChar(0x200C)); break;
    case W::ltrmark: route(QChar(0x200E)); break;
    case W::rtlmark: route(QChar(0x200F)); break;
    default: break;
    }
}
} // namespace

// The sink is called while the parse runs, and nothing keeps the text or the sink after the
// return.
RtfParseInfo ParseRtf(const QString &text, bool rawBytes, RtfSink &sink)
{
    Parser parser(text, rawBytes, sink);
    return parser.run();
}
