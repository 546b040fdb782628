#include "ReportXmlFault.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

namespace {

// The first character of a document that XML does not allow (a control
// character, or bytes that are not UTF-8) and where it stands (line and
// column from 1, the column in UTF-16 units as the reader counts). Nothing
// for a document in another encoding (a byte order mark of UTF-16 or 32,
// or another encoding declared), which the reader decodes itself.
struct XmlBadCharacter {
    qint64 line = 1, column = 1;
    QString what;
    bool encoding = false; // bytes that are not UTF-8
};

QString codePointText(uint code)
{
    return QStringLiteral("neplatný znak U+%1").arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

std::optional<XmlBadCharacter> firstBadXmlCharacter(const QByteArray &xml)
{
    if (xml.startsWith("\xFE\xFF") || xml.startsWith("\xFF\xFE") || xml.startsWith(QByteArray("\0\0", 2)))
        return std::nullopt;
    qsizetype i = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (xml.mid(i).startsWith("<?xml")) {
        const QByteArray declaration = xml.mid(i, xml.indexOf("?>") - i).toLower();
        const qsizetype encoding = declaration.indexOf("encoding");
        if (encoding >= 0 && !declaration.mid(encoding).contains("utf-8") && !declaration.mid(encoding).contains("utf8"))
            return std::nullopt;
    }
    XmlBadCharacter at;
    const auto *bytes = reinterpret_cast<const unsigned char *>(xml.constData());
    const qsizetype n = xml.size();
    while (i < n) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                at.what = codePointText(c);
                return at;
            }
            ++i;
            if (c == '\n') {
                ++at.line;
                at.column = 1;
            } else {
                ++at.column;
            }
            continue;
        }
        // A UTF-8 sequence: its length from the lead byte, then its continuation bytes.
        const int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        bool valid = length > 0 && i + length <= n;
        uint code = length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        for (int k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past Unicode are no characters.
        valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
             && !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!valid) {
            at.what = QStringLiteral("neplatný znak (bajt 0x%1 nepatří do kódování UTF-8)")
                          .arg(QString::number(c, 16).toUpper());
            at.encoding = true;
            return at;
        }
        if (code == 0xFFFE || code == 0xFFFF) {
            at.what = codePointText(code);
            return at;
        }
        i += length;
        at.column += code > 0xFFFF ? 2 : 1;
    }
    return std::nullopt;
}

// The reader's own texts (as it gives them untranslated) that say more
// than that the document is not well-formed, and what they say in Czech
// (%1: what the English text names). A text it gives otherwise (a
// translation loaded) or not listed here leaves only that it is not
// well-formed; the place is given either way.
struct XmlFaultDetail {
    const char *pattern;
    const char *czech;
};

const XmlFaultDetail kXmlFaultDetails[] = {
    {R"(^Opening and ending tag mismatch\.)", "koncová značka neodpovídá otevřenému prvku"},
    {R"(^Expected '>'(?: or '/')?, but got)", "značka není uzavřena znakem >"},
    {R"(^Expected ''' or '"', but got)", "hodnota atributu není v uvozovkách"},
    {R"(^Attribute '(.*)' redefined\.)", "atribut \"%1\" je u prvku vícekrát"},
    {R"(^Entity '(.*)' not declared\.)", "neznámá entita &%1;"},
    {R"(^Extra content at end of document\.)", "za koncem kořenového prvku následuje další obsah"},
    {R"(^Start tag expected\.)", "chybí počáteční značka prvku"},
    {R"(^Encoding (.*) is unsupported)", "nepodporované kódování %1"},
    {R"(^Namespace prefix '(.*)' not declared)", "neznámá předpona jmenného prostoru \"%1\""},
    {R"(^Invalid XML character\.)", "neplatný znak"},
    {R"(^Encountered incorrectly encoded content\.)", "neplatný znak (text není v kódování UTF-8)"},
};

QString notWellFormedText(const QString &english)
{
    const QString base = QStringLiteral("XML není správně utvořené");
    for (const XmlFaultDetail &d : kXmlFaultDetails) {
        const QRegularExpression re(QString::fromLatin1(d.pattern));
        const QRegularExpressionMatch m = re.match(english);
        if (!m.hasMatch())
            continue;
        QString detail = QString::fromUtf8(d.czech);
        if (detail.contains(QLatin1String("%1")))
            detail = detail.arg(m.captured(1));
        return base + QStringLiteral(": ") + detail;
    }
    return base;
}

} // namespace

QString ReportXmlFaultText(const QXmlStreamReader &reader, const QByteArray &source)
{
    const auto at = [](qint64 line, qint64 column, const QString &what) {
        return QStringLiteral("řádek %1, sloupec %2: %3").arg(line).arg(column).arg(what);
    };
    // A character XML does not allow is named where it stands: the reader
    // stops at it, or (bytes that are not UTF-8) before it, where it
    // decoded them, so its own place is of no use.
    if (reader.error() == QXmlStreamReader::NotWellFormedError) {
        if (const auto bad = firstBadXmlCharacter(source);
            bad && (bad->encoding || bad->line < reader.lineNumber()
                    || (bad->line == reader.lineNumber() && bad->column <= reader.columnNumber() + 1)))
            return at(bad->line, bad->column, bad->what);
    }
    const qint64 line = reader.lineNumber(), column = reader.columnNumber() + 1;
    switch (reader.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return at(line, column,
                  source.trimmed().isEmpty() ? QStringLiteral("šablona je prázdná")
                                             : QStringLiteral("neočekávaný konec souboru (některý prvek není uzavřen)"));
    case QXmlStreamReader::NotWellFormedError: return at(line, column, notWellFormedText(reader.errorString()));
    default: return at(line, column, QStringLiteral("XML není správně utvořené"));
    }
}
