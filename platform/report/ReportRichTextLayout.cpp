#include "ReportRichTextLayout.h"

#include "ReportTextLayout.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

void ReportLayOutRichText(const QString &rtf, double width, QTextDocument &document, const RtfPictureReading &pictures)
{
    document.documentLayout()->setPaintDevice(ReportTextMetrics::referenceDevice());
    document.setDocumentMargin(0);
    ReadRtf(rtf, document, pictures);
    document.setTextWidth(width);
}

ReportRichTextLayout::ReportRichTextLayout(const QString &rtf, double width)
    : m_width(width), m_document(std::make_unique<QTextDocument>())
{
    // Measured and cut, never drawn: its pictures are not decoded (each
    // piece keeps them as they were written).
    ReportLayOutRichText(rtf, width, *m_document, {{}, false});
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

QString ReportRichTextLayout::piece(size_t from, size_t to) const
{
    QTextDocument &source = *m_document;
    const int at = m_starts.at(from);
    const QTextBlock block = source.findBlock(at);
    const bool midStart = at > block.position();
    int end = source.characterCount() - 1;
    bool midEnd = false;
    if (to < m_lines.size()) {
        end = m_starts[to];
        midEnd = end > source.findBlock(end).position();
        if (!midEnd)
            --end; // the paragraph mark above line `to` goes with the paragraph below
    }
    // Copied from the paragraph mark above the first paragraph, which carries
    // its format and list, to the end; what stands above `at` is removed again.
    const int copyFrom = block.position() > 0 ? block.position() - 1 : 0;
    QTextCursor selection(&source);
    selection.setPosition(copyFrom);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    QTextDocument document;
    document.setDefaultFont(source.defaultFont());
    document.setDefaultTextOption(source.defaultTextOption());
    QTextCursor cursor(&document);
    cursor.insertFragment(QTextDocumentFragment(selection));
    const QTextBlock first = copyFrom < block.position() ? document.firstBlock().next() : document.firstBlock();
    QTextBlockFormat format = first.blockFormat();
    const QTextCharFormat charFormat = first.charFormat();
    cursor.setPosition(0);
    cursor.setPosition(at - copyFrom, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first paragraph keeps its own format, not that of the paragraph the
    // removal merged it into.
    if (midStart) {
        // It goes on from above: no space before it and no indent of a
        // first line.
        format.setTopMargin(0);
        format.setTextIndent(0);
    }
    QTextCursor start(document.firstBlock());
    start.setBlockFormat(format);
    start.setBlockCharFormat(charFormat);
    // Nor a list mark: out of the list, indented as far as its text stood
    // (in its margin, which RTF keeps, rather than in an indent level).
    if (QTextList *list = document.firstBlock().textList(); list && midStart) {
        list->remove(document.firstBlock());
        QTextBlockFormat outside = document.firstBlock().blockFormat();
        outside.setLeftMargin(outside.leftMargin() + outside.indent() * document.indentWidth());
        outside.setIndent(0);
        start.setBlockFormat(outside);
    }
    if (midEnd) {
        // The paragraph goes on below: no space after it here.
        QTextBlockFormat last = document.lastBlock().blockFormat();
        last.setBottomMargin(0);
        QTextCursor(document.lastBlock()).setBlockFormat(last);
    }
    // Pictures are kept by the document they stand in.
    for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextImageFormat image = it.fragment().charFormat().toImageFormat(); image.isValid())
                document.addResource(QTextDocument::ImageResource, QUrl(image.name()),
                                     source.resource(QTextDocument::ImageResource, QUrl(image.name())));
    return WriteRtf(document);
}
