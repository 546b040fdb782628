/*
 * Turns one band of the template into output slices. render() first settles whether the band
 * prints and how high it is, then renders its objects, fits their automatic widths, and hands the
 * list either to the table renderer or to the plain layout, which makes a single slice. Hooks and
 * table events work on copies, so the template stays as it was for the next print.
 */
#include "ReportBandRenderer.h"

#include "ReportError.h"

#include <algorithm>
#include <cmath>

namespace {

// The scalar properties of a band, for the hook to change.
ReportBand bandProperties(const ReportBand &b)
{
    ReportBand p(b.type);
    p.name = b.name;
    p.visible = b.visible;
    // Assigns only the settings part of the band, so the hook's copy comes without the band's
    // objects.
    static_cast<ReportBandSettings &>(p) = b;
    return p;
}

} // namespace

ReportBandRenderer::ReportBandRenderer(ReportRenderHost &host, const ReportHooks &hooks)
    : m_host(host), m_hooks(hooks), m_objects(host, hooks), m_tables(m_objects)
{
}

void ReportBandRenderer::compile(const ReportBand &band)
{
    for (const auto &obj : band.objects)
        m_objects.compile(*obj);
}

bool ReportBandRenderer::mayGrow(const ReportBand &band)
{
    // The larger of the two edges is the lower one even when the height is negative: top 50 with
    // height -20 reaches down to 50, not 30.
    for (const auto &obj : band.objects)
        if (ReportObjectRenderer::mayGrow(*obj) || std::max(obj->top, obj->top + obj->height) > band.height)
            return true;
    return band.child != nullptr;
}

ReportBandOutput ReportBandRenderer::render(const ReportBand &band)
{
    ReportBandOutput out;
    double bandHeight = band.height;
    out.allowSplit = band.allowSplit;
    if (m_hooks.beforePrint) {
        ReportBand props = bandProperties(band);
        m_hooks.beforePrint(props, m_host);
        // The copy starts with the template's visibility and the hook has the last word, so it can
        // also show a band designed as invisible.
        if (!props.visible)
            return out;
        bandHeight = props.height;
        out.allowSplit = props.allowSplit;
        // The check for a finite number is needed because NaN would pass both comparisons.
        if (!std::isfinite(bandHeight) || bandHeight < 0 || bandHeight >= ReportMaxBandHeight)
            throw EReportError(ReportObjectError(
                band.name, QStringLiteral("Výška pásu musí být nezáporné číslo menší než 100 000")));
    } else if (!band.visible) {
        return out;
    }
    out.printed = true;

    std::vector<ReportRenderedObject> objs;
    objs.reserve(band.objects.size());
    ReportTable *table = nullptr;
    size_t tableIndex = 0;
    for (const auto &tplObj : band.objects) {
        std::optional<ReportRenderedObject> o = m_objects.render(*tplObj);
        if (!o)
            continue;
        // Only the first visible table steers the band; a later one stays in the list as an
        // ordinary object.
        if (o->obj->kind() == ReportComponentKind::Table && !table) {
            // The table's events get a copy, so they cannot change the template.
            if (!o->owned) {
                o->owned = o->tpl->clone();
                o->obj = o->owned.get();
            }
            table = static_cast<ReportTable *>(o->owned.get());
            // Taken before the push below, so it is the index the table is about to get.
            tableIndex = objs.size();
        }
        objs.push_back(std::move(*o));
    }
    m_objects.fitAutoWidths(objs);

    if (table) {
        m_tables.render(out, objs, tableIndex, *table, bandHeight, m_host.flowWidth());
        return out;
    }
    ReportSlice slice;
    // The layout returns the height the slice takes, and it runs before the items are made from
    // the objects.
    slice.height = ReportObjectRenderer::layout(objs, bandHeight);
    m_objects.addItems(objs, slice);
    out.slices.push_back(std::move(slice));
    return out;
}
