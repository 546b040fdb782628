#include "ReportObjectRenderer.h"

#include "Field.h"
#include "FieldTypes.h"
#include "ReportError.h"
#include "ReportPictureDecode.h"
#include "ReportPictureFit.h"
#include "ReportRichTextPictures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kObjectEps = 0.01;

bool isZeroValue(const Variant &v)
{
    if (!v.isNumeric())
        return false;
    if (v.type() == varCurrency)
        return v.toCurrency() == Currency();
    return v.toDouble() == 0;
}

QString fontKey(const ReportFont &f)
{
    return QStringLiteral("%1|%2|%3%4%5%6")
        .arg(f.family)
        .arg(f.size)
        .arg(f.bold)
        .arg(f.italic)
        .arg(f.underline)
        .arg(f.strikeOut);
}

ReportItemStyle memoStyle(const ReportMemo &m)
{
    ReportItemStyle s;
    s.font = m.font;
    s.hAlign = m.hAlign;
    s.vAlign = m.vAlign;
    s.wordWrap = m.wordWrap;
    s.paddingX = m.paddingX;
    s.paddingY = m.paddingY;
    s.lineSpacing = m.lineSpacing;
    s.displayFormat = m.displayFormat;
    s.frame = m.frame;
    s.fill = m.fill;
    return s;
}

ReportItemStyle graphicStyle(const ReportObject &obj)
{
    ReportItemStyle s;
    if (obj.kind() == ReportComponentKind::Line) {
        s.pen = static_cast<const ReportLine &>(obj).pen;
    } else if (obj.kind() == ReportComponentKind::Shape) {
        const auto &shape = static_cast<const ReportShape &>(obj);
        s.pen = shape.pen;
        s.fill = shape.fill;
        s.shape = shape.shape;
        s.cornerRadius = shape.cornerRadius;
    }
    return s;
}

QString effectiveText(const ReportMemo &m)
{
    if (!m.dataField.isEmpty() && m.text.isEmpty())
        return QStringLiteral("[%1.\"%2\"]").arg(m.dataSet, m.dataField);
    return m.text;
}

// How an object's print may be cut where a page ends. A text breaks
// between its lines when it stretches, or when it is taller than `room`,
// the room an empty page gives it (0: unknown).
ReportSplit objectSplit(const ReportObject &obj, double height, double room)
{
    switch (obj.kind()) {
    case ReportComponentKind::Memo:
    case ReportComponentKind::RichText:
        return obj.stretch == ReportStretch::None && (room <= kObjectEps || height <= room + kObjectEps)
                 ? ReportSplit::Whole
                 : ReportSplit::Lines;
    case ReportComponentKind::Line: return ReportSplit::Cut;
    case ReportComponentKind::Shape: return obj.stretch == ReportStretch::Max ? ReportSplit::Cut : ReportSplit::Whole;
    default: return ReportSplit::Whole;
    }
}

} // namespace

ReportObjectRenderer::ReportObjectRenderer(ReportRenderHost &host, const ReportHooks &hooks)
    : m_host(host), m_hooks(hooks)
{
}

void ReportObjectRenderer::compile(const ReportObject &obj)
{
    ObjectInfo &info = m_objects[&obj];
    try {
        if (obj.kind() == ReportComponentKind::Memo) {
            const auto &m = static_cast<const ReportMemo &>(obj);
            info.style = std::make_shared<ReportItemStyle>(memoStyleFor(m));
            program(info, m);
        } else if (obj.kind() == ReportComponentKind::Line || obj.kind() == ReportComponentKind::Shape) {
            info.style = std::make_shared<ReportItemStyle>(graphicStyle(obj));
        } else if (obj.kind() == ReportComponentKind::Picture) {
            const auto &p = static_cast<const ReportPicture &>(obj);
            if (!p.dataField.isEmpty())
                info.fieldHandle = m_host.resolveField(p.dataSet, p.dataField);
        } else if (obj.kind() == ReportComponentKind::RichText) {
            const auto &r = static_cast<const ReportRichText &>(obj);
            if (!r.dataField.isEmpty())
                info.fieldHandle = m_host.resolveField(r.dataSet, r.dataField);
            else if (r.allowExpressions)
                info.rich = ReportRichTextProgram::compile(r.rtf, m_host);
            auto s = std::make_shared<ReportItemStyle>();
            s->frame = r.frame;
            s->fill = r.fill;
            info.style = s;
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw EReportError(ReportObjectError(obj.name, e.message()));
    }
}

bool ReportObjectRenderer::mayGrow(const ReportObject &obj)
{
    switch (obj.kind()) {
    case ReportComponentKind::Table: return true;
    case ReportComponentKind::Picture: return static_cast<const ReportPicture &>(obj).autoSize;
    case ReportComponentKind::Memo: return obj.stretch != ReportStretch::None;
    default: return obj.stretch == ReportStretch::Grow || obj.stretch == ReportStretch::Actual;
    }
}

const ReportTextProgram &ReportObjectRenderer::program(ObjectInfo &info, const ReportMemo &m)
{
    const QString text = effectiveText(m);
    for (const CompiledText &c : info.programs)
        if (c.expressions == m.allowExpressions && c.text == text)
            return c.program;
    info.programs.push_back({text, m.allowExpressions, ReportTextProgram::compile(text, m_host, m.allowExpressions)});
    return info.programs.back().program;
}

std::optional<ReportRenderedObject> ReportObjectRenderer::render(const ReportObject &tpl)
{
    std::optional<ReportRenderedObject> out(std::in_place);
    ReportRenderedObject &o = *out;
    o.tpl = &tpl;
    o.obj = &tpl;
    if (m_hooks.beforePrint) {
        o.owned = tpl.clone();
        m_hooks.beforePrint(*o.owned, m_host);
        o.obj = o.owned.get();
        // What a program changes holds to the template's limits.
        if (const ReportPage *page = m_host.designPage())
            ReportCheckObjectLimits(*o.owned, *page);
    }
    if (!o.obj->visible)
        return std::nullopt;
    o.designTop = o.obj->top;
    o.designBottom = o.obj->top + o.obj->height;
    o.rect = o.obj->rect();
    try {
        renderContents(o);
        if (!o.widthPending)
            o.split = objectSplit(*o.obj, o.rect.height(), m_host.pictureRoom());
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw EReportError(ReportObjectError(o.obj->name, e.message()));
    }
    return out;
}

ReportTextMetrics &ReportObjectRenderer::metrics(const ReportFont &font)
{
    // Most calls ask for the font of the call before (the cells of a table).
    if (m_lastMetrics && font == m_lastFont)
        return *m_lastMetrics;
    const QString key = fontKey(font);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end())
        it = m_metrics.emplace(key, std::make_unique<ReportTextMetrics>(font.toQFont())).first;
    m_lastFont = font;
    m_lastMetrics = it->second.get();
    return *it->second;
}

std::shared_ptr<const ReportItemStyle> ReportObjectRenderer::sharedStyle(const ReportItemStyle &style)
{
    for (const auto &s : m_sharedStyles)
        if (*s == style)
            return s;
    auto s = std::make_shared<const ReportItemStyle>(style);
    if (m_sharedStyles.size() >= 64)
        m_sharedStyles.erase(m_sharedStyles.begin());
    m_sharedStyles.push_back(s);
    return s;
}

QString ReportObjectRenderer::memoText(const ReportMemo &m, ObjectInfo &info, Variant &value)
{
    const ReportTextProgram &prog = program(info, m);
    const bool single = prog.isSingleExpression();
    QString out;
    for (const ReportTextProgram::Segment &seg : prog.segments()) {
        if (!seg.expr) {
            out += seg.literal;
            continue;
        }
        const int bare = seg.expr->bareField();
        if (bare >= 0 && m.displayFormat.kind == ReportFormatKind::Text && !m.hideZeros) {
            out += m_host.fieldText(bare);
            if (single)
                value = m_host.fieldValue(bare);
            continue;
        }
        const Variant v = seg.expr->eval(m_host);
        if (single)
            value = v;
        if (m.hideZeros && isZeroValue(v))
            continue;
        out += m.displayFormat.kind == ReportFormatKind::Text ? ReportValueToText(v) : m.displayFormat.apply(v);
    }
    return out;
}

// A rich text's RTF with its expressions expanded.
QString ReportObjectRenderer::richText(const ReportRichText &r, const ReportRichText &tpl, ObjectInfo &info)
{
    const auto valueOf = [this](const ReportTextProgram::Segment &s) {
        const int bare = s.expr->bareField();
        return bare >= 0 ? m_host.fieldText(bare) : ReportValueToText(s.expr->eval(m_host));
    };
    if (info.fieldHandle >= 0) {
        const QString rtf = m_host.fieldValue(info.fieldHandle).toString();
        if (!r.allowExpressions || !rtf.contains(QLatin1Char('[')))
            return rtf;
        return ReportRichTextProgram::compile(rtf, m_host).expand(valueOf);
    }
    if (!r.allowExpressions)
        return r.rtf;
    // The hook may have given the print a text of its own.
    if (r.rtf != tpl.rtf || !tpl.allowExpressions)
        return ReportRichTextProgram::compile(r.rtf, m_host).expand(valueOf);
    return info.rich.expand(valueOf);
}

// A memo of auto width as wide as its widest line, but reaching no farther
// right than `edge` (where its band prints ends, or the object beside it
// begins), or its designed width where that reaches farther; whether it
// stopped there, short of its text.
bool ReportObjectRenderer::fitAutoWidth(ReportRenderedObject &o, const ReportMemo &m, ReportTextMetrics &fm,
                                        double edge)
{
    double widest = 0;
    for (const ReportTextLine &line : fm.lines(o.text, 0, false))
        widest = std::max(widest, line.width);
    // Never 0 wide, so a copy of the print as a template stays valid.
    const double natural = std::max(1.0, std::ceil(widest + 2 * m.paddingX));
    const double limit = std::max(m.width, edge - o.rect.left());
    o.rect.setWidth(std::min(natural, limit));
    return natural > limit + kObjectEps;
}

// A memo of auto width stopped short of its text prints it wrapped in the
// width it has: every line in it, and in its height unless it stretches.
// `beside` names the object that stopped it (empty: the edge of the print).
void ReportObjectRenderer::checkWrappedAutoWidth(const ReportRenderedObject &o, const ReportMemo &m,
                                                 ReportTextMetrics &fm, const QString &beside)
{
    const double inner = o.rect.width() - 2 * m.paddingX;
    const std::vector<ReportTextLine> lines = fm.lines(o.text, inner, true);
    for (const ReportTextLine &line : lines)
        if (inner <= 0 || line.width > inner + kObjectEps)
            throw EReportError(QStringLiteral("text s automatickou šířkou se nevejde mezi svůj levý okraj a %1 (%2) ani "
                                              "zalomený")
                                   .arg(beside.isEmpty() ? QStringLiteral("pravý okraj tisku")
                                                         : QStringLiteral("objekt \"%1\" vedle něj").arg(beside),
                                        ReportLimitText(o.rect.width())));
    const double needed = fm.linesHeight(static_cast<int>(lines.size()), m.lineSpacing) + 2 * m.paddingY;
    if (m.stretch == ReportStretch::None && needed > o.rect.height() + kObjectEps)
        throw EReportError(QStringLiteral("text s automatickou šířkou sahá až k %1, zalomený je vysoký %2, ale objekt "
                                          "pevné výšky má jen %3 (zapněte mu roztahování)")
                               .arg(beside.isEmpty() ? QStringLiteral("pravému okraji tisku")
                                                     : QStringLiteral("objektu \"%1\" vedle něj").arg(beside),
                                    ReportLimitText(needed), ReportLimitText(o.rect.height())));
}

// The message of a picture or rich text from a field whose picture cannot be
// read: the field and the row, so the user finds the record to mend.
QString ReportObjectRenderer::pictureFieldError(const QString &dataSet, const QString &field, const QString &error) const
{
    const int row = m_host.currentRow(dataSet);
    const QString where = row >= 0 ? QStringLiteral("pole %1.\"%2\" v %3. řádku").arg(dataSet, field).arg(row + 1)
                                   : QStringLiteral("pole %1.\"%2\"").arg(dataSet, field);
    return QStringLiteral("obrázek z %1 nelze načíst: %2").arg(where, error);
}

// Content and natural size of one object.
void ReportObjectRenderer::renderContents(ReportRenderedObject &o)
{
    ObjectInfo &info = m_objects[o.tpl];
    switch (o.obj->kind()) {
    case ReportComponentKind::Memo: {
        const auto &m = static_cast<const ReportMemo &>(*o.obj);
        o.text = memoText(m, info, o.value);
        if (o.obj == o.tpl) {
            o.style = info.style;
        } else {
            const ReportItemStyle style = memoStyleFor(m);
            o.style = style == *info.style ? info.style : sharedStyle(style);
        }
        if (o.obj != o.tpl)
            requireLetter(o, m);
        // Of auto width, its width (and so its height) waits for the
        // objects of its band (fitAutoWidths). A memo that reaches down
        // its band also takes the height its text needs.
        if (m.autoWidth)
            o.widthPending = true;
        else
            growMemo(o, m, m.wordWrap);
        break;
    }
    case ReportComponentKind::Picture: {
        const auto &p = static_cast<const ReportPicture &>(*o.obj);
        o.image = p.image;
        // A picture from a field, or one a template keeps reduced, is
        // decoded once its box is known, at what the box needs, and once a
        // preparation for every box it prints in.
        std::shared_ptr<ReportEncodedPicture> encoded;
        if (info.fieldHandle >= 0) {
            const Variant v = m_host.fieldValue(info.fieldHandle);
            o.image = QImage();
            QByteArray bytes;
            if (!v.isClear())
                bytes = m_host.isBinaryField(info.fieldHandle) ? v.toByteArray() : v.toString().toUtf8();
            if (!bytes.isEmpty()) {
                encoded = m_pictures.picture(bytes);
                if (!encoded->error().isEmpty())
                    throw EReportError(pictureFieldError(p.dataSet, p.dataField, encoded->error()));
            }
        } else if (p.imageReduced()) {
            encoded = m_pictures.picture(p.imageData());
        }
        const bool shown = encoded || !o.image.isNull();
        // Its size on paper at its own resolution; of a picture not yet
        // decoded, from its header where the format says it there.
        const auto natural = [&] {
            return encoded ? encoded->naturalSize()
                           : QSizeF(o.image.width() * 3780.0 / (o.image.dotsPerMeterX() > 0 ? o.image.dotsPerMeterX() : 3780),
                                    o.image.height() * 3780.0 / (o.image.dotsPerMeterY() > 0 ? o.image.dotsPerMeterY() : 3780));
        };
        if (p.autoSize && shown)
            o.rect.setSize(natural());
        auto s = std::make_shared<ReportItemStyle>();
        s->frame = p.frame;
        s->stretched = p.stretched;
        s->keepAspect = p.keepAspect;
        s->center = p.center;
        // Taller than a page, or wider than where it prints: scaled down to
        // fit an empty page and its width, keeping its proportions (headers
        // and footers stand where they are).
        double scale = 1;
        const double room = m_host.pictureRoom();
        if (room > kObjectEps && o.rect.height() > room + kObjectEps)
            scale = room / o.rect.height();
        const double across = m_host.flowWidth() - std::max(0.0, o.rect.left());
        if (across > kObjectEps && o.rect.width() * scale > across + kObjectEps)
            scale = across / o.rect.width();
        if (scale < 1) {
            o.rect.setSize(o.rect.size() * scale);
            o.scaledDown = true;
            if (!s->stretched) {
                const QSizeF own = natural();
                if (own.width() > o.rect.width() + kObjectEps || own.height() > o.rect.height() + kObjectEps) {
                    s->stretched = true;
                    s->keepAspect = true;
                }
            }
        }
        if (encoded) {
            // A box of no width or height shows nothing: nothing is decoded.
            if (o.rect.width() > 0 && o.rect.height() > 0)
                o.image = m_pictures.forBox(encoded, o.rect.size(), {s->stretched, s->keepAspect, s->center});
            if (!encoded->error().isEmpty())
                throw EReportError(info.fieldHandle >= 0 ? pictureFieldError(p.dataSet, p.dataField, encoded->error())
                                                         : QStringLiteral("obrázek nelze načíst: %1").arg(encoded->error()));
        }
        s->image = std::move(o.image);
        o.style = std::move(s);
        break;
    }
    case ReportComponentKind::RichText: {
        const auto &r = static_cast<const ReportRichText &>(*o.obj);
        o.text = richText(r, static_cast<const ReportRichText &>(*o.tpl), info);
        // Its pictures fit a page and the box, as picture objects do.
        try {
            o.text = ReportFitRichTextPictures(o.text, o.rect.width(), m_host.pictureRoom(), m_pictures);
        } catch (const EReportError &e) {
            if (info.fieldHandle < 0)
                throw;
            const int row = m_host.currentRow(r.dataSet);
            throw EReportError(QStringLiteral("%1 (pole %2.\"%3\"%4)")
                                   .arg(e.message(), r.dataSet, r.dataField,
                                        row >= 0 ? QStringLiteral(", %1. řádek").arg(row + 1) : QString()));
        }
        auto s = std::make_shared<ReportItemStyle>();
        s->frame = r.frame;
        s->fill = r.fill;
        o.style = s;
        if (m_hooks.richTextHeight && (r.stretch == ReportStretch::Grow || r.stretch == ReportStretch::Actual)) {
            const double needed = m_hooks.richTextHeight(o.text, o.rect.width());
            o.rect.setHeight(r.stretch == ReportStretch::Actual ? needed : std::max(o.rect.height(), needed));
        }
        break;
    }
    case ReportComponentKind::Line:
    case ReportComponentKind::Shape:
        o.style = o.obj == o.tpl ? info.style : sharedStyle(graphicStyle(*o.obj));
        break;
    default: break;
    }
}

// A memo's style as it prints: where its paddings leave its text less room
// than one letter, they give way as far as a letter needs.
ReportItemStyle ReportObjectRenderer::memoStyleFor(const ReportMemo &m)
{
    ReportItemStyle s = memoStyle(m);
    // No letter is wider than one and a half times the font's size.
    if (m.autoWidth || m.width - 2 * m.paddingX >= 1.5 * m.font.size * 96 / 72)
        return s;
    const double letter = metrics(m.font).letterWidth();
    if (m.width - 2 * m.paddingX < letter)
        s.paddingX = std::max(0.0, std::min(m.paddingX, (m.width - letter) / 2));
    return s;
}

// A memo a program changed that has a text to show holds one letter:
// narrower, not even one would show (a template's memo is refused when the
// template loads).
void ReportObjectRenderer::requireLetter(const ReportRenderedObject &o, const ReportMemo &m)
{
    if (m.autoWidth || m.width >= 1.5 * m.font.size * 96 / 72
        || std::all_of(o.text.cbegin(), o.text.cend(), [](QChar c) { return c.isSpace(); }))
        return;
    const double letter = metrics(m.font).letterWidth();
    if (m.width < letter - 0.01)
        throw EReportError(QStringLiteral("width=\"%1\" musí být aspoň %2 (do užšího textu se nevejde ani jedno písmeno)")
                               .arg(QString::number(m.width, 'g', 6), ReportLimitText(letter)));
}

// A memo's height as its text needs it in the width it has, where it stretches.
void ReportObjectRenderer::growMemo(ReportRenderedObject &o, const ReportMemo &m, bool wraps)
{
    if (m.stretch == ReportStretch::None)
        return;
    ReportTextMetrics &fm = metrics(m.font);
    const int lines = static_cast<int>(fm.lines(o.text, o.rect.width() - 2 * o.style->paddingX, wraps).size());
    const double needed = fm.linesHeight(lines, m.lineSpacing) + 2 * m.paddingY;
    o.rect.setHeight(m.stretch == ReportStretch::Actual ? needed : std::max(o.rect.height(), needed));
}

void ReportObjectRenderer::fitAutoWidths(std::vector<ReportRenderedObject> &objs)
{
    for (ReportRenderedObject &o : objs) {
        if (!o.widthPending)
            continue;
        o.widthPending = false;
        const auto &m = static_cast<const ReportMemo &>(*o.obj);
        // The nearest object to its right that stands beside it, as designed.
        double edge = m_host.flowWidth();
        const ReportRenderedObject *beside = nullptr;
        for (const ReportRenderedObject &n : objs) {
            const double left = n.rect.normalized().left();
            const double top = std::min(n.designTop, n.designBottom), bottom = std::max(n.designTop, n.designBottom);
            if (&n == &o || left <= o.rect.left() + kObjectEps || left >= edge - kObjectEps
                || top >= o.designBottom - kObjectEps || bottom <= o.designTop + kObjectEps)
                continue;
            edge = left;
            beside = &n;
        }
        try {
            ReportTextMetrics &fm = metrics(m.font);
            bool wraps = m.wordWrap;
            if (fitAutoWidth(o, m, fm, edge)) {
                // Stopped at the edge: its text wraps there, whatever its own setting.
                if (!wraps) {
                    ReportItemStyle style = *o.style;
                    style.wordWrap = true;
                    o.style = sharedStyle(style);
                }
                wraps = true;
                checkWrappedAutoWidth(o, m, fm, beside ? beside->obj->name : QString());
            }
            growMemo(o, m, wraps);
            o.split = objectSplit(m, o.rect.height(), m_host.pictureRoom());
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(ReportObjectError(m.name, e.message()));
        }
    }
}

namespace {

// Where the objects above a place stand, as designed and as they print.
struct ReportObjectsAbove {
    double grown = 0;                        // the most any of them grew
    double lowestDesign = 0, lowestNow = 0;  // the lowest bottom of them
    bool lifted = false;                     // one of them went up with a picture scaled down

    void add(const ReportRenderedObject &above)
    {
        grown = std::max(grown, above.rect.bottom() - above.designBottom);
        lowestDesign = std::max(lowestDesign, above.designBottom);
        lowestNow = std::max(lowestNow, above.rect.bottom());
        lifted = lifted || above.lifted;
    }
    // How far what stands below them moves: down by as much as they grew;
    // where a picture above was scaled down, to as far below the lowest of
    // them as it stood by design, so no gap stays where the picture was.
    double shift() const { return lifted ? lowestNow - lowestDesign : grown; }
};

} // namespace

double ReportObjectRenderer::layout(std::vector<ReportRenderedObject> &objs, double bandHeight)
{
    std::vector<size_t> order(objs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return objs[a].designTop < objs[b].designTop; });
    // Only what moved (grew, was pushed down, or went up below a picture
    // scaled down) moves the objects below it: a band of many fixed objects
    // lays out in one pass.
    std::vector<size_t> pushing;
    for (size_t oi = 0; oi < order.size(); ++oi) {
        ReportRenderedObject &o = objs[order[oi]];
        ReportObjectsAbove above;
        if (o.obj->shift != ReportShift::Never) {
            // Where one of them went up, the lowest of all objects above
            // counts, so none that stayed is overlapped: rare, and only
            // then a full pass.
            const auto consider = [&](const ReportRenderedObject &a) {
                if (a.designBottom > o.designTop + kObjectEps)
                    return;
                if (o.obj->shift == ReportShift::WhenOverlapped
                    && (a.rect.right() <= o.rect.left() + kObjectEps || a.rect.left() >= o.rect.right() - kObjectEps))
                    return;
                above.add(a);
            };
            for (size_t pj : pushing)
                consider(objs[pj]);
            if (above.lifted) {
                above = ReportObjectsAbove();
                for (size_t pj = 0; pj < oi; ++pj)
                    consider(objs[order[pj]]);
            }
        }
        const double shift = above.shift();
        o.rect.moveTop(o.designTop + shift);
        o.lifted = o.scaledDown || shift < -kObjectEps;
        if (o.lifted || o.rect.bottom() > o.designBottom + kObjectEps)
            pushing.push_back(order[oi]);
    }
    // A band holds all of its objects, also one that stands below its
    // height by design: what follows never prints over it.
    double height = bandHeight;
    ReportObjectsAbove inBand;
    for (const ReportRenderedObject &o : objs) {
        if (o.obj->kind() == ReportComponentKind::Table)
            continue;
        height = std::max(height, std::max(o.rect.top(), o.rect.bottom()));
        if (o.designBottom <= bandHeight + kObjectEps)
            inBand.add(o);
    }
    if (inBand.lifted) {
        // A picture scaled down to fit a page takes its band up with it.
        height = std::max(0.0, bandHeight + inBand.shift());
        for (const ReportRenderedObject &o : objs)
            if (o.obj->kind() != ReportComponentKind::Table)
                height = std::max(height, std::max(o.rect.top(), o.rect.bottom()));
    }
    for (ReportRenderedObject &o : objs)
        if (o.obj->stretch == ReportStretch::Max && o.obj->kind() != ReportComponentKind::Table)
            o.rect.setBottom(std::max(o.rect.bottom(), height));
    return height;
}

std::shared_ptr<const ReportItemStyle> ReportObjectRenderer::fittedPicture(std::shared_ptr<const ReportItemStyle> style,
                                                                           const QSizeF &box)
{
    if (!style || style->image.isNull())
        return style;
    const qint64 source = style->image.cacheKey();
    const auto same = [&](const FittedPicture &f) {
        return f.source == source && f.box == box && f.stretched == style->stretched
            && f.keepAspect == style->keepAspect && f.center == style->center;
    };
    auto it = std::find_if(m_fittedPictures.begin(), m_fittedPictures.end(), same);
    if (it == m_fittedPictures.end()) {
        const QImage fitted = ReportPictureForBox(style->image, box, {style->stretched, style->keepAspect, style->center});
        if (m_fittedPictures.size() >= 16)
            m_fittedPictures.erase(m_fittedPictures.begin());
        m_fittedPictures.push_back({source, box, style->stretched, style->keepAspect, style->center, fitted});
        it = std::prev(m_fittedPictures.end());
    }
    if (it->image.cacheKey() == source)
        return style;
    auto fitted = std::make_shared<ReportItemStyle>(*style);
    fitted->image = it->image;
    return fitted;
}

void ReportObjectRenderer::addItems(std::vector<ReportRenderedObject> &objs, ReportSlice &slice)
{
    for (ReportRenderedObject &o : objs) {
        PreparedItem item;
        item.name = o.obj->name;
        item.rect = o.rect;
        switch (o.obj->kind()) {
        case ReportComponentKind::Memo:
            item.kind = PreparedItemKind::Text;
            item.text = std::move(o.text);
            item.value = std::move(o.value);
            item.style = std::move(o.style);
            break;
        case ReportComponentKind::Line:
            item.kind = PreparedItemKind::Line;
            item.style = std::move(o.style);
            break;
        case ReportComponentKind::Shape:
            item.kind = PreparedItemKind::Shape;
            item.style = std::move(o.style);
            break;
        case ReportComponentKind::Picture:
            item.kind = PreparedItemKind::Picture;
            item.style = fittedPicture(std::move(o.style), o.rect.size());
            break;
        case ReportComponentKind::RichText:
            item.kind = PreparedItemKind::RichText;
            item.text = std::move(o.text);
            item.style = std::move(o.style);
            break;
        default: continue;
        }
        slice.add(std::move(item), o.split);
    }
}
