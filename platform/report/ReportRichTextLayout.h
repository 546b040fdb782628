#pragma once
// Rich text laid out as every output draws it: the RTF read into a document
// on the 96-dpi reference device (one pixel per report unit), without a
// margin, as wide as its box. Preparation measures rich text and breaks it
// between its lines where a page ends with the same layout the outputs draw.

#include "RtfReader.h"

#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

// Reads the RTF into the document and lays it out `width` units wide; its
// pictures read as `pictures` says (RtfReader.h): decoded where the
// document is drawn, not where it is only measured.
void ReportLayOutRichText(const QString &rtf, double width, QTextDocument &document,
                          const RtfPictureReading &pictures = {});

// One laid-out line, in units from the document's top.
struct ReportRichTextLine {
    double top = 0, bottom = 0;
};

class ReportRichTextLayout {
public:
    ReportRichTextLayout(const QString &rtf, double width);
    ~ReportRichTextLayout();
    ReportRichTextLayout(const ReportRichTextLayout &) = delete;
    ReportRichTextLayout &operator=(const ReportRichTextLayout &) = delete;

    // Every line of the text in order, those of one paragraph after another.
    const std::vector<ReportRichTextLine> &lines() const { return m_lines; }
    double height() const;

    // The RTF of lines [from, to) (from < to <= lines().size()), laid out
    // alone as its lines stood here: its first line at its top (a
    // paragraph's space before stays out of a document's top), the others as
    // far below it as here. A paragraph cut in two ends above the cut
    // without its space after and goes on below it without its space
    // before, first-line indent or list mark. Costs as much as the part is
    // long, not the whole text.
    QString piece(size_t from, size_t to) const;
    // The text cut before line `line` (0 < line < lines().size()): the lines
    // above and the lines from it on.
    QString head(size_t line) const { return piece(0, line); }
    QString rest(size_t line) const { return piece(line, m_lines.size()); }

private:
    double m_width;
    std::unique_ptr<QTextDocument> m_document;
    std::vector<ReportRichTextLine> m_lines;
    std::vector<int> m_starts; // where each line starts in the document
};
