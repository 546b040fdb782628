#pragma once
// A band's objects as they print: each object's text, picture or style for
// this print and the size its contents need, then the objects laid out in
// their band (moved down below the objects that grew, stretched to the
// band's bottom) and turned into prepared items. Used by preparation only.

#include "ReportBandSlice.h"
#include "ReportExpression.h"
#include "ReportHooks.h"
#include "ReportPictureCache.h"
#include "ReportPictureFit.h"
#include "ReportRichTextProgram.h"
#include "ReportTemplate.h"
#include "ReportTextLayout.h"

#include <QImage>
#include <QSizeF>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The print in progress as rendering sees it: texts compile in it (a text a
// hook changed compiles when it prints), expressions evaluate in it, hooks
// are told about it, and the page says how much room it gives.
class ReportRenderHost : public ReportExprScope, public ReportExprContext, public ReportPrintState {
public:
    // The field behind a handle holds binary data (a picture read from it
    // is its bytes, not UTF-8 text).
    virtual bool isBinaryField(int field) const = 0;
    // The width bands have where they print: the page's, a column's or a
    // label's; a wider picture is scaled down to it.
    virtual double flowWidth() const = 0;
    // The room an empty page gives a band below its headers and above its
    // footers, to which a taller picture is scaled down and beyond which a
    // text of fixed height breaks between its lines; 0 where bands print at
    // a fixed place (page bands, labels), which scales and breaks nothing.
    virtual double pictureRoom() const = 0;
    // The page being printed, whose paper bounds what a hook gives an
    // object; null where no page is known.
    virtual const ReportPage *designPage() const { return nullptr; }
};

// One object of a band as it prints.
struct ReportRenderedObject {
    const ReportObject *tpl = nullptr; // the template's object
    const ReportObject *obj = nullptr; // what prints: the template's object or the hook's copy
    std::unique_ptr<ReportObject> owned;
    double designTop = 0, designBottom = 0; // in the band, as designed
    QRectF rect;                            // in the band, as it prints
    QString text;
    Variant value;
    std::shared_ptr<const ReportItemStyle> style;
    QImage image;
    ReportSplit split = ReportSplit::Whole; // how its item may be cut where a page ends
    bool scaledDown = false; // a picture made smaller to fit a page or its width
    bool lifted = false;     // scaled down, or moved up below such a picture (layout)
    bool widthPending = false; // a memo of auto width, sized beside its band's objects (fitAutoWidths)
};

class ReportObjectRenderer {
public:
    ReportObjectRenderer(ReportRenderHost &host, const ReportHooks &hooks);
    ReportObjectRenderer(const ReportObjectRenderer &) = delete;
    ReportObjectRenderer &operator=(const ReportObjectRenderer &) = delete;

    // Compiles the object's texts and resolves its field; raises
    // EReportError naming the object.
    void compile(const ReportObject &obj);
    // The object may print taller than designed.
    static bool mayGrow(const ReportObject &obj);

    // The object as it prints now, after the before-print hook (whose
    // exceptions pass unchanged); nothing when it is invisible. Raises
    // EReportError naming the object for what it cannot print.
    std::optional<ReportRenderedObject> render(const ReportObject &tpl);
    // The memos of auto width among a band's rendered objects as wide as
    // their text, but reaching no farther right than the nearest object to
    // their right that stands beside them, nor than where the band prints
    // ends (their designed width where that reaches farther); stopped short,
    // they wrap there and grow as they stretch. Raises EReportError naming
    // the memo whose text does not fit there.
    void fitAutoWidths(std::vector<ReportRenderedObject> &objs);

    // Moves each object down by as much as the objects above it grew (as
    // its shift allows) and stretches those reaching down the band to its
    // bottom; returns the band's height. A band holds all of its objects as
    // they print, also those standing below its designed height. Below a
    // picture scaled down to fit a page, objects and the band's bottom move
    // up to stand as far below the lowest object above them as designed: no
    // gap is left where the picture was. A table among them is only placed
    // (it moves as designed and pushes nothing): its rows make its height.
    static double layout(std::vector<ReportRenderedObject> &objs, double bandHeight);
    // The objects as prepared items of the slice, each with how it may be
    // cut; a picture with no more pixels than its box needs on paper
    // (ReportPictureFit.h).
    void addItems(std::vector<ReportRenderedObject> &objs, ReportSlice &slice);

    ReportTextMetrics &metrics(const ReportFont &font);
    const ReportMetricsLookup &metricsLookup() const { return m_metricsLookup; }
    // Equal styles (of objects a hook changed, of table cells) share one object.
    std::shared_ptr<const ReportItemStyle> sharedStyle(const ReportItemStyle &style);

private:
    struct CompiledText {
        QString text;
        bool expressions;
        ReportTextProgram program;
    };
    struct ObjectInfo {
        std::vector<CompiledText> programs; // the template's text first
        ReportRichTextProgram rich;         // rich text: the template's RTF
        std::shared_ptr<const ReportItemStyle> style;
        int fieldHandle = -1; // picture and rich text read from a field
    };

    void renderContents(ReportRenderedObject &o);
    QString pictureFieldError(const QString &dataSet, const QString &field, const QString &error) const;
    std::shared_ptr<const ReportItemStyle> fittedPicture(std::shared_ptr<const ReportItemStyle> style, const QSizeF &box);
    bool fitAutoWidth(ReportRenderedObject &o, const ReportMemo &m, ReportTextMetrics &fm, double edge);
    static void checkWrappedAutoWidth(const ReportRenderedObject &o, const ReportMemo &m, ReportTextMetrics &fm,
                                      const QString &beside);
    void growMemo(ReportRenderedObject &o, const ReportMemo &m, bool wraps);
    ReportItemStyle memoStyleFor(const ReportMemo &m);
    void requireLetter(const ReportRenderedObject &o, const ReportMemo &m);
    const ReportTextProgram &program(ObjectInfo &info, const ReportMemo &m);
    QString memoText(const ReportMemo &m, ObjectInfo &info, Variant &value);
    QString richText(const ReportRichText &r, const ReportRichText &tpl, ObjectInfo &info);

    ReportRenderHost &m_host;
    const ReportHooks &m_hooks;
    std::unordered_map<const ReportObject *, ObjectInfo> m_objects;
    std::unordered_map<QString, std::unique_ptr<ReportTextMetrics>> m_metrics;
    ReportFont m_lastFont; // of m_lastMetrics
    ReportTextMetrics *m_lastMetrics = nullptr;
    std::vector<std::shared_ptr<const ReportItemStyle>> m_sharedStyles;
    // Pictures from fields, templates' pictures kept reduced and rich text's
    // pictures, each decoded once a preparation, in all its passes.
    ReportPictureCache m_pictures;
    // The last pictures fitted to their boxes: a template's picture printed
    // on every row or page is fitted once.
    struct FittedPicture {
        qint64 source;
        QSizeF box;
        bool stretched, keepAspect, center;
        QImage image;
    };
    std::vector<FittedPicture> m_fittedPictures;
    const ReportMetricsLookup m_metricsLookup = [this](const ReportFont &font) -> ReportTextMetrics & {
        return metrics(font);
    };
};
