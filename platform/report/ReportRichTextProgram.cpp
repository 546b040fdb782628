#include "ReportRichTextProgram.h"

#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <vector>

ReportRichTextProgram ReportRichTextProgram::compile(const QString &rtf, ReportExprScope &scope)
{
    ReportRichTextProgram p;
    p.m_rtf = rtf;
    if (!rtf.contains(QLatin1Char('[')))
        return p;
    QTextDocument document;
    ReadRtf(rtf, document, {{}, false}); // its text only
    p.m_program = ReportTextProgram::compile(document.toPlainText(), scope);
    return p;
}

QString ReportRichTextProgram::expand(const std::function<QString(const ReportTextProgram::Segment &)> &valueOf) const
{
    if (isLiteral())
        return m_rtf;
    // Its pictures are written back as they were read, never decoded.
    QTextDocument document;
    ReadRtf(m_rtf, document, {{}, false});
    // Where each expression stands: a document position per plain-text character.
    struct Place {
        int at, length;
        QString value;
    };
    std::vector<Place> places;
    int at = 0;
    for (const ReportTextProgram::Segment &s : m_program.segments()) {
        if (!s.expr) {
            at += static_cast<int>(s.literal.size());
            continue;
        }
        const int length = static_cast<int>(s.source.size()) + 2;
        places.push_back({at, length, valueOf(s)});
        at += length;
    }
    // From the end, so the places before stay where they are.
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        QTextCursor bracket(&document);
        bracket.setPosition(it->at + 1);
        const QTextCharFormat format = bracket.charFormat();
        QTextCursor cursor(&document);
        cursor.setPosition(it->at);
        cursor.setPosition(it->at + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->value, format);
    }
    return WriteRtf(document);
}
