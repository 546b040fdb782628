/*
 * Builds the table of properties a designer can show and edit, each entry holding a tab, a
 * caption, a kind, a test of which components it applies to, and a getter and setter that work in
 * Czech text. Small factories such as yesNo, length and choice turn a reference to a member into
 * such an entry, and the properties... functions call them for each kind of component. A setter
 * returns an empty string when the value was stored, otherwise the message to show. The test must
 * hold before the getter or setter is called, since both cast the component to the entry's type.
 */
#include "ReportDesignerProperties.h"

#include "ReportUnits.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace {

using Kind = ReportPropertyKind;
using Prop = ReportDesignerProperty;

// Tab names, which ReportDesignerPropertyTabs() lists in their order. A tab added here has to be
// added there too.
const QString kGeneral = QStringLiteral("Obecné");
const QString kText = QStringLiteral("Text");
const QString kFont = QStringLiteral("Písmo");
const QString kFrame = QStringLiteral("Rámeček a výplň");
const QString kFormat = QStringLiteral("Formát");
const QString kPicture = QStringLiteral("Obrázek");
const QString kTable = QStringLiteral("Tabulka");
const QString kBand = QStringLiteral("Pás");
const QString kPage = QStringLiteral("Stránka");

// Writes a number without thousands separators and without idle decimals: 1234.5 with two decimals
// is first "1 234,50" and ends as "1234,5". parseNumber() reads the result back.
QString czech(double value, int decimals)
{
    QString s = QLocale(QLocale::Czech).toString(value, 'f', decimals);
    s.remove(QLocale(QLocale::Czech).groupSeparator());
    // Zeros are cut only behind a decimal comma; without this test 100 would shrink to 1.
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    // A tiny negative value can round to "-0", which is shown as plain zero.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Accepts a comma or a point and ignores ordinary and no-break spaces, so "1 234,5" gives 1234.5.
// The value is written even on failure, which is why the setters parse into a local variable.
bool parseNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Takes the Czech words, 1 and 0, or true and false, in upper or lower case. On anything else,
// empty text included, it returns false and leaves the value as it was.
bool parseYesNo(const QString &text, bool &value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("ano") || t == QLatin1String("1") || t == QLatin1String("true"))
        value = true;
    else if (t == QLatin1String("ne") || t == QLatin1String("0") || t == QLatin1String("false"))
        value = false;
    else
        return false;
    return true;
}

template <class T>
std::function<bool(const ReportComponent &)> isA(std::function<bool(const T &)> also = {})
{
    // The pointer cast gives null for another type, so the extra condition runs only on a real T
    // and can use its members. An empty condition means that being a T is enough.
    return [also](const ReportComponent &c) {
        const T *t = dynamic_cast<const T *>(&c);
        return t && (!also || also(*t));
    };
}

// A property of a component of type T whose value is V, reached by `ref`.
template <class T, class V>
struct Access {
    // Has to return a reference to a member living in the component, since at() writes through it.
    // The lambdas passed in therefore spell out their reference return type; without it they would
    // return a copy.
    std::function<V &(T &)> ref;
    // The const_cast lets the one accessor, written for a changeable T, serve reading too; the
    // value is copied out and nothing is written. The reference cast throws std::bad_cast on a
    // component that is not a T.
    V get(const ReportComponent &c) const { return ref(const_cast<T &>(dynamic_cast<const T &>(c))); }
    V &at(ReportComponent &c) const { return ref(dynamic_cast<T &>(c)); }
};

template <class T>
Prop yesNo(const QString &tab, const QString &caption, std::function<bool &(T &)> ref,
           std::function<bool(const T &)> also = {})
{
    const Access<T, bool> a{std::move(ref)};
    return {tab, caption, Kind::YesNo, {}, isA<T>(also),
            [a](const ReportComponent &c) { return a.get(c) ? QStringLiteral("Ano") : QStringLiteral("Ne"); },
            [a](ReportComponent &c, const QString &text) {
                // Parsed into a local first, so refused text leaves the component unchanged. The
                // other factories keep the same order of check and store.
                bool v = false;
                if (!parseYesNo(text, v))
                    return QStringLiteral("Zadejte Ano nebo Ne.");
                a.at(c) = v;
                return QString();
            }};
}

template <class T>
Prop text(const QString &tab, const QString &caption, std::function<QString &(T &)> ref,
          std::function<bool(const T &)> also = {}, bool trim = true)
{
    // No input is refused. Trimming suits names and fields; callers pass false for trim where
    // leading or trailing spaces belong to the value, as in a memo's text or a format.
    const Access<T, QString> a{std::move(ref)};
    return {tab, caption, Kind::Text, {}, isA<T>(also), [a](const ReportComponent &c) { return a.get(c); },
            [a, trim](ReportComponent &c, const QString &value) {
                a.at(c) = trim ? value.trimmed() : value;
                return QString();
            }};
}

// A length in report units, shown and typed in millimetres.
template <class T>
Prop length(const QString &tab, const QString &caption, std::function<double &(T &)> ref, double minMm,
            std::function<bool(const T &)> also = {})
{
    // The member holds report units and the text millimetres, converted both ways. Shown with one
    // decimal, 12.34 mm reads "12,3", and setting that text stores 12.3 mm.
    const Access<T, double> a{std::move(ref)};
    return {tab, caption, Kind::Length, {}, isA<T>(also),
            [a](const ReportComponent &c) { return czech(ReportUnitsToMm(a.get(c)), 1); },
            [a, minMm](ReportComponent &c, const QString &value) {
                double mm = 0;
                // The range is checked in millimetres, before conversion, with 10000 as the top. A
                // negative minimum means that both signs are allowed, as for the extent of a line,
                // so the message then names no lower limit.
                if (!parseNumber(value, mm) || mm < minMm || mm > 10000)
                    return minMm < 0 ? QStringLiteral("Zadejte číslo v milimetrech.")
                                     : QStringLiteral("Zadejte číslo v milimetrech, nejméně %1.").arg(czech(minMm, 1));
                a.at(c) = MmToReportUnits(mm);
                return QString();
            }};
}

template <class T>
Prop number(const QString &tab, const QString &caption, Kind kind, std::function<double &(T &)> ref, double min,
            double max, std::function<bool(const T &)> also = {})
{
    // Stores the number as typed, without a change of unit. The caller picks the kind, which for
    // page sizes is Mm because those members are already in millimetres, unlike the ones that go
    // through length().
    const Access<T, double> a{std::move(ref)};
    return {tab, caption, kind, {}, isA<T>(also), [a](const ReportComponent &c) { return czech(a.get(c), 2); },
            [a, min, max](ReportComponent &c, const QString &value) {
                double v = 0;
                if (!parseNumber(value, v) || v < min || v > max)
                    return QStringLiteral("Zadejte číslo od %1 do %2.").arg(czech(min, 2), czech(max, 2));
                a.at(c) = v;
                return QString();
            }};
}

template <class T>
Prop integer(const QString &tab, const QString &caption, std::function<int &(T &)> ref, int min, int max,
             std::function<bool(const T &)> also = {})
{
    const Access<T, int> a{std::move(ref)};
    return {tab, caption, Kind::Integer, {}, isA<T>(also),
            [a](const ReportComponent &c) { return QString::number(a.get(c)); },
            [a, min, max](ReportComponent &c, const QString &value) {
                bool ok = false;
                // toInt() reports failure for a fraction such as "2,5", for empty text and for a
                // number too large for an int, so these get the same message as one out of range.
                const int v = value.trimmed().toInt(&ok);
                if (!ok || v < min || v > max)
                    return QStringLiteral("Zadejte celé číslo od %1 do %2.").arg(min).arg(max);
                a.at(c) = v;
                return QString();
            }};
}

template <class T, class E>
Prop choice(const QString &tab, const QString &caption, std::function<E &(T &)> ref,
            std::vector<std::pair<E, QString>> names, std::function<bool(const T &)> also = {})
{
    // One list of pairs serves both directions and also gives the choices offered, so the three
    // cannot drift apart. The lambdas hold their own copies because they outlive this call.
    const Access<T, E> a{std::move(ref)};
    QStringList choices;
    for (const auto &n : names)
        choices << n.second;
    return {tab, caption, Kind::Choice, choices, isA<T>(also),
            [a, names](const ReportComponent &c) {
                const E v = a.get(c);
                for (const auto &n : names)
                    if (n.first == v)
                        return n.second;
                // A value missing from the list is shown as empty text, so a new enum member needs
                // a pair in the list.
                return QString();
            },
            [a, names, choices](ReportComponent &c, const QString &value) {
                for (const auto &n : names)
                    if (n.second.compare(value.trimmed(), Qt::CaseInsensitive) == 0) {
                        a.at(c) = n.first;
                        return QString();
                    }
                return QStringLiteral("Vyberte z: %1.").arg(choices.join(QStringLiteral(", ")));
            }};
}

template <class T>
Prop color(const QString &tab, const QString &caption, std::function<QColor &(T &)> ref, bool allowNone,
           std::function<bool(const T &)> also = {})
{
    const Access<T, QColor> a{std::move(ref)};
    return {tab, caption, Kind::Color, {}, isA<T>(also),
            [a](const ReportComponent &c) {
                const QColor v = a.get(c);
                // An invalid QColor stands for no colour. Otherwise the text is #rrggbb, or
                // #aarrggbb when the colour is partly transparent, and the setter can read both
                // forms back.
                if (!v.isValid())
                    return QStringLiteral("žádná");
                return v.alpha() == 255 ? v.name(QColor::HexRgb) : v.name(QColor::HexArgb);
            },
            [a, allowNone](ReportComponent &c, const QString &value) {
                const QString t = value.trimmed();
                // Where no colour is allowed, as for fills, empty text and the word shown by the
                // getter both clear it. Pens and fonts pass false, so there the same text falls
                // through to the colour parser and is refused.
                if (allowNone && (t.isEmpty() || t.compare(QStringLiteral("žádná"), Qt::CaseInsensitive) == 0)) {
                    a.at(c) = QColor();
                    return QString();
                }
                const QColor v(t);
                if (!v.isValid())
                    return QStringLiteral("Zadejte barvu jako #rrggbb nebo její anglický název.");
                a.at(c) = v;
                return QString();
            }};
}

template <class T>
Prop frameSides(const QString &tab, std::function<ReportFrame &(T &)> ref, const QString &caption = QStringLiteral("Rámeček"))
{
    const Access<T, ReportFrame> a{std::move(ref)};
    return {tab, caption, Kind::Text, {}, isA<T>(),
            [a](const ReportComponent &c) { return ReportFrameSidesText(a.get(c)); },
            [a](ReportComponent &c, const QString &value) {
                // The parser gets a copy that starts from the present frame, and the component is
                // changed only after the whole text was understood.
                ReportFrame f = a.at(c);
                if (!ReportParseFrameSides(value, f))
                    return QStringLiteral("Zadejte vše, žádný nebo strany: vlevo nahoře vpravo dole.");
                a.at(c) = f;
                return QString();
            }};
}

// Shared by frames, lines, shapes and the table's pen, so a style added here is offered in all of
// them.
const std::vector<std::pair<Qt::PenStyle, QString>> kPenStyles{
    {Qt::SolidLine, QStringLiteral("Plná")},         {Qt::DashLine, QStringLiteral("Čárkovaná")},
    {Qt::DotLine, QStringLiteral("Tečkovaná")},      {Qt::DashDotLine, QStringLiteral("Čerchovaná")},
    {Qt::DashDotDotLine, QStringLiteral("Dvojitě čerchovaná")}};
const std::vector<std::pair<ReportHAlign, QString>> kHAligns{{ReportHAlign::Left, QStringLiteral("Vlevo")},
                                                            {ReportHAlign::Right, QStringLiteral("Vpravo")},
                                                            {ReportHAlign::Center, QStringLiteral("Na střed")},
                                                            {ReportHAlign::Justify, QStringLiteral("Do bloku")}};
const std::vector<std::pair<ReportVAlign, QString>> kVAligns{{ReportVAlign::Top, QStringLiteral("Nahoře")},
                                                            {ReportVAlign::Center, QStringLiteral("Uprostřed")},
                                                            {ReportVAlign::Bottom, QStringLiteral("Dole")}};

// The font properties of whatever T holds a font at `ref`.
template <class T>
void addFont(std::vector<Prop> &out, std::function<ReportFont &(T &)> ref, const QString &suffix = {})
{
    // The suffix keeps captions apart when one component has two fonts: a table's cells use the
    // plain captions and its header adds a word. Without it, FindReportDesignerProperty() would
    // find just the first of each pair.
    out.push_back(text<T>(kFont, QStringLiteral("Písmo") + suffix, [ref](T &t) -> QString & { return ref(t).family; }));
    // Replaces the setter that text() has just made, because an empty font family has to be
    // refused. It has to follow that push_back directly, as back() means the entry last added.
    out.back().set = [ref](ReportComponent &c, const QString &value) {
        if (value.trimmed().isEmpty())
            return QStringLiteral("Zadejte písmo.");
        ref(dynamic_cast<T &>(c)).family = value.trimmed();
        return QString();
    };
    out.push_back(number<T>(kFont, QStringLiteral("Velikost písma") + suffix, Kind::Number,
                            [ref](T &t) -> double & { return ref(t).size; }, 1, 400));
    out.push_back(yesNo<T>(kFont, QStringLiteral("Tučné") + suffix, [ref](T &t) -> bool & { return ref(t).bold; }));
    out.push_back(yesNo<T>(kFont, QStringLiteral("Kurzíva") + suffix, [ref](T &t) -> bool & { return ref(t).italic; }));
    out.push_back(yesNo<T>(kFont, QStringLiteral("Podtržené") + suffix, [ref](T &t) -> bool & { return ref(t).underline; }));
    out.push_back(yesNo<T>(kFont, QStringLiteral("Přeškrtnuté") + suffix, [ref](T &t) -> bool & { return ref(t).strikeOut; }));
    out.push_back(color<T>(kFont, QStringLiteral("Barva písma") + suffix, [ref](T &t) -> QColor & { return ref(t).color; }, false));
}

template <class T>
void addFrame(std::vector<Prop> &out, std::function<ReportFrame &(T &)> ref)
{
    // All four entries reach into the same frame through ref: the sides as one text, then the
    // colour, width and style of the pen that draws them.
    out.push_back(frameSides<T>(kFrame, ref));
    out.push_back(color<T>(kFrame, QStringLiteral("Barva rámečku"), [ref](T &t) -> QColor & { return ref(t).pen.color; }, false));
    out.push_back(number<T>(kFrame, QStringLiteral("Šířka rámečku"), Kind::Number,
                            [ref](T &t) -> double & { return ref(t).pen.width; }, 0, 50));
    out.push_back(choice<T, Qt::PenStyle>(kFrame, QStringLiteral("Styl rámečku"),
                                          [ref](T &t) -> Qt::PenStyle & { return ref(t).pen.style; }, kPenStyles));
}

template <class T>
void addPen(std::vector<Prop> &out, std::function<ReportPen &(T &)> ref)
{
    // For components that have a bare pen and no sides to choose. The captions differ from those
    // of addFrame(), though both sit on the same tab.
    out.push_back(color<T>(kFrame, QStringLiteral("Barva čáry"), [ref](T &t) -> QColor & { return ref(t).color; }, false));
    out.push_back(number<T>(kFrame, QStringLiteral("Šířka čáry"), Kind::Number, [ref](T &t) -> double & { return ref(t).width; },
                            0, 50));
    out.push_back(choice<T, Qt::PenStyle>(kFrame, QStringLiteral("Styl čáry"),
                                          [ref](T &t) -> Qt::PenStyle & { return ref(t).style; }, kPenStyles));
}

// Tells which bands get the switches for the first and the last page.
bool isPageBand(const ReportBand &b)
{
    return b.type == ReportBandType::PageHeader || b.type == ReportBandType::PageFooter;
}

QString paperName(const ReportPage &p)
{
    for (const char *name : {"A4", "A3", "A5", "Letter", "Legal"}) {
        double w = 0, h = 0;
        ReportPaperSize(QString::fromLatin1(name), w, h);
        // Sizes within 0.05 mm count as equal, which absorbs rounding. Width and height are
        // compared in that order, so the measures of A4 stored the other way round come out as
        // "Vlastní".
        if (std::abs(w - p.paperWidth) < 0.05 && std::abs(h - p.paperHeight) < 0.05)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("Vlastní");
}

// Obecné: every component.
void propertiesObecne(std::vector<Prop> &p)
{
    using O = ReportObject;
    p.push_back(text<ReportComponent>(kGeneral, QStringLiteral("Název"), [](ReportComponent &c) -> QString & { return c.name; }));
    // A page is a component too, but it gets no visibility switch.
    p.push_back(yesNo<ReportComponent>(kGeneral, QStringLiteral("Viditelný"), [](ReportComponent &c) -> bool & { return c.visible; },
                                       [](const ReportComponent &c) { return c.kind() != ReportComponentKind::Page; }));
    // Width and height are each entered twice under one caption with opposite conditions, so
    // exactly one of the two applies to an object. A line may have a negative extent, which gives
    // its direction; other objects need at least 0.3 mm.
    const auto notLine = [](const O &o) { return o.kind() != ReportComponentKind::Line; };
    const auto isLine = [](const O &o) { return o.kind() == ReportComponentKind::Line; };
    p.push_back(length<O>(kGeneral, QStringLiteral("Vlevo [mm]"), [](O &o) -> double & { return o.left; }, 0));
    p.push_back(length<O>(kGeneral, QStringLiteral("Nahoře [mm]"), [](O &o) -> double & { return o.top; }, 0));
    p.push_back(length<O>(kGeneral, QStringLiteral("Šířka [mm]"), [](O &o) -> double & { return o.width; }, 0.3, notLine));
    p.push_back(length<O>(kGeneral, QStringLiteral("Výška [mm]"), [](O &o) -> double & { return o.height; }, 0.3, notLine));
    p.push_back(length<O>(kGeneral, QStringLiteral("Šířka [mm]"), [](O &o) -> double & { return o.width; }, -10000, isLine));
    p.push_back(length<O>(kGeneral, QStringLiteral("Výška [mm]"), [](O &o) -> double & { return o.height; }, -10000, isLine));
    p.push_back(choice<O, ReportStretch>(kGeneral, QStringLiteral("Roztahování"), [](O &o) -> ReportStretch & { return o.stretch; },
                                         {{ReportStretch::None, QStringLiteral("Ne")},
                                          {ReportStretch::Grow, QStringLiteral("Roste s obsahem")},
                                          {ReportStretch::Actual, QStringLiteral("Podle obsahu")},
                                          {ReportStretch::Max, QStringLiteral("Do konce pásu")}}));
    p.push_back(choice<O, ReportShift>(kGeneral, QStringLiteral("Posun"), [](O &o) -> ReportShift & { return o.shift; },
                                       {{ReportShift::Always, QStringLiteral("Vždy")},
                                        {ReportShift::WhenOverlapped, QStringLiteral("Při překrytí")},
                                        {ReportShift::Never, QStringLiteral("Nikdy")}}));
    // Kept as typed, spaces included.
    p.push_back(text<O>(kGeneral, QStringLiteral("Značka"), [](O &o) -> QString & { return o.tagStr; }, {}, false));
}

// Text: memos and formatted texts.
void propertiesText(std::vector<Prop> &p)
{
    using M = ReportMemo;
    // Not trimmed, since spaces at the ends are part of what the memo prints.
    p.push_back(text<M>(kText, QStringLiteral("Text"), [](M &m) -> QString & { return m.text; }, {}, false));
    p.push_back(yesNo<M>(kText, QStringLiteral("Výrazy"), [](M &m) -> bool & { return m.allowExpressions; }));
    // Same caption as for memos but another type. The tests on the type keep such pairs apart,
    // here and in the data set and field entries below.
    p.push_back(yesNo<ReportRichText>(kText, QStringLiteral("Výrazy"),
                                      [](ReportRichText &r) -> bool & { return r.allowExpressions; }));
    p.push_back(choice<M, ReportHAlign>(kText, QStringLiteral("Zarovnání"), [](M &m) -> ReportHAlign & { return m.hAlign; }, kHAligns));
    p.push_back(choice<M, ReportVAlign>(kText, QStringLiteral("Svislé zarovnání"), [](M &m) -> ReportVAlign & { return m.vAlign; },
                                        kVAligns));
    p.push_back(yesNo<M>(kText, QStringLiteral("Zalamovat"), [](M &m) -> bool & { return m.wordWrap; }));
    p.push_back(yesNo<M>(kText, QStringLiteral("Automatická šířka"), [](M &m) -> bool & { return m.autoWidth; }));
    p.push_back(yesNo<M>(kText, QStringLiteral("Skrýt nuly"), [](M &m) -> bool & { return m.hideZeros; }));
    p.push_back(length<M>(kText, QStringLiteral("Okraj vodorovně [mm]"), [](M &m) -> double & { return m.paddingX; }, 0));
    p.push_back(length<M>(kText, QStringLiteral("Okraj svisle [mm]"), [](M &m) -> double & { return m.paddingY; }, 0));
    p.push_back(length<M>(kText, QStringLiteral("Řádkování [mm]"), [](M &m) -> double & { return m.lineSpacing; }, 0));
    p.push_back(text<M>(kText, QStringLiteral("Datová sada"), [](M &m) -> QString & { return m.dataSet; }));
    p.push_back(text<M>(kText, QStringLiteral("Pole"), [](M &m) -> QString & { return m.dataField; }));
    p.push_back(text<ReportRichText>(kText, QStringLiteral("Datová sada"), [](ReportRichText &r) -> QString & { return r.dataSet; }));
    p.push_back(text<ReportRichText>(kText, QStringLiteral("Pole"), [](ReportRichText &r) -> QString & { return r.dataField; }));
}

// Písmo: the fonts of memos and tables.
void propertiesPismo(std::vector<Prop> &p)
{
    using M = ReportMemo;
    // A memo has one font; a table has two, for its cells and its header, and the second set
    // carries the suffix.
    addFont<M>(p, [](M &m) -> ReportFont & { return m.font; });
    addFont<ReportTable>(p, [](ReportTable &t) -> ReportFont & { return t.cellStyle.font; });
    addFont<ReportTable>(p, [](ReportTable &t) -> ReportFont & { return t.headerStyle.font; }, QStringLiteral(" záhlaví"));
}

// Rámeček a výplň: frames, lines, shapes and fills.
void propertiesRamecek(std::vector<Prop> &p)
{
    using M = ReportMemo;
    // Memos, pictures and formatted texts have a frame with sides, while lines and shapes have a
    // bare pen, hence the two helpers. Their captions repeat between types, and the type test
    // picks the right entry.
    addFrame<M>(p, [](M &m) -> ReportFrame & { return m.frame; });
    p.push_back(color<M>(kFrame, QStringLiteral("Výplň"), [](M &m) -> QColor & { return m.fill; }, true));
    addFrame<ReportPicture>(p, [](ReportPicture &x) -> ReportFrame & { return x.frame; });
    addFrame<ReportRichText>(p, [](ReportRichText &x) -> ReportFrame & { return x.frame; });
    p.push_back(color<ReportRichText>(kFrame, QStringLiteral("Výplň"), [](ReportRichText &r) -> QColor & { return r.fill; }, true));
    addPen<ReportLine>(p, [](ReportLine &l) -> ReportPen & { return l.pen; });
    addPen<ReportShape>(p, [](ReportShape &s) -> ReportPen & { return s.pen; });
    p.push_back(color<ReportShape>(kFrame, QStringLiteral("Výplň"), [](ReportShape &s) -> QColor & { return s.fill; }, true));
    p.push_back(choice<ReportShape, ReportShapeKind>(kFrame, QStringLiteral("Tvar"),
                                                     [](ReportShape &s) -> ReportShapeKind & { return s.shape; },
                                                     {{ReportShapeKind::Rectangle, QStringLiteral("Obdélník")},
                                                      {ReportShapeKind::RoundRectangle, QStringLiteral("Zaoblený obdélník")},
                                                      {ReportShapeKind::Ellipse, QStringLiteral("Elipsa")}}));
    // Offered for each shape, whichever kind is chosen, though the designer's drawing uses the
    // radius for the rounded rectangle alone.
    p.push_back(length<ReportShape>(kFrame, QStringLiteral("Zaoblení [mm]"), [](ReportShape &s) -> double & { return s.cornerRadius; }, 0));
}

// Formát: how a memo shows its value.
void propertiesFormat(std::vector<Prop> &p)
{
    using M = ReportMemo;
    p.push_back(choice<M, ReportFormatKind>(kFormat, QStringLiteral("Druh formátu"),
                                            [](M &m) -> ReportFormatKind & { return m.displayFormat.kind; },
                                            {{ReportFormatKind::Text, QStringLiteral("Text")},
                                             {ReportFormatKind::Numeric, QStringLiteral("Číslo")},
                                             {ReportFormatKind::DateTime, QStringLiteral("Datum a čas")},
                                             {ReportFormatKind::Boolean, QStringLiteral("Logická hodnota")}}));
    // Not trimmed, so spaces at the ends of a format are kept.
    p.push_back(text<M>(kFormat, QStringLiteral("Formát"), [](M &m) -> QString & { return m.displayFormat.format; }, {}, false));
}

// Obrázek: pictures.
void propertiesObrazek(std::vector<Prop> &p)
{
    using Pic = ReportPicture;
    // Written out by hand because the image has no text form: the getter gives its size, for
    // example "640 × 480 bodů", and the setter refuses all input and names the command that loads
    // a picture.
    p.push_back({kPicture, QStringLiteral("Obrázek"), Kind::ReadOnly, {}, isA<Pic>(),
                 [](const ReportComponent &c) {
                     const QImage &i = dynamic_cast<const Pic &>(c).image;
                     return i.isNull() ? QStringLiteral("žádný") : QStringLiteral("%1 × %2 bodů").arg(i.width()).arg(i.height());
                 },
                 [](ReportComponent &, const QString &) { return QStringLiteral("Obrázek se načítá příkazem Načíst obrázek."); }});
    p.push_back(yesNo<Pic>(kPicture, QStringLiteral("Roztáhnout"), [](Pic &x) -> bool & { return x.stretched; }));
    p.push_back(yesNo<Pic>(kPicture, QStringLiteral("Zachovat poměr stran"), [](Pic &x) -> bool & { return x.keepAspect; }));
    p.push_back(yesNo<Pic>(kPicture, QStringLiteral("Na střed"), [](Pic &x) -> bool & { return x.center; }));
    p.push_back(yesNo<Pic>(kPicture, QStringLiteral("Velikost podle obrázku"), [](Pic &x) -> bool & { return x.autoSize; }));
    p.push_back(text<Pic>(kPicture, QStringLiteral("Datová sada"), [](Pic &x) -> QString & { return x.dataSet; }));
    p.push_back(text<Pic>(kPicture, QStringLiteral("Pole"), [](Pic &x) -> QString & { return x.dataField; }));
}

// Tabulka: tables.
void propertiesTabulka(std::vector<Prop> &p)
{
    using T = ReportTable;
    p.push_back(yesNo<T>(kTable, QStringLiteral("Záhlaví"), [](T &t) -> bool & { return t.showHeader; }));
    p.push_back(length<T>(kTable, QStringLiteral("Šířka sloupce [mm]"), [](T &t) -> double & { return t.columnWidth; }, 1));
    p.push_back(length<T>(kTable, QStringLiteral("Výška řádku [mm]"), [](T &t) -> double & { return t.rowHeight; }, 0));
    p.push_back(length<T>(kTable, QStringLiteral("Výška záhlaví [mm]"), [](T &t) -> double & { return t.headerHeight; }, 0));
    p.push_back(yesNo<T>(kTable, QStringLiteral("Zúžit na šířku stránky"), [](T &t) -> bool & { return t.fitWidth; }));
    p.push_back(yesNo<T>(kTable, QStringLiteral("Zalamovat"), [](T &t) -> bool & { return t.wordWrap; }));
    // One switch stands for the frames of cells and header together. The getter looks at the cells
    // and says "Ano" if they have even one side; setting it turns all four sides on or off in both
    // styles.
    p.push_back({kTable, QStringLiteral("Rámeček buněk"), Kind::YesNo, {}, isA<T>(),
                 [](const ReportComponent &c) {
                     return dynamic_cast<const T &>(c).cellStyle.frame.any() ? QStringLiteral("Ano") : QStringLiteral("Ne");
                 },
                 [](ReportComponent &c, const QString &value) {
                     bool v = false;
                     if (!parseYesNo(value, v))
                         return QStringLiteral("Zadejte Ano nebo Ne.");
                     auto &t = dynamic_cast<T &>(c);
                     t.cellStyle.frame.setAll(v);
                     t.headerStyle.frame.setAll(v);
                     return QString();
                 }});
    // One pen frames the cells and the header, as the template stores it.
    const auto withHeaderPen = [](Prop prop) {
        // Wraps the setter the factory made. The old one is moved into the new lambda before
        // prop.set is overwritten, then called first, so the cells' pen already has the new value
        // when it is copied to the header. Its message is passed on unchanged.
        prop.set = [set = std::move(prop.set)](ReportComponent &c, const QString &value) {
            const QString why = set(c, value);
            auto &t = dynamic_cast<T &>(c);
            t.headerStyle.frame.pen = t.cellStyle.frame.pen;
            return why;
        };
        return prop;
    };
    p.push_back(withHeaderPen(
        color<T>(kTable, QStringLiteral("Barva rámečku"), [](T &t) -> QColor & { return t.cellStyle.frame.pen.color; }, false)));
    p.push_back(withHeaderPen(number<T>(kTable, QStringLiteral("Šířka rámečku"), Kind::Number,
                                        [](T &t) -> double & { return t.cellStyle.frame.pen.width; }, 0, 50)));
    p.push_back(withHeaderPen(choice<T, Qt::PenStyle>(kTable, QStringLiteral("Styl rámečku"),
                                                      [](T &t) -> Qt::PenStyle & { return t.cellStyle.frame.pen.style; },
                                                      kPenStyles)));
    // Unlike the pen, fill and alignment are kept apart for cells and header, so each has its own
    // entry.
    p.push_back(color<T>(kTable, QStringLiteral("Výplň"), [](T &t) -> QColor & { return t.cellStyle.fill; }, true));
    p.push_back(color<T>(kTable, QStringLiteral("Výplň záhlaví"), [](T &t) -> QColor & { return t.headerStyle.fill; }, true));
    p.push_back(choice<T, ReportHAlign>(kTable, QStringLiteral("Zarovnání"), [](T &t) -> ReportHAlign & { return t.cellStyle.hAlign; },
                                        kHAligns));
    p.push_back(choice<T, ReportHAlign>(kTable, QStringLiteral("Zarovnání záhlaví"),
                                        [](T &t) -> ReportHAlign & { return t.headerStyle.hAlign; }, kHAligns));
    p.push_back(length<T>(kTable, QStringLiteral("Okraj vodorovně [mm]"), [](T &t) -> double & { return t.paddingX; }, 0));
    p.push_back(length<T>(kTable, QStringLiteral("Okraj svisle [mm]"), [](T &t) -> double & { return t.paddingY; }, 0));
    p.push_back(length<T>(kTable, QStringLiteral("Řádkování [mm]"), [](T &t) -> double & { return t.lineSpacing; }, 0));
}

// Pás: bands.
void propertiesPas(std::vector<Prop> &p)
{
    using B = ReportBand;
    // The conditions in this function sort band entries by type, so that, for instance, a filter
    // is offered on data bands and a group condition on group headers alone.
    const auto isData = [](const B &b) { return b.isData(); };
    p.push_back(length<B>(kBand, QStringLiteral("Výška [mm]"), [](B &b) -> double & { return b.height; }, 0));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Roztahovat"), [](B &b) -> bool & { return b.stretch; }));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Držet pohromadě"), [](B &b) -> bool & { return b.keepTogether; }));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Dělit mezi stránky"), [](B &b) -> bool & { return b.allowSplit; }));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Nová stránka"), [](B &b) -> bool & { return b.startNewPage; }));
    // isPageBand limits this entry and the next to page headers and footers.
    p.push_back(yesNo<B>(kBand, QStringLiteral("Na první stránce"), [](B &b) -> bool & { return b.printOnFirstPage; }, isPageBand));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Na poslední stránce"), [](B &b) -> bool & { return b.printOnLastPage; }, isPageBand));
    p.push_back(yesNo<B>(kBand, QStringLiteral("Opakovat na nové stránce"), [](B &b) -> bool & { return b.reprintOnNewPage; },
                         [](const B &b) { return b.type == ReportBandType::Header || b.type == ReportBandType::GroupHeader; }));
    p.push_back(text<B>(kBand, QStringLiteral("Podmínka"), [](B &b) -> QString & { return b.condition; },
                        [](const B &b) { return b.type == ReportBandType::GroupHeader; }));
    p.push_back(text<B>(kBand, QStringLiteral("Datová sada"), [](B &b) -> QString & { return b.dataSet; }, isData));
    // From 0 to 1000000; a negative count is refused.
    p.push_back(integer<B>(kBand, QStringLiteral("Počet řádků"), [](B &b) -> int & { return b.rowCount; }, 0, 1000000, isData));
    p.push_back(text<B>(kBand, QStringLiteral("Filtr"), [](B &b) -> QString & { return b.filter; }, isData));
    const auto isDetail = [](const B &b) { return b.type == ReportBandType::DetailData; };
    // The two field lists link a detail band to its master, so they apply to DetailData alone.
    p.push_back(text<B>(kBand, QStringLiteral("Pole nadřízeného"), [](B &b) -> QString & { return b.masterFields; }, isDetail));
    p.push_back(text<B>(kBand, QStringLiteral("Pole podřízeného"), [](B &b) -> QString & { return b.detailFields; }, isDetail));
    const auto isMaster = [](const B &b) { return b.type == ReportBandType::MasterData; };
    // Labels side by side belong to MasterData bands, and the count, width and gap share that one
    // condition. Zero is accepted for each of the three.
    p.push_back(integer<B>(kBand, QStringLiteral("Štítky vedle sebe"), [](B &b) -> int & { return b.columns; }, 0, 50, isMaster));
    p.push_back(length<B>(kBand, QStringLiteral("Šířka štítku [mm]"), [](B &b) -> double & { return b.columnWidth; }, 0, isMaster));
    p.push_back(length<B>(kBand, QStringLiteral("Mezera štítků [mm]"), [](B &b) -> double & { return b.columnGap; }, 0, isMaster));
}

// Stránka: pages.
void propertiesStranka(std::vector<Prop> &p)
{
    using Pg = ReportPage;
    // The page stores no paper name: the getter derives it from the two sizes, and the setter
    // writes the sizes for the name chosen. It therefore changes the same members as the width and
    // height entries below.
    p.push_back({kPage, QStringLiteral("Formát papíru"), Kind::Choice,
                 {QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5"), QStringLiteral("Letter"),
                  QStringLiteral("Legal"), QStringLiteral("Vlastní")},
                 isA<Pg>(), [](const ReportComponent &c) { return paperName(dynamic_cast<const Pg &>(c)); },
                 [](ReportComponent &c, const QString &value) {
                     auto &page = dynamic_cast<Pg &>(c);
                     // Choosing "Vlastní" succeeds without a change, as the sizes are then typed
                     // in by themselves. If they still match a known paper, the getter goes on
                     // showing its name.
                     if (value.trimmed() == QStringLiteral("Vlastní"))
                         return QString();
                     double w = 0, h = 0;
                     // The sizes go into locals, so an unknown name leaves the page as it was.
                     if (!ReportPaperSize(value.trimmed(), w, h))
                         return QStringLiteral("Vyberte z: A4, A3, A5, Letter, Legal, Vlastní.");
                     page.paperWidth = w;
                     page.paperHeight = h;
                     return QString();
                 }});
    // Paper sizes and margins are stored in millimetres and go through number(), while the column
    // width and gap further down are in report units and go through length(). Swapping the two
    // would scale the value wrongly.
    p.push_back(number<Pg>(kPage, QStringLiteral("Šířka papíru [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.paperWidth; }, 10, 2000));
    p.push_back(number<Pg>(kPage, QStringLiteral("Výška papíru [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.paperHeight; }, 10, 2000));
    p.push_back(choice<Pg, ReportOrientation>(kPage, QStringLiteral("Orientace"),
                                              [](Pg &g) -> ReportOrientation & { return g.orientation; },
                                              {{ReportOrientation::Portrait, QStringLiteral("Na výšku")},
                                               {ReportOrientation::Landscape, QStringLiteral("Na šířku")}}));
    p.push_back(number<Pg>(kPage, QStringLiteral("Okraj vlevo [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.marginLeft; }, 0, 500));
    p.push_back(number<Pg>(kPage, QStringLiteral("Okraj nahoře [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.marginTop; }, 0, 500));
    p.push_back(number<Pg>(kPage, QStringLiteral("Okraj vpravo [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.marginRight; }, 0, 500));
    p.push_back(number<Pg>(kPage, QStringLiteral("Okraj dole [mm]"), Kind::Mm, [](Pg &g) -> double & { return g.marginBottom; }, 0, 500));
    p.push_back(yesNo<Pg>(kPage, QStringLiteral("Titulek nad záhlavím"), [](Pg &g) -> bool & { return g.titleBeforeHeader; }));
    // At least one column, so code reading the count after an edit made here does not meet zero.
    p.push_back(integer<Pg>(kPage, QStringLiteral("Sloupce"), [](Pg &g) -> int & { return g.columns; }, 1, 20));
    p.push_back(length<Pg>(kPage, QStringLiteral("Šířka sloupce [mm]"), [](Pg &g) -> double & { return g.columnWidth; }, 0));
    p.push_back(length<Pg>(kPage, QStringLiteral("Mezera sloupců [mm]"), [](Pg &g) -> double & { return g.columnGap; }, 0));
}

// The order of the calls is the order of the list, and within it that of the entries on a tab. A
// new group of properties takes effect once it is called here.
std::vector<Prop> buildProperties()
{
    std::vector<Prop> p;
    propertiesObecne(p);
    propertiesText(p);
    propertiesPismo(p);
    propertiesRamecek(p);
    propertiesFormat(p);
    propertiesObrazek(p);
    propertiesTabulka(p);
    propertiesPas(p);
    propertiesStranka(p);
    return p;
}

} // namespace

const std::vector<ReportDesignerProperty> &ReportDesignerProperties()
{
    // Built at the first call and unchanged afterwards, so references and pointers to its entries
    // stay valid until the program ends.
    static const std::vector<ReportDesignerProperty> properties = buildProperties();
    return properties;
}

const QStringList &ReportDesignerPropertyTabs()
{
    static const QStringList tabs{kGeneral, kPage, kBand, kText, kFont, kFrame, kFormat, kPicture, kTable};
    return tabs;
}

// Compares the caption exactly and returns the first entry that also applies to the component. The
// second test is what decides between equal captions: "Pole" exists for memos, formatted texts and
// pictures. The result is null when nothing fits, and points into the shared list, so the caller
// must not delete it.
const ReportDesignerProperty *FindReportDesignerProperty(const ReportComponent &component, const QString &caption)
{
    for (const ReportDesignerProperty &p : ReportDesignerProperties())
        if (p.caption == caption && p.applies(component))
            return &p;
    return nullptr;
}

QString ReportFrameSidesText(const ReportFrame &frame)
{
    // Four sides give one word, none gives another, and a mixture lists the sides in a fixed
    // order: left and right give "vlevo vpravo". ReportParseFrameSides() reads each of these forms
    // back.
    if (frame.left && frame.top && frame.right && frame.bottom)
        return QStringLiteral("vše");
    QStringList sides;
    if (frame.left)
        sides << QStringLiteral("vlevo");
    if (frame.top)
        sides << QStringLiteral("nahoře");
    if (frame.right)
        sides << QStringLiteral("vpravo");
    if (frame.bottom)
        sides << QStringLiteral("dole");
    return sides.isEmpty() ? QStringLiteral("žádný") : sides.join(QLatin1Char(' '));
}

bool ReportParseFrameSides(const QString &text, ReportFrame &frame)
{
    // Parsing works on a copy that starts from the caller's frame, so the pen is carried over and
    // a failure halfway leaves the caller's frame untouched.
    ReportFrame f = frame;
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("vše") || t == QLatin1String("ano")) {
        // The words for yes and no are taken as all sides and no sides, and empty text also means
        // none.
        f.setAll(true);
    } else if (t == QStringLiteral("žádný") || t == QLatin1String("ne") || t.isEmpty()) {
        f.setAll(false);
    } else {
        // Cleared first, so the text gives the whole set and does not add to the old one: "vlevo
        // dole" on a full frame leaves two sides.
        f.setAll(false);
        // Spaces alone separate the words, and several in a row count as one. One unknown word
        // refuses the whole text, so "vlevo, dole" fails because of the comma stuck to the first
        // word.
        for (const QString &side : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("vlevo"))
                f.left = true;
            else if (side == QStringLiteral("nahoře"))
                f.top = true;
            else if (side == QLatin1String("vpravo"))
                f.right = true;
            else if (side == QLatin1String("dole"))
                f.bottom = true;
            else
                return false;
        }
    }
    frame = f;
    return true;
}
