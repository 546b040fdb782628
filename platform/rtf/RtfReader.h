#pragma once
// Reading RTF into a QTextDocument: what Windows rich edits write (code
// pages, \uN, font and colour tables, character and paragraph formatting,
// bullets and numbering, hyperlinks, pictures). A text that is not RTF is
// loaded as plain text. Reading never throws: damaged RTF gives what could be
// read and names the first problem.

#include "RtfPictures.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <functional>

class QTextDocument;

struct RtfReadResult {
    bool isRtf = false; // false: the text was loaded as plain text
    QString damage;     // what was wrong with the RTF; empty when well formed
};

// Whether the text is RTF: "{\rtf" after any leading blanks.
bool IsRtfText(const QString &text);

// Replaces the document's content; the load itself cannot be undone.
// Characters above U+007F stand for themselves (a text column). Control
// characters written as escapes (\'xx, \uN), U+0000 included, are text;
// raw ones in the source are not.
RtfReadResult ReadRtf(const QString &text, QTextDocument &document);
// How the pictures of a text are read: decoded for a box of `box` units at
// most (one side 0: no bound on it), in which a larger picture is shown
// smaller (RtfPictureDpi); or, for a document that is only measured, cut
// and written back, not decoded at all: each shows as a blank pixel at the
// size its format gives and is written back as it was read. With
// `keepData`, each picture's data also stays on its format
// (RtfPictureDataProperty), for a caller that decodes it its own way; with
// `read`, pictures to be decoded are read by it in place of RtfReadPicture
// (a reader that keeps what it decoded for the next text).
struct RtfPictureReading {
    QSizeF box;
    bool decode = true;
    bool keepData = false;
    std::function<RtfPictureImage(const RtfPicture &picture, const QSizeF &box)> read;
};
RtfReadResult ReadRtf(const QString &text, QTextDocument &document, const RtfPictureReading &pictures);
// The bytes of a file: 8-bit characters are in the code page the RTF
// declares; a file that is not RTF is Windows-1250 text.
RtfReadResult ReadRtfBytes(const QByteArray &bytes, QTextDocument &document);

// The text of an RTF text without formatting, paragraphs and line breaks as
// "\n"; a text that is not RTF is returned as it is.
QString RtfToPlainText(const QString &text);
