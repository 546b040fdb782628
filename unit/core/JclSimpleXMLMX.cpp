/*
 * Turns XML text into a tree of elements with properties, and the tree back into text.
 * LoadFromFile chooses the character coding from the first bytes, and LoadFromString lets a Parser
 * fill a fresh tree that replaces the old one after success. The parser reads the header first,
 * because the prolog decides how entities in later values are decoded. Saving runs the other way:
 * writeElem walks the tree recursively, and SaveToFile encodes the text according to the prolog.
 * Malformed input and names or values that cannot be written raise ESimpleXmlError.
 */
#include "JclSimpleXMLMX.h"

#include "StringFunctions.h"
#include "Win1250.h"
#include "WholeFileWriter.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

// Integers as the run time reads them (decimal, or hexadecimal after "$"), as
// documents written by hand or by other tools may hold them.
int toIntDef(const QString &text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

// Boolean text as the run-time reads it: an integer (non-zero is true) or "true"/"false".
bool toBoolDef(const QString &text, bool def)
{
    int v = 0;
    // The Add overloads for booleans write "-1" and "0", which are read back here.
    if (TryStrToInt(text, v)) return v != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return def;
}

// The text includes "&" and ";", so its length is also how far the decoders advance after a match.
struct NamedEntity {
    QLatin1String text;
    QChar ch;
};
const NamedEntity kEntities[] = {
    {QLatin1String("&amp;"), '&'},  {QLatin1String("&lt;"), '<'},    {QLatin1String("&gt;"), '>'},
    {QLatin1String("&apos;"), '\''}, {QLatin1String("&quot;"), '"'},
};

// Stored ANSI documents: numbers give the Windows-1250 character of their low
// byte, entity names match without regard to case.
QString decodeLegacy(const QString &s)
{
    // One pass from left to right, and what was decoded is not scanned again: "&amp;lt;" gives
    // "&lt;", not "<".
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out.append(s[i++]);
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '#') {
            qsizetype start = i + 2;
            const bool hex = start < s.size() && (s[start] == 'x' || s[start] == 'X');
            if (hex) ++start;
            const qsizetype semi = s.indexOf(';', start);
            // Without a closing ";" the digits stay empty, the number is invalid and the text is
            // kept as it stands.
            const QString digits = semi >= 0 ? s.mid(start, semi - start) : QString();
            // Digits of the number's own base only; no sign, blank or prefix.
            const bool valid = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
                return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            });
            const int number = valid ? digits.toInt(nullptr, hex ? 16 : 10) : 0; // 0 also on overflow
            if (number > 0) {
                // "&#232;" is the byte 0xE8, which Windows-1250 reads as "č".
                out.append(FromWin1250(QByteArray(1, static_cast<char>(number & 0xFF))));
                i = semi + 1;
                continue;
            }
            // A reference that cannot be resolved keeps its "&", and scanning goes on at the "#",
            // so no text is lost.
            out.append('&');
            ++i;
            continue;
        }
        bool matched = false;
        // mid on a view stops at the end of the text, so an "&" among the last characters is
        // compared with a shorter piece and does not match.
        for (const NamedEntity &e : kEntities)
            if (QStringView(s).mid(i, e.text.size()).compare(e.text, Qt::CaseInsensitive) == 0) {
                out.append(e.ch);
                i += e.text.size();
                matched = true;
                break;
            }
        // An unknown entity such as "&nbsp;" stays in the value literally.
        if (!matched) out.append(s[i++]);
    }
    return out;
}

// XML's own rules: the five entities as written, numeric references to Unicode.
QString decodeXml(const QString &s)
{
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out.append(s[i++]);
            continue;
        }
        const qsizetype semi = s.indexOf(';', i);
        // At least one character must stand between "#" and ";", so "&#;" is left as text.
        if (semi > i + 2 && s[i + 1] == '#') {
            const bool hex = s[i + 2] == 'x';
            // For "&#x159;" at index 0 the ";" is at 6: three characters from index 3 give "159",
            // which is U+0159, "ř".
            const QString digits = s.mid(i + (hex ? 3 : 2), semi - i - (hex ? 3 : 2));
            // toUInt would accept a leading blank or "+", so the first character is checked here.
            bool ok = !digits.isEmpty() && digits[0].isLetterOrNumber();
            const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            // Zero, the surrogate range and numbers above the last Unicode code point are no
            // characters; such a reference stays as text.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                // A code above 0xFFFF becomes a surrogate pair, so one reference may add two
                // QChars.
                out.append(QString::fromUcs4(&c, 1));
                i = semi + 1;
                continue;
            }
        }
        bool matched = false;
        for (const NamedEntity &e : kEntities)
            if (QStringView(s).mid(i, e.text.size()) == e.text) {
                out.append(e.ch);
                i += e.text.size();
                matched = true;
                break;
            }
        if (!matched) out.append(s[i++]);
    }
    return out;
}

// `owner` names the element or attribute for the error about a NUL.
QString escape(const QString &s, bool attribute, const QString &owner)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.isNull())
            throw ESimpleXmlError(QStringLiteral("Hodnota %1 %2 obsahuje znak NUL, který XML nedokáže uložit")
                                      .arg(attribute ? QStringLiteral("atributu") : QStringLiteral("prvku"), owner));
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            // Line breaks and tabs stay literal in text; in attributes they would
            // be read back as spaces by other readers.
            if (c.unicode() < 0x20 && (attribute || (c != '\n' && c != '\r' && c != '\t')))
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// Refuses the characters that would end a name or break the markup when the parser reads it back.
// An empty name is refused too, so an element needs its Name before it is saved.
void checkName(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>&\"'=/?!");
    bool ok = !name.isEmpty();
    for (QChar c : name)
        if (c.isSpace() || forbidden.contains(c)) ok = false;
    if (!ok) throw ESimpleXmlError(QStringLiteral("Neplatný název v XML: \"%1\"").arg(name));
}

void writeElem(const SimpleXmlElem &e, QString &out, int depth, bool indent)
{
    static const QLatin1String eol("\r\n");
    // Depth counts from 0 here and from 1 in the parser. With a limit of 3 this accepts 0 to 2 and
    // the parser 1 to 3, so a tree that can be written is not too deep to be read.
    if (depth >= SimpleXmlMaxDepth)
        throw ESimpleXmlError(QStringLiteral("XML elements nested deeper than %1 levels").arg(SimpleXmlMaxDepth));
    checkName(e.Name);
    if (indent) out += QString(depth * 2, ' ');
    out += '<' + e.Name;
    for (int i = 0; i < e.Properties().Count(); ++i) {
        const SimpleXmlProp &p = e.Properties().Item(i);
        checkName(p.Name);
        out += ' ' + p.Name + QLatin1String("=\"") + escape(p.Value, true, p.Name) + '"';
    }
    const int children = e.Items().Count();
    // An empty value and no value look the same in the document; both read back as empty.
    if (children == 0 && e.Value.isEmpty()) {
        out += QLatin1String("/>");
    } else if (children == 0) {
        out += '>' + escape(e.Value, false, e.Name) + QLatin1String("</") + e.Name + '>';
    } else {
        out += '>';
        // Text beside child elements is written without layout, so that
        // reading it back gives the same value.
        const bool childIndent = indent && e.Value.isEmpty();
        // The tree does not record where text stood among the children, so it goes in front of
        // them: "<a>x<b/>y</a>" has the value "xy" and is written as "<a>xy<b/></a>".
        out += escape(e.Value, false, e.Name);
        if (childIndent) out += eol;
        // Passing childIndent down keeps the whole subtree of an element with text free of layout,
        // since added line breaks would become part of that text.
        for (int i = 0; i < children; ++i) writeElem(e.Items().Item(i), out, depth + 1, childIndent);
        if (childIndent) out += QString(depth * 2, ' ');
        out += QLatin1String("</") + e.Name + '>';
    }
    if (indent) out += eol;
}

// The legacy rules apply to a document without a header or with the encoding "iso-8859-1", and
// XML's rules to the rest. The callback comes last and sees the decoded value, also when there was
// no "&" in it.
void decodeValue(const SimpleXmlProlog &prolog, const std::function<void(QString &)> &onDecode, QString &value)
{
    const bool legacy = !prolog.HasHeader || prolog.Encoding == QLatin1String("iso-8859-1");
    if (value.contains('&')) value = legacy ? decodeLegacy(value) : decodeXml(value);
    if (onDecode) onDecode(value);
}

// A recursive-descent reader over one string. The methods share the cursor pos: each starts where
// the one before stopped and leaves it behind what it has read, so their order of calls follows
// the grammar.
class Parser {
public:
    Parser(const QString &text, const SimpleXmlProlog &prolog, const std::function<void(QString &)> &onDecode)
        : s(text), m_prolog(prolog), m_onDecode(onDecode) {}

    // The prolog is the one the parser decodes by: the header is read first.
    void parse(SimpleXmlProlog &prolog, SimpleXmlElem &root)
    {
        if (pos < s.size() && s[pos] == QChar(0xFEFF)) ++pos;
        prolog.HasHeader = false;
        skipSpace();
        // The blank after "<?xml" is required, so that "<?xml-stylesheet" is not taken for the
        // header; skipMisc passes over it as a processing instruction.
        if (s.mid(pos, 5) == QLatin1String("<?xml") && pos + 5 < s.size() && isSpace(s[pos + 5])) parseHeader(prolog);
        skipMisc(true);
        if (pos >= s.size() || s[pos] != '<') fail(QStringLiteral("chybí kořenový prvek"));
        parseElement(root, 1);
        // A document type is not allowed any more at this point, so one behind the root ends in
        // the error below.
        skipMisc(false);
        if (pos < s.size()) fail(QStringLiteral("za kořenovým prvkem následuje další text"));
    }

private:
    // References, not copies: the text, the prolog and the callback must outlive the parser.
    // Through m_prolog the values are decoded by what parseHeader has just stored.
    const QString &s;
    const SimpleXmlProlog &m_prolog;
    const std::function<void(QString &)> &m_onDecode;
    qsizetype pos = 0;

    static bool isSpace(QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameEnd(QChar c) { return isSpace(c) || c == '=' || c == '/' || c == '>' || c == '<' || c == '?'; }

    [[noreturn]] void fail(const QString &what) const
    {
        // The line is the number of line breaks before the cursor plus one, so the cursor should
        // still be at the faulty place when this is called.
        const qsizetype at = std::min(pos, s.size());
        const qsizetype line = QStringView(s).left(at).count('\n') + 1;
        throw ESimpleXmlError(QStringLiteral("Neplatný dokument XML: %1 (řádek %2)").arg(what).arg(line));
    }

    void skipSpace()
    {
        while (pos < s.size() && isSpace(s[pos])) ++pos;
    }

    void skipPast(QLatin1String terminator, const QString &what)
    {
        const qsizetype end = s.indexOf(terminator, pos);
        // The cursor has not moved yet, so the error names the line where the unfinished part
        // begins.
        if (end < 0) fail(what);
        pos = end + terminator.size();
    }

    // Comments, processing instructions and (before the root) a document type.
    void skipMisc(bool allowDoctype)
    {
        for (;;) {
            skipSpace();
            if (s.mid(pos, 4) == QLatin1String("<!--")) skipPast(QLatin1String("-->"), QStringLiteral("neukončený komentář"));
            else if (s.mid(pos, 2) == QLatin1String("<?")) skipPast(QLatin1String("?>"), QStringLiteral("neukončená instrukce pro zpracování"));
            else if (allowDoctype && s.mid(pos, 9) == QLatin1String("<!DOCTYPE")) skipDoctype();
            else return;
        }
    }

    void skipDoctype()
    {
        // A ">" inside "[...]" ends an inner declaration, not the document type. In "<!DOCTYPE a
        // [<!ELEMENT a ANY>]>" the first ">" is met with bracket 1 and the last with 0. Entities
        // declared there are not collected, so references to them stay as text.
        int bracket = 0;
        for (; pos < s.size(); ++pos) {
            if (s[pos] == '[') ++bracket;
            else if (s[pos] == ']') --bracket;
            else if (s[pos] == '>' && bracket <= 0) {
                ++pos;
                return;
            }
        }
        fail(QStringLiteral("neukončená deklarace typu dokumentu"));
    }

    QString parseName()
    {
        const qsizetype start = pos;
        while (pos < s.size() && !isNameEnd(s[pos])) ++pos;
        if (pos == start) fail(QStringLiteral("chybí název"));
        return s.mid(start, pos - start);
    }

    // name="value" pairs up to "?>", "/>" or ">"; values raw.
    std::vector<std::pair<QString, QString>> parseAttributes()
    {
        std::vector<std::pair<QString, QString>> out;
        for (;;) {
            skipSpace();
            if (pos >= s.size()) fail(QStringLiteral("neukončená značka"));
            // The closing character is left for the caller to judge. The cursor is inside the text
            // on return, so the caller may look at s[pos] without a check.
            if (s[pos] == '>' || s[pos] == '/' || s[pos] == '?') return out;
            QString name = parseName();
            skipSpace();
            if (pos >= s.size() || s[pos] != '=') fail(QStringLiteral("za atributem %1 chybí \"=\"").arg(name));
            ++pos;
            skipSpace();
            if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\'')) fail(QStringLiteral("chybí hodnota v uvozovkách"));
            const QChar quote = s[pos++];
            // The value runs to the next quote of the same kind, so it may hold the other quote,
            // ">" or line breaks.
            const qsizetype end = s.indexOf(quote, pos);
            if (end < 0) fail(QStringLiteral("neukončená hodnota atributu"));
            out.emplace_back(std::move(name), s.mid(pos, end - pos));
            pos = end + 1;
        }
    }

    void parseHeader(SimpleXmlProlog &prolog)
    {
        pos += 5;
        prolog.HasHeader = true;
        // Defaults for what the header leaves out; names other than these three are ignored. With
        // no encoding given, Encoding stays empty and values follow XML's rules.
        prolog.Version = QStringLiteral("1.0");
        prolog.Encoding.clear();
        prolog.Standalone = false;
        for (const auto &[name, value] : parseAttributes()) {
            if (name == QLatin1String("version")) prolog.Version = value;
            else if (name == QLatin1String("encoding")) prolog.Encoding = value;
            else if (name == QLatin1String("standalone")) prolog.Standalone = value == QLatin1String("yes");
        }
        // parseAttributes also stops at ">" or "/", so the real end of the header is checked here.
        if (s.mid(pos, 2) != QLatin1String("?>")) fail(QStringLiteral("chybí \"?>\""));
        pos += 2;
    }

    QString decoded(QString value) const
    {
        decodeValue(m_prolog, m_onDecode, value);
        return value;
    }

    // Entered with the cursor on "<" and left with it behind the element's end. The Name given by
    // the caller is replaced, which is why children are added with an empty one.
    void parseElement(SimpleXmlElem &e, int depth)
    {
        // Settings documents are shallow; a deep one is damaged or crafted and
        // must not exhaust the stack.
        if (depth > SimpleXmlMaxDepth)
            fail(QStringLiteral("prvky jsou vnořené hlouběji než do %1 úrovní").arg(SimpleXmlMaxDepth));
        ++pos; // '<'
        e.Name = parseName();
        for (auto &[name, value] : parseAttributes()) e.Properties().Add(name, decoded(value));
        // "?" ends the attributes of a header but has no place in an element.
        if (s[pos] == '?') fail(QStringLiteral("neočekávaný znak \"?\""));
        if (s[pos] == '/') {
            if (pos + 1 >= s.size() || s[pos + 1] != '>') fail(QStringLiteral("chybí \"/>\""));
            pos += 2;
            return;
        }
        ++pos; // '>'
        // Pieces of text are gathered until the end tag, because only then is it known whether the
        // element has children and its blank pieces are layout.
        QStringList texts;
        for (;;) {
            if (pos >= s.size()) fail(QStringLiteral("prvek %1 není ukončen").arg(e.Name));
            if (s[pos] != '<') {
                const qsizetype end = s.indexOf('<', pos);
                if (end < 0) fail(QStringLiteral("prvek %1 není ukončen").arg(e.Name));
                texts << decoded(s.mid(pos, end - pos));
                pos = end;
            } else if (s.mid(pos, 2) == QLatin1String("</")) {
                pos += 2;
                const QString name = parseName();
                // Start and end tag must agree in case as well, although ItemNamed looks names up
                // without regard to it.
                if (name != e.Name) fail(QStringLiteral("</%1> ukončuje <%2>").arg(name, e.Name));
                skipSpace();
                if (pos >= s.size() || s[pos] != '>') fail(QStringLiteral("chybí \">\""));
                ++pos;
                break;
            } else if (s.mid(pos, 9) == QLatin1String("<![CDATA[")) {
                pos += 9;
                const qsizetype end = s.indexOf(QLatin1String("]]>"), pos);
                if (end < 0) fail(QStringLiteral("neukončená sekce CDATA"));
                // CDATA is literal: it goes neither through entity decoding nor through the
                // OnDecodeValue callback.
                texts << s.mid(pos, end - pos);
                pos = end + 3;
            } else if (s.mid(pos, 4) == QLatin1String("<!--")) {
                skipPast(QLatin1String("-->"), QStringLiteral("neukončený komentář"));
            } else if (s.mid(pos, 2) == QLatin1String("<?")) {
                skipPast(QLatin1String("?>"), QStringLiteral("neukončená instrukce pro zpracování"));
            } else {
                parseElement(e.Items().Add(QString()), depth + 1);
            }
        }
        // Layout between child elements is not part of the value.
        if (e.Items().Count() > 0)
            texts.removeIf([](const QString &t) { return t.trimmed().isEmpty(); });
        e.Value = texts.join(QString());
    }
};

// Both names lead to Windows-1250 on saving. LoadFromFile looks for the same two in the header, so
// a change here must be made there too, or a saved document is read back in another coding.
bool isAnsiEncoding(const QString &encoding)
{
    return encoding.compare(QLatin1String("iso-8859-1"), Qt::CaseInsensitive) == 0
           || encoding.compare(QLatin1String("windows-1250"), Qt::CaseInsensitive) == 0;
}

} // namespace

int SimpleXmlNamedValue::IntValue(int Default) const
{
    return toIntDef(Value, Default);
}

bool SimpleXmlNamedValue::BoolValue(bool Default) const
{
    return toBoolDef(Value, Default);
}

SimpleXmlProp &SimpleXmlProps::Add(const QString &Name, const QString &Value)
{
    // Appends without looking for the name: adding it twice gives two entries, of which ItemNamed
    // finds the first and Delete removes both.
    return m_items.emplace_back(Name, Value);
}

SimpleXmlProp &SimpleXmlProps::Add(const QString &Name, int Value)
{
    return Add(Name, QString::number(Value));
}

SimpleXmlProp &SimpleXmlProps::Add(const QString &Name, bool Value)
{
    // -1 is the stored form of true; BoolValue takes any non-zero integer as true.
    return Add(Name, Value ? QStringLiteral("-1") : QStringLiteral("0"));
}

SimpleXmlProp *SimpleXmlProps::ItemNamed(const QString &Name)
{
    for (SimpleXmlProp &p : m_items)
        if (p.Name.compare(Name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

void SimpleXmlProps::Delete(const QString &Name)
{
    std::erase_if(m_items, [&](const SimpleXmlProp &p) { return p.Name.compare(Name, Qt::CaseInsensitive) == 0; });
}

SimpleXmlElem &SimpleXmlElems::Add(const QString &Name, const QString &Value)
{
    // Elements are held by pointer, so one stays at its address while siblings are added.
    // parseElement relies on this when it fills an element by reference.
    auto &e = m_items.emplace_back(std::make_unique<SimpleXmlElem>(Name, m_owner));
    e->Value = Value;
    return *e;
}

SimpleXmlElem &SimpleXmlElems::Add(const QString &Name, int Value)
{
    return Add(Name, QString::number(Value));
}

SimpleXmlElem &SimpleXmlElems::Add(const QString &Name, bool Value)
{
    return Add(Name, Value ? QStringLiteral("-1") : QStringLiteral("0"));
}

SimpleXmlElem *SimpleXmlElems::ItemNamed(const QString &Name)
{
    for (auto &e : m_items)
        if (e->Name.compare(Name, Qt::CaseInsensitive) == 0) return e.get();
    return nullptr;
}

void SimpleXmlElems::Delete(int Index)
{
    // Index must lie between 0 and Count() - 1. The element goes with its whole subtree, and
    // references into it end here.
    m_items.erase(m_items.begin() + Index);
}

void SimpleXmlElems::Delete(const QString &Name)
{
    std::erase_if(m_items, [&](const auto &e) { return e->Name.compare(Name, Qt::CaseInsensitive) == 0; });
}

void SimpleXmlElem::Clear()
{
    // The Name stays; the value, properties and children go.
    Value.clear();
    m_props.Clear();
    m_items.Clear();
}

// An unnamed root exists from the start, so the document has a tree before anything is loaded.
TJclSimpleXMLMX::TJclSimpleXMLMX() : m_root(std::make_unique<SimpleXmlElem>()) {}

void TJclSimpleXMLMX::DecodeValue(QString &Value) const
{
    // Uses the prolog of the document loaded last, so the same text may decode differently after
    // another load.
    decodeValue(m_prolog, OnDecodeValue, Value);
}

void TJclSimpleXMLMX::LoadFromString(const QString &Value)
{
    // The tree and prolog are built aside and stored after parsing, so a document that fails
    // leaves the earlier one in place. A successful load destroys the old tree, and with it the
    // elements callers still refer to.
    auto root = std::make_unique<SimpleXmlElem>();
    SimpleXmlProlog prolog;
    prolog.HasHeader = false;
    // Blank text gives an empty document instead of an error. A lone byte order mark is compared
    // separately because trimmed does not remove it. The same prolog is passed twice, once to be
    // read by the decoder and once to be filled.
    if (!Value.trimmed().isEmpty() && Value != QString(QChar(0xFEFF))) Parser(Value, prolog, OnDecodeValue).parse(prolog, *root);
    m_prolog = prolog;
    m_root = std::move(root);
}

QString TJclSimpleXMLMX::SaveToString() const
{
    QString out;
    // A document loaded without a header is saved without one, so its values are decoded by the
    // legacy rules again next time.
    if (m_prolog.HasHeader) {
        out += QStringLiteral("<?xml version=\"%1\"").arg(m_prolog.Version);
        if (!m_prolog.Encoding.isEmpty()) out += QStringLiteral(" encoding=\"%1\"").arg(m_prolog.Encoding);
        if (m_prolog.Standalone) out += QLatin1String(" standalone=\"yes\"");
        out += QLatin1String("?>\r\n");
    }
    const SimpleXmlElem &root = *m_root;
    // An untouched root has no name, which writeElem would refuse, so an empty document ends after
    // its header. A root with content but no name does raise the error.
    if (root.Name.isEmpty() && root.Value.isEmpty() && root.Items().Count() == 0 && root.Properties().Count() == 0)
        return out;
    writeElem(root, out, 0, true);
    return out;
}

void TJclSimpleXMLMX::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(FileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text;
    // Byte order marks come first because they settle the coding, whatever the header claims;
    // their bytes are cut off before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    } else {
        // Just the header is searched, so an encoding name further down has no effect. Without
        // "?>" indexOf gives -1, the head is empty and the text is read as UTF-8.
        const QByteArray head = bytes.left(bytes.indexOf("?>") + 1).toLower();
        const bool ansi = head.startsWith("<?xml") && (head.contains("iso-8859-1") || head.contains("windows-1250"));
        text = ansi ? FromWin1250(bytes) : QString::fromUtf8(bytes);
    }
    LoadFromString(text);
}

void TJclSimpleXMLMX::SaveToFile(const QString &FileName) const
{
    // The text is built before the file is touched, so an invalid name or a NUL in a value leaves
    // the earlier file as it was.
    const QString text = SaveToString();
    QByteArray bytes;
    const QString &enc = m_prolog.Encoding;
    if (m_prolog.HasHeader && isAnsiEncoding(enc)) {
        bytes = ToWin1250(text);
    } else if (m_prolog.HasHeader && enc.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0) {
        // The mark lets LoadFromFile recognise UTF-8 before it looks at the header.
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
    } else {
        // Taken when there is no header or it names another encoding or none. The byte order mark
        // is needed, since nothing else in the document would state the coding reliably.
        bytes = QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text);
    }
    WriteFileWhole(FileName, bytes);
}

std::unique_ptr<TJclSimpleXMLMX> CreateSimpleXML()
{
    return std::make_unique<TJclSimpleXMLMX>();
}
