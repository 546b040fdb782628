/*
 * Turns a QTextDocument into a text signature, so that two documents can be compared as strings.
 * DocumentSignature walks the blocks in document order, opens each line with the layout that
 * paragraph describes, then appends the block's fragments: pictures through imageText, text
 * through runFormat. The helpers keep no state; whatever a format lacks, such as a font or the
 * pixels of a picture, they look up in the document passed in.
 */
#include "RtfTestSupport.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace {
// Parts are added in a fixed order, so two formats that look alike give equal strings, and
// DocumentSignature can compare runs by text alone. Bold text in a 12 point Arial gives
// "Arial,12pt,b". Weights from DemiBold up count as bold.
QString runFormat(const QTextDocument &doc, const QTextCharFormat &f)
{
    const QFont def = doc.defaultFont();
    QString family = f.hasProperty(QTextFormat::FontFamilies)
                         ? f.property(QTextFormat::FontFamilies).toStringList().value(0)
                         : QString();
    if (family.isEmpty()) family = def.family();
    const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : def.pointSizeF();
    QStringList parts{family, QString::number(size) + QLatin1String("pt")};
    if (f.fontWeight() >= QFont::DemiBold) parts << QStringLiteral("b");
    if (f.fontItalic()) parts << QStringLiteral("i");
    if (f.fontUnderline()) parts << QStringLiteral("u");
    if (f.fontStrikeOut()) parts << QStringLiteral("s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) parts << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) parts << QStringLiteral("sub");
    if (f.fontCapitalization() == QFont::AllUppercase) parts << QStringLiteral("caps");
    if (f.fontCapitalization() == QFont::SmallCaps) parts << QStringLiteral("smallcaps");
    if (f.foreground().style() != Qt::NoBrush) parts << QLatin1String("fg") + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush) parts << QLatin1String("bg") + f.background().color().name();
    if (f.isAnchor()) parts << QLatin1String("href=") + f.anchorHref();
    return parts.join(QLatin1Char(','));
}

QString imageText(const QTextDocument &doc, const QTextImageFormat &f)
{
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    // One common pixel format makes the hash depend on the colours, not on how the picture
    // happened to be stored.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QByteArray pixels(reinterpret_cast<const char *>(argb.constBits()), argb.sizeInBytes());
    // The first size is the one shown on the page, the second the pixel size of the stored
    // picture.
    return QStringLiteral("<img %1x%2 %3x%4 %5>")
        .arg(f.width())
        .arg(f.height())
        .arg(image.width())
        .arg(image.height())
        .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex().left(8)));
}

QString paragraph(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // Left is also the answer when the block sets no alignment.
    QString align = QStringLiteral("l");
    if ((a & Qt::AlignJustify) == Qt::AlignJustify) align = QStringLiteral("j");
    else if (a & Qt::AlignHCenter) align = QStringLiteral("c");
    else if (a & Qt::AlignRight) align = QStringLiteral("r");
    QString s = QStringLiteral("[%1 m%2,%3,%4 i%5").arg(align).arg(f.leftMargin()).arg(f.rightMargin())
                    .arg(f.topMargin()).arg(f.textIndent());
    s += QStringLiteral(" m%1").arg(f.bottomMargin());
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        s += QStringLiteral(" lh%1:%2").arg(f.lineHeightType()).arg(f.lineHeight());
    for (const QTextOption::Tab &t : f.tabPositions()) s += QStringLiteral(" tab%1:%2").arg(t.type).arg(t.position);
    if (const QTextList *list = b.textList()) {
        const QTextListFormat lf = list->format();
        s += QStringLiteral(" list%1 '%2'").arg(lf.style()).arg(list->itemText(b));
    }
    return s + QLatin1Char(']');
}
} // namespace

QString DocumentSignature(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = paragraph(b);
        QString lastFormat;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                line += imageText(doc, f.toImageFormat());
                // A format string is never empty, so clearing this forces a new group after a
                // picture. Otherwise text formatted like the run before the picture would take the
                // branch that chops a character, and cut the picture's closing bracket.
                lastFormat.clear();
                continue;
            }
            const QString format = runFormat(doc, f);
            QString text = frag.text();
            text.replace(QChar(QChar::LineSeparator), QLatin1String("<br>"));
            if (format == lastFormat) {
                // Drops the closing quote so the run grows: 'ab' followed by cd in the same format
                // becomes 'abcd'.
                line.chop(1);
                line += text + QLatin1Char('\'');
            } else {
                line += QLatin1Char('{') + format + QLatin1String("}'") + text + QLatin1Char('\'');
            }
            lastFormat = format;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
