#pragma once
// Rich text laid out as every output draws it: the RTF read into a document
// on the 96-dpi reference device (one pixel per report unit), without a
// margin, as wide as its box. Preparation measures rich text and breaks it
// between its lines where a page ends with the same layout the outputs draw.

#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

// Reads the RTF into the document and lays it out `width` units wide.
void ReportLayOutRichText(const QString &rtf, double width, QTextDocument &document);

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

    // The text cut before line `line` (0 < line < lines().size()): the RTF of
    // the lines above and of the lines from it on, each laid out alone as its
    // lines stood here. A paragraph cut in two ends above without its space
    // after and goes on below without its space before, first-line indent or
    // list mark.
    QString head(size_t line) const;
    QString rest(size_t line) const;

private:
    QString m_rtf;
    double m_width;
    std::unique_ptr<QTextDocument> m_document;
    std::vector<ReportRichTextLine> m_lines;
    std::vector<int> m_starts; // where each line starts in the document
};
