#include "ReportRichTextLayout.h"

#include "ReportTextLayout.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

void ReportLayOutRichText(const QString &rtf, double width, QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(ReportTextMetrics::referenceDevice());
    document.setDocumentMargin(0);
    ReadRtf(rtf, document);
    document.setTextWidth(width);
}

ReportRichTextLayout::ReportRichTextLayout(const QString &rtf, double width)
    : m_rtf(rtf), m_width(width), m_document(std::make_unique<QTextDocument>())
{
    ReportLayOutRichText(rtf, width, *m_document);
    // The layout is made when asked for: all of it at once, then read block by block.
    m_document->documentLayout()->documentSize();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines || !block.isVisible())
            continue;
        const double top = lines->position().y();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            m_lines.push_back({top + line.y(), top + line.y() + line.height()});
            m_starts.push_back(block.position() + line.textStart());
        }
    }
}

ReportRichTextLayout::~ReportRichTextLayout() = default;

double ReportRichTextLayout::height() const
{
    return m_document->size().height();
}

namespace {

// Where a fresh copy of the text, laid out in `document`, is cut: the
// position, its paragraph and whether the cut falls inside that paragraph.
struct RichTextCut {
    int at;
    QTextBlock block;
    bool midParagraph;
};

RichTextCut layOutRichTextCut(const QString &rtf, double width, int at, QTextDocument &document)
{
    ReportLayOutRichText(rtf, width, document);
    const QTextBlock block = document.findBlock(at);
    return {at, block, at > block.position()};
}

} // namespace

QString ReportRichTextLayout::head(size_t line) const
{
    QTextDocument document;
    const auto [at, block, midParagraph] = layOutRichTextCut(m_rtf, m_width, m_starts.at(line), document);
    QTextCursor cursor(&document);
    cursor.setPosition(midParagraph ? at : at - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (midParagraph) {
        // The paragraph goes on below: no space after it here.
        QTextBlockFormat format = document.lastBlock().blockFormat();
        format.setBottomMargin(0);
        QTextCursor(document.lastBlock()).setBlockFormat(format);
    }
    return WriteRtf(document);
}

QString ReportRichTextLayout::rest(size_t line) const
{
    QTextDocument document;
    const auto [at, block, midParagraph] = layOutRichTextCut(m_rtf, m_width, m_starts.at(line), document);
    QTextBlockFormat format = block.blockFormat();
    const QTextCharFormat charFormat = block.charFormat();
    QTextCursor cursor(&document);
    cursor.setPosition(0);
    cursor.setPosition(at, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first paragraph keeps its own format, not that of the paragraph the
    // removal merged it into.
    QTextCursor first(document.firstBlock());
    if (midParagraph) {
        // It goes on from above: no space before it and no indent of a
        // first line.
        format.setTopMargin(0);
        format.setTextIndent(0);
    }
    first.setBlockFormat(format);
    first.setBlockCharFormat(charFormat);
    // Nor a list mark: out of the list, indented as far as its text stood.
    if (QTextList *list = document.firstBlock().textList(); list && midParagraph)
        list->remove(document.firstBlock());
    return WriteRtf(document);
}
