#include "DrawingRenderer.h"

#include <hostsdk/changes.h>
#include <hostsdk/entities.h>
#include <hostsdk/printer.h>
#include <hostsdk/textmetrics.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <utility>

namespace dolvihost {
namespace {

constexpr int kMaxNesting = 16;  // deeper references (or a cycle) are not drawn
// Texts smaller than this on the screen are left out; up to kGreekPixels they
// are drawn as a light bar, larger ones with their characters.
constexpr double kTinyTextPixels = 1.0;
constexpr double kGreekPixels = 4.0;
// What a text counts against the scene's limit of points: its item and
// string weigh about as much as a path point does in the scene's copies of
// the paths (the drawable's, the merged and the tile's), this many times.
constexpr std::uint64_t kTextPoints = 4;
// The cost of painting one path, in path points: the view paints the tiles it
// meets when their points and calls cost less than the whole drawing.
constexpr double kPathCallPoints = 64;
// Tiles are made for drawings of at least this many drawables, about four
// drawables to a tile, at most kMaxTilesAcross tiles across.
constexpr size_t kTiledDrawables = 256;
constexpr int kMaxTilesAcross = 128;

QPointF pt(const AcGePoint3d& p) { return {p.x, p.y}; }

// Counts of points and entities add up to the largest 64-bit number and stay
// there (what a fan-out of nested references holds passes any bound).
std::uint64_t addCounts(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A count as the command line says it: a whole number up to a billion, past
// it only that it is more.
std::wstring countText(std::uint64_t n)
{
    constexpr std::uint64_t kBillion = 1'000'000'000;
    return n > kBillion ? std::wstring(L"more than 1000000000") : std::to_wstring(n);
}

QTransform toQTransform(const AcGeMatrix3d& m)
{
    const AcGePoint3d o = m * AcGePoint3d(0, 0, 0);
    const AcGePoint3d x = m * AcGePoint3d(1, 0, 0);
    const AcGePoint3d y = m * AcGePoint3d(0, 1, 0);
    return QTransform(x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y);
}

std::wstring upper(const std::wstring& s) { return QString::fromStdWString(s).toUpper().toStdWString(); }

QRgb colorOf(const AcCmColor& c)
{
    if (c.isByColor()) return qRgb(c.red(), c.green(), c.blue());
    return aciColor(c.colorIndex());
}

// A polyline's bulged segment: the arc from a to b about `centre`, drawn in
// one straight piece more than the whole 64ths of a turn it sweeps.
struct Arc {
    QPointF centre;
    double radius = 0, start = 0, sweep = 0;
    int pieces = 1;  // straight pieces it is drawn with
};

// The arc of a segment; none (pieces 1) for a straight one.
Arc arcOf(const QPointF& a, const QPointF& b, double bulge)
{
    Arc arc;
    const QPointF v = b - a;
    const double chord = std::hypot(v.x(), v.y());
    if (std::abs(bulge) < 1e-9 || chord <= 0) return arc;
    // The centre lies on the chord's left normal (right for a negative bulge).
    const QPointF mid = (a + b) / 2;
    const QPointF left(-v.y() / chord, v.x() / chord);
    arc.centre = mid + left * (chord * (1 - bulge * bulge) / (4 * bulge));
    arc.radius = std::hypot(a.x() - arc.centre.x(), a.y() - arc.centre.y());
    arc.start = std::atan2(a.y() - arc.centre.y(), a.x() - arc.centre.x());
    arc.sweep = 4 * std::atan(bulge);
    arc.pieces = std::clamp(static_cast<int>(std::abs(arc.sweep) / (M_PI / 32)) + 1, 2, 128);
    return arc;
}

// The point of a segment at piece i of arc.pieces, its ends exact.
QPointF pointOf(const Arc& arc, const QPointF& a, const QPointF& b, int i)
{
    if (i == 0) return a;
    if (i == arc.pieces) return b;
    const double ang = arc.start + arc.sweep * i / arc.pieces;
    return arc.centre + QPointF(arc.radius * std::cos(ang), arc.radius * std::sin(ang));
}

// Polygons of a wide polyline all turn the same way, so that the winding fill
// never cancels where two of them overlap.
void addOriented(QPainterPath& fills, QPolygonF q)
{
    double area = 0;
    for (int i = 0; i < q.size(); ++i) area += q[i].x() * q[(i + 1) % q.size()].y() - q[(i + 1) % q.size()].x() * q[i].y();
    if (area < 0) std::reverse(q.begin(), q.end());
    fills.addPolygon(q);
    fills.closeSubpath();
}

// A segment with a width, filled as one outline: its two edges, half the
// width to either side, joined at its ends, the width going from w0 to w1
// along it. The edges of an arc are arcs about its centre; where half the
// width is more than the radius (the width exceeds the arc's diameter) the
// inner edge stops at the centre, so that the segment fills the sector from
// the centre out to its outer edge.
void addWideSegment(QPainterPath& fills, const QPointF& a, const QPointF& b, const Arc& arc, double w0, double w1)
{
    const QPointF v = b - a;
    const double len = std::hypot(v.x(), v.y());
    if (len <= 0) return;
    QPolygonF q;
    if (arc.pieces == 1) {
        const QPointF n(-v.y() / len, v.x() / len);
        q << a + n * (w0 / 2) << b + n * (w1 / 2) << b - n * (w1 / 2) << a - n * (w0 / 2);
        addOriented(fills, q);
        return;
    }
    const int n = arc.pieces;
    q.resize(2 * (n + 1));
    for (int i = 0; i <= n; ++i) {
        const QPointF p = pointOf(arc, a, b, i);
        const double half = (w0 + (w1 - w0) * i / n) / 2;
        const QPointF out = (p - arc.centre) / arc.radius;  // away from the centre
        q[i] = p + out * half;
        q[2 * n + 1 - i] = half < arc.radius ? p - out * half : arc.centre;
    }
    addOriented(fills, q);
}

// A round joint where two wide segments meet, so that bends show no notch.
void addJoint(QPainterPath& fills, const QPointF& p, double width)
{
    if (width <= 0) return;
    QPolygonF q;
    for (int i = 0; i < 12; ++i) q << p + QPointF(std::cos(i * M_PI / 6), std::sin(i * M_PI / 6)) * (width / 2);
    addOriented(fills, q);
}

QRectF textBounds(const TextItem& t)
{
    return t.place.mapRect(QRectF(0, 0, t.width, t.height));
}

// The area of a box within the picture; none for a box that is not a number.
double areaWithin(const QRectF& box, const QRectF& picture)
{
    const QRectF b = box.normalized();
    const double w = std::min(b.right(), picture.right()) - std::max(b.left(), picture.left());
    const double h = std::min(b.bottom(), picture.bottom()) - std::max(b.top(), picture.top());
    return w > 0 && h > 0 ? w * h : 0;
}

// The subpaths of a path, each with its box and its elements [first, end).
template <typename F>
void forEachSubpath(const QPainterPath& path, F&& f)
{
    const int n = path.elementCount();
    int first = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (i > first && e.isMoveTo()) {
            f(QRectF(QPointF(left, top), QPointF(right, bottom)), first, i);
            first = i;
        }
        if (i == first) {
            left = right = e.x;
            top = bottom = e.y;
        } else {
            left = std::min(left, e.x);
            right = std::max(right, e.x);
            top = std::min(top, e.y);
            bottom = std::max(bottom, e.y);
        }
    }
    if (n > 0) f(QRectF(QPointF(left, top), QPointF(right, bottom)), first, n);
}

// Elements [first, end) of `path` added to `out`.
void appendElements(QPainterPath& out, const QPainterPath& path, int first, int end)
{
    for (int i = first; i < end; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(e);
        } else if (e.isLineTo()) {
            out.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < end) {
            out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
}

// A colour's fills, shape after shape (each with `bounds`, `first`, `end`
// as forEachSubpath gives them), under the painter's world transform: those
// in the picture that `area` allows filled, the rest drawn as their outline
// boxes.
template <typename Shapes>
void fillWithin(QPainter& p, const QTransform& worldToDevice, const QPainterPath& fills, const Shapes& shapes,
                const QColor& color, PaintArea& area)
{
    QPainterPath filled;
    filled.setFillRule(Qt::WindingFill);
    QVector<QRectF> boxes;
    for (const auto& shape : shapes) {
        const QRectF box = worldToDevice.mapRect(shape.bounds);
        if (areaWithin(box.adjusted(-1, -1, 1, 1), area.picture()) <= 0) continue;
        if (area.fill(box)) appendElements(filled, fills, shape.first, shape.end);
        else boxes.push_back(shape.bounds);
    }
    if (!filled.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(filled);
    }
    if (!boxes.isEmpty()) {
        p.setPen(QPen(color, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRects(boxes);
    }
}

const QFont& textFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(100);
        return f;
    }();
    return font;
}

}  // namespace

struct TextGlyphs {
    QList<QGlyphRun> runs;
    QPointF origin;  // where the runs are drawn from, so that the base line is at y = 0
    double advance = 0;
};

namespace {

// The text shaped as QPainter::drawText would shape it in the view's font,
// once per text.
const TextGlyphs& glyphsOf(const TextItem& t)
{
    if (!t.glyphs) {
        static const QFontMetricsF metrics(textFont());
        auto shaped = std::make_shared<TextGlyphs>();
        shaped->advance = metrics.horizontalAdvance(t.text);
        QTextLayout layout(t.text, textFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid()) {
            shaped->runs = line.glyphRuns();
            shaped->origin = QPointF(0, -line.ascent());
        }
        t.glyphs = std::move(shaped);
    }
    return *t.glyphs;
}

// Paints texts one after another in the painter's state; the pen changes
// only when the colour does.
class TextPainter {
public:
    TextPainter(QPainter& p, const QTransform& worldToDevice) : p_(p), worldToDevice_(worldToDevice) {}

    void paint(const TextItem& t, double pixelHeight, QRgb color)
    {
        if (pixelHeight < kGreekPixels) {
            bar(t, color);
            return;
        }
        static const double cap = QFontMetricsF(textFont()).capHeight();
        const TextGlyphs& shaped = glyphsOf(t);
        if (shaped.advance <= 0 || cap <= 0) return;
        if (!penSet_ || color != pen_) {
            p_.setPen(QColor::fromRgb(color));
            pen_ = color;
            penSet_ = true;
        }
        // Text space has y up; the font's y goes down. The characters fill the
        // text's measured box, so what a person sees is what selection uses.
        QTransform glyphs;
        glyphs.scale(t.width / shaped.advance, -t.height / cap);
        p_.setTransform(glyphs * t.place * worldToDevice_);
        for (const QGlyphRun& run : shaped.runs)
            p_.drawGlyphRun(shaped.origin, run);
    }

    // As paint(), a text that would be drawn in letters only when `area`
    // allows it, else as a bar or its outline box.
    void paint(const TextItem& t, double pixelHeight, QRgb color, PaintArea& area)
    {
        if (pixelHeight < kGreekPixels) {
            bar(t, color);
            return;
        }
        const QRectF box = worldToDevice_.mapRect(t.bounds);
        if (area.fill(box)) {
            paint(t, pixelHeight, color);
        } else if (area.bar(box)) {
            bar(t, color);
        } else {
            p_.setTransform(t.place * worldToDevice_);
            p_.setPen(QPen(QColor::fromRgb(color), 0));
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(QRectF(0, 0, t.width, t.height));
            penSet_ = false;
        }
    }

    // A bar where the text stands, its colour three quarters paper, so that
    // in a picture of a whole drawing the lines stay the main strokes.
    void bar(const TextItem& t, QRgb color)
    {
        const QRgb paper = paperColor().rgb();
        const QColor faint((qRed(color) + 3 * qRed(paper)) / 4, (qGreen(color) + 3 * qGreen(paper)) / 4,
                           (qBlue(color) + 3 * qBlue(paper)) / 4);
        p_.setTransform(t.place * worldToDevice_);
        p_.fillRect(QRectF(0, 0, t.width, t.height * 0.7), faint);
    }

private:
    QPainter& p_;
    const QTransform& worldToDevice_;
    bool penSet_ = false;
    QRgb pen_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- PaintArea

PaintArea::PaintArea(const QRectF& picture) : picture_(picture)
{
    left_ = barsLeft_ = kPictures * areaWithin(picture, picture);
}

double PaintArea::within(const QRectF& deviceBox) const { return areaWithin(deviceBox, picture_); }

// Takes a box's area from one allowance; the first box that does not fit ends
// that allowance for the rest of the paint.
static bool takeFrom(double& left, bool& full, double area)
{
    if (full) return false;
    if (area <= left) {
        left -= area;
        return true;
    }
    full = true;
    return false;
}

bool PaintArea::fill(const QRectF& deviceBox) { return !full_ && takeFrom(left_, full_, within(deviceBox)); }

bool PaintArea::bar(const QRectF& deviceBox) { return !barsFull_ && takeFrom(barsLeft_, barsFull_, within(deviceBox)); }

QRgb aciColor(int index)
{
    static const QRgb basic[10] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 0),
                                   qRgb(0, 255, 255),   qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 0, 0),
                                   qRgb(128, 128, 128), qRgb(192, 192, 192)};
    if (index <= 0 || index > 255) return basic[7];
    if (index < 10) return basic[index];
    if (index >= 250) {
        const int g = 51 + (index - 250) * 40;
        return qRgb(g, g, g);
    }
    // 10..249: 24 hues of 15 degrees; in each, five shades, each full and pale.
    const int hue = (index - 10) / 10 * 15;
    const int step = (index - 10) % 10;
    static const double value[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const double v = value[step / 2];
    const double s = (step % 2) ? 0.5 : 1.0;
    return QColor::fromHsvF(hue / 360.0, s, v).rgb();
}

QColor paperColor() { return QColor(Qt::white); }

AcDbObjectId spaceToDraw(AcDbDatabase* db) { return db ? db->currentSpaceId() : AcDbObjectId::kNull; }

// ---------------------------------------------------------------- Drawable

Drawable::Part& Drawable::part(QRgb color)
{
    for (Part& p : parts)
        if (p.color == color) return p;
    parts.push_back(Part{color, {}, {}});
    parts.back().fills.setFillRule(Qt::WindingFill);
    return parts.back();
}

namespace {

// The colours a part of a block picture takes from the reference that places
// it. Both are transparent, so never the colour of anything drawn (every
// colour of the drawing is opaque).
constexpr QRgb kPlacerLayerColor = 1;  // on layer "0", ByLayer: the colour of the reference's layer
constexpr QRgb kPlacerColor = 2;       // ByBlock: the reference's colour

// What the two colours above are where a picture is placed; by default they
// stay as they are.
struct PlacedColors {
    QRgb layer = kPlacerLayerColor;
    QRgb block = kPlacerColor;

    QRgb operator()(QRgb c) const { return c == kPlacerLayerColor ? layer : c == kPlacerColor ? block : c; }
};

// The paths and texts of `other` placed by `t` into `out`, their colours
// resolved by `colors`; bounds and blocks are left to the caller.
void appendPlaced(Drawable& out, const Drawable& other, const QTransform& t, const PlacedColors& colors = {})
{
    for (const Drawable::Part& p : other.parts) {
        Drawable::Part& mine = out.part(colors(p.color));
        if (!p.strokes.isEmpty()) mine.strokes.addPath(t.map(p.strokes));
        if (!p.fills.isEmpty()) mine.fills.addPath(t.map(p.fills));
    }
    for (TextItem ti : other.texts) {
        ti.place = ti.place * t;
        ti.bounds = textBounds(ti);
        ti.color = colors(ti.color);
        out.texts.push_back(std::move(ti));
    }
}

// Path points and texts, as they count against the scene's limit. A path
// with nothing in it still holds the point Qt starts every path with.
std::uint64_t pointsOf(const Drawable& d)
{
    auto points = [](const QPainterPath& path) {
        return path.isEmpty() ? std::uint64_t(0) : static_cast<std::uint64_t>(path.elementCount());
    };
    std::uint64_t n = static_cast<std::uint64_t>(d.texts.size()) * kTextPoints;
    for (const Drawable::Part& p : d.parts) n += points(p.strokes) + points(p.fills);
    return n;
}

}  // namespace

void Drawable::add(const Drawable& other, const QTransform& t)
{
    appendPlaced(*this, other, t);
    if (!other.bounds.isNull()) bounds = bounds.isNull() ? t.mapRect(other.bounds) : bounds.united(t.mapRect(other.bounds));
    blocks.insert(other.blocks.begin(), other.blocks.end());
}

// ---------------------------------------------------------------- reading entities

// Inside a block, an entity on layer "0" is on the placing reference's layer
// and its ByLayer and ByBlock colours are the reference's (kPlacerLayerColor,
// kPlacerColor); outside, ByBlock is `blockColor` (an attribute's reference's).
struct ReadContext {
    bool inBlock = false;
    QRgb blockColor = 0;
    int depth = 0;
};

// A block definition at one depth of nesting, read once: its entities in
// order, runs of entities other than references drawn into one drawable,
// references to other definitions kept as placements of their own pictures.
// Colours taken from the placing reference are resolved where it is placed,
// so one picture serves references on every layer and in every colour.
// Whatever draws nothing is dropped, so that placing a picture walks only what
// it draws.
struct BlockPicture {
    struct Step {
        Drawable direct;  // when nested is null
        const BlockPicture* nested = nullptr;
        QTransform place;  // the nested definition into this one
        // The nested reference's layer colour and colour, as this picture's
        // parts hold colours.
        QRgb layerColor = 0, color = 0;
        std::uint64_t points = 0;    // of direct
        std::uint64_t entities = 0;  // read into direct
    };
    std::deque<Step> steps;  // a step stays where it is while later ones are added
    QRectF bounds;           // everything, nested included, as Drawable::add unites them
    std::set<Adesk::UInt64> blocks;
    std::uint64_t points = 0;    // everything drawn in full, each placement of a nested picture one
    std::uint64_t entities = 0;  // everything read in full that draws
};

struct DrawingScene::BlockPictures {
    std::map<std::pair<Adesk::UInt64, int>, std::unique_ptr<BlockPicture>> byKey;  // block, depth
};

namespace {

// What the entities read may still draw; once something did not fit, the
// rest is only counted.
struct Budget {
    std::uint64_t left = DrawingScene::kMaxPoints;
    std::uint64_t used = 0, leftOut = 0;
    std::uint64_t boxed = 0;  // references of the space drawn as their outline boxes
    bool full = false;
    bool refused = false;  // something did not fit (and is counted in leftOut)

    bool take(std::uint64_t points)
    {
        if (full || points > left) {
            full = refused = true;
            return false;
        }
        left -= points;
        used += points;
        return true;
    }
    void leaveOut(std::uint64_t entities)
    {
        refused = true;
        leftOut = addCounts(leftOut, entities);
    }
};

// The colours of a nested picture where its step is placed under `outer`.
PlacedColors nestedColors(const BlockPicture::Step& step, const PlacedColors& outer)
{
    return PlacedColors{outer(step.layerColor), outer(step.color)};
}

// The picture's paths and texts placed by `t` into `out`, in the order of its
// entities. Every step draws something, so the walk costs what it draws.
void placeAll(const BlockPicture& pic, const QTransform& t, const PlacedColors& colors, Drawable& out)
{
    for (const BlockPicture::Step& step : pic.steps) {
        if (step.nested) placeAll(*step.nested, step.place * t, nestedColors(step, colors), out);
        else appendPlaced(out, step.direct, t, colors);
    }
}

// As placeAll, in drawing order as far as the budget goes: a nested picture
// that fits is placed whole, one that does not is entered, and from the first
// entity that does not fit on the rest is only counted. The walk enters at
// most one picture a level, so it costs what is drawn and what the file holds.
// True when the picture was drawn whole.
bool place(const BlockPicture& pic, const QTransform& t, const PlacedColors& colors, Drawable& out, Budget& budget)
{
    if (pic.points == 0) return true;  // draws nothing
    if (budget.full) {
        budget.leaveOut(pic.entities);
        return false;
    }
    if (budget.take(pic.points)) {
        placeAll(pic, t, colors, out);
        return true;
    }
    budget.full = false;  // not all of it: as much as fits
    for (const BlockPicture::Step& step : pic.steps) {
        if (step.nested) {
            if (budget.take(1)) place(*step.nested, step.place * t, nestedColors(step, colors), out, budget);
            else budget.leaveOut(step.nested->entities);
        } else if (budget.take(step.points)) {
            appendPlaced(out, step.direct, t, colors);
        } else {
            budget.leaveOut(step.entities);
        }
    }
    return false;
}
}  // namespace

// Reads entities into drawables: colours by layer, ByBlock and layer "0" inside
// a block taking the reference's, hidden layers and invisible attributes left out.
class EntityReader {
public:
    // The block pictures are the scene's while it updates, else the reader's own.
    // `pointsLeft`: what the entities read may still draw of the scene's limit;
    // `full`: an entity before them did not fit, so they draw nothing.
    explicit EntityReader(const DrawingScene& scene, std::uint64_t pointsLeft = DrawingScene::kMaxPoints,
                          bool full = false)
        : scene_(scene), pictures_(scene.pictures_ ? scene.pictures_.get() : &own_)
    {
        budget_.left = pointsLeft;
        budget_.full = full;
    }

    using Context = ReadContext;

    // The status of the open: eWasErased for an erased entity (nothing drawn),
    // eWasOpenForWrite when a command holds it just now.
    Acad::ErrorStatus read(AcDbObjectId id, Drawable& out, const Context& ctx = Context())
    {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
        if (ent.openStatus() != Acad::eOk) return ent.openStatus();
        ++read_;
        draw(ent.object(), out, ctx);
        return Acad::eOk;
    }

    void draw(const AcDbEntity* ent, Drawable& out, const Context& ctx)
    {
        if (!ent || ent->visibility() == AcDb::kInvisible) return;
        // On layer "0" in a definition, an entity is on its reference's layer,
        // which is shown wherever the reference is drawn.
        const std::wstring& layer = ent->layerName();
        const bool placersLayer = ctx.inBlock && layer == L"0";
        if (!placersLayer && layerHidden(layer)) return;
        const QRgb layerColor = placersLayer ? kPlacerLayerColor : colorOfLayer(layer);
        const QRgb color = resolve(ent->color(), layerColor, ctx);
        if (const auto* ref = AcDbBlockReference::cast(ent)) {
            drawReference(ref, out, color, layerColor, ctx);
            return;
        }
        if (building_) {
            // In a definition: counted where the definition is placed.
            drawShape(ent, out, color);
            return;
        }
        // An entity of the space, or an attribute of a reference there: drawn
        // when it fits what is left of the limit, else left out (its box
        // still counts in the extents).
        Drawable mine;
        drawShape(ent, mine, color);
        const std::uint64_t points = pointsOf(mine);
        if (points > 0 && !budget_.take(points)) {
            budget_.leaveOut(1);
            mine.parts.clear();
            mine.texts.clear();
        }
        if (out.parts.empty() && out.texts.empty() && out.bounds.isNull()) {
            out.parts = std::move(mine.parts);
            out.texts = std::move(mine.texts);
            out.bounds = mine.bounds;
        } else {
            appendPlaced(out, mine, QTransform());
            if (!mine.bounds.isNull()) grow(out, mine.bounds);
        }
    }

    int entitiesRead() const { return read_; }
    // What the entities read so far drew and left out.
    const Budget& budget() const { return budget_; }

private:
    // What one entity other than a reference draws, in full.
    void drawShape(const AcDbEntity* ent, Drawable& out, QRgb color)
    {
        if (const auto* line = AcDbLine::cast(ent)) {
            QPainterPath& s = out.part(color).strokes;
            s.moveTo(pt(line->startPoint()));
            s.lineTo(pt(line->endPoint()));
            grow(out, QRectF(pt(line->startPoint()), pt(line->endPoint())).normalized());
        } else if (const auto* pl = AcDbPolyline::cast(ent)) {
            drawPolyline(pl, out, color);
        } else if (const auto* c = AcDbCircle::cast(ent)) {
            const QRectF box(c->center().x - c->radius(), c->center().y - c->radius(), 2 * c->radius(), 2 * c->radius());
            out.part(color).strokes.addEllipse(box);
            grow(out, box);
        } else if (const auto* att = AcDbAttribute::cast(ent)) {
            if (!att->isInvisible()) drawText(att, out, color);
        } else if (const auto* def = AcDbAttributeDefinition::cast(ent)) {
            // In a definition only constant attributes show; the references'
            // own attributes stand for the others.
            if (def->isConstant() && !def->isInvisible()) drawText(def, out, color);
        } else if (const auto* text = AcDbText::cast(ent)) {
            drawText(text, out, color);
        } else if (const auto* mt = AcDbMText::cast(ent)) {
            drawMText(mt, out, color);
        }
    }

    bool layerHidden(const std::wstring& layer) const
    {
        auto it = scene_.layers_.find(upper(layer));
        return it != scene_.layers_.end() && it->second.hidden;
    }

    QRgb colorOfLayer(const std::wstring& layer) const
    {
        auto it = scene_.layers_.find(upper(layer));
        return it != scene_.layers_.end() ? it->second.color : aciColor(7);
    }

    static QRgb resolve(const AcCmColor& c, QRgb layerColor, const Context& ctx)
    {
        if (c.isByBlock()) return ctx.inBlock ? kPlacerColor : ctx.blockColor ? ctx.blockColor : aciColor(7);
        if (c.isByLayer()) return layerColor;
        return colorOf(c);
    }

    static void grow(Drawable& d, const QRectF& r)
    {
        const QRectF box = r.isNull() ? r.adjusted(-1e-9, -1e-9, 1e-9, 1e-9) : r;
        d.bounds = d.bounds.isNull() ? box : d.bounds.united(box);
    }

    // Segments without width are stroked, a run of them as one line through
    // its vertices; a segment with a width is filled as its outline, with a
    // round joint where it meets another such segment.
    void drawPolyline(const AcDbPolyline* pl, Drawable& out, QRgb color)
    {
        const unsigned n = pl->numVerts();
        if (n == 0) return;
        const unsigned segments = pl->isClosed() ? n : n - 1;
        AcGePoint2d first;
        pl->getPointAt(0, first);
        QRectF box(QPointF(first.x, first.y), QSizeF(0, 0));
        Drawable::Part& part = out.part(color);
        double maxWidth = 0, lastEnd = 0, firstStart = 0;
        bool inRun = false;  // the strokes go on from the last vertex
        for (unsigned i = 0; i < segments; ++i) {
            AcGePoint2d pa, pb;
            double bulge = 0, sw = 0, ew = 0;
            pl->getPointAt(i, pa);
            pl->getPointAt((i + 1) % n, pb);
            pl->getBulgeAt(i, bulge);
            pl->getWidthsAt(i, sw, ew);
            const QPointF a(pa.x, pa.y), b(pb.x, pb.y);
            const Arc arc = arcOf(a, b, bulge);
            for (int k = 1; k <= arc.pieces; ++k) {
                const QPointF p = pointOf(arc, a, b, k);
                box.setLeft(std::min(box.left(), p.x()));
                box.setRight(std::max(box.right(), p.x()));
                box.setTop(std::min(box.top(), p.y()));
                box.setBottom(std::max(box.bottom(), p.y()));
            }
            if (sw <= 0 && ew <= 0) {
                if (!inRun) part.strokes.moveTo(a);
                for (int k = 1; k <= arc.pieces; ++k) part.strokes.lineTo(pointOf(arc, a, b, k));
                inRun = true;
                lastEnd = 0;
                continue;
            }
            inRun = false;
            maxWidth = std::max({maxWidth, sw, ew});
            if (i == 0) firstStart = sw;
            else addJoint(part.fills, a, std::min(lastEnd, sw));
            addWideSegment(part.fills, a, b, arc, sw, ew);
            lastEnd = ew;
        }
        // A closed polyline's last segment meets its first.
        if (pl->isClosed() && segments > 1) addJoint(part.fills, QPointF(first.x, first.y), std::min(lastEnd, firstStart));
        grow(out, box.adjusted(-maxWidth / 2, -maxWidth / 2, maxWidth / 2, maxWidth / 2));
    }

    void addText(Drawable& out, QRgb color, const QString& s, const QPointF& at, double rotation, double width,
                 double height)
    {
        if (s.isEmpty() || height <= 0) return;
        TextItem t;
        t.text = s;
        t.place.translate(at.x(), at.y());
        t.place.rotateRadians(rotation);
        t.width = width;
        t.height = height;
        t.color = color;
        t.bounds = textBounds(t);
        grow(out, t.bounds);
        out.texts.push_back(std::move(t));
    }

    void drawText(const AcDbText* text, Drawable& out, QRgb color)
    {
        const std::wstring s = text->textStringConst();
        addText(out, color, QString::fromStdWString(s), pt(text->position()), text->rotation(),
                hostsdk::textmetrics::textWidth(s, text->height(), text->widthFactor()), text->height());
    }

    void drawMText(const AcDbMText* mt, Drawable& out, QRgb color)
    {
        const std::wstring contents = mt->contentsConst();
        const double h = mt->textHeight();
        const double w = mt->actualWidth(), totalH = mt->actualHeight();
        const int a = static_cast<int>(mt->attachment());
        // Column and row of the attachment point: left/centre/right and
        // top/middle/bottom; the other kinds are placed top left, as the
        // drawing measures them for selection.
        const int col = a >= 1 && a <= 9 ? (a - 1) % 3 : 0;
        const int row = a >= 1 && a <= 9 ? (a - 1) / 3 : 0;
        const double left = -w * col / 2.0;
        const double top = row == 0 ? 0 : row == 1 ? totalH / 2 : totalH;
        QTransform place;
        place.translate(mt->location().x, mt->location().y);
        place.rotateRadians(mt->rotation());
        const auto lines = hostsdk::textmetrics::mtextLines(contents);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double lw = hostsdk::textmetrics::textWidth(lines[i], h);
            const double x = left + (w - lw) * col / 2.0;
            const double baseline = top - h - static_cast<double>(i) * h * (1 + hostsdk::textmetrics::kMTextLineGap);
            if (lines[i].empty()) continue;
            const QPointF at = place.map(QPointF(x, baseline));
            addText(out, color, QString::fromStdWString(lines[i]), at, mt->rotation(), lw, h);
        }
    }

    // `layerColor`: the colour of the reference's layer, `color` its own (in a
    // definition either may be one the placing reference gives).
    void drawReference(const AcDbBlockReference* ref, Drawable& out, QRgb color, QRgb layerColor, const Context& ctx)
    {
        if (ctx.depth >= kMaxNesting) return;
        const QTransform t = toQTransform(ref->blockTransform());
        Drawable* attributesOut = &out;
        if (const BlockPicture* pic = picture(ref->blockTableRecord(), ctx.depth + 1)) {
            if (building_) {
                // Inside a definition: a placement, and its attributes after it.
                BlockPicture::Step& step = building_->steps.emplace_back();
                step.nested = pic;
                step.place = t;
                step.layerColor = layerColor;
                step.color = color;
                attributesOut = &building_->steps.emplace_back().direct;
            } else {
                if (!pic->bounds.isNull())
                    out.bounds = out.bounds.isNull() ? t.mapRect(pic->bounds) : out.bounds.united(t.mapRect(pic->bounds));
                out.blocks.insert(pic->blocks.begin(), pic->blocks.end());
                // In full while the scene's limit allows; a reference not
                // drawn whole is also drawn as its outline box, so that every
                // one shows.
                if (!place(*pic, t, PlacedColors{layerColor, color}, out, budget_) && !pic->bounds.isNull()) {
                    out.part(color).strokes.addPolygon(t.map(QPolygonF(pic->bounds)));
                    budget_.boxed = addCounts(budget_.boxed, 1);
                }
            }
        }
        // The reference's own attributes, already placed in the world; ByBlock
        // gives them the reference's colour, their layer stays their own.
        Context attributes = ctx;
        attributes.blockColor = color;
        attributes.inBlock = false;
        std::unique_ptr<AcDbObjectIterator> atts(ref->attributeIterator());
        for (; atts && !atts->done(); atts->step()) {
            if (ref->isDatabaseResident()) read(atts->objectId(), *attributesOut, attributes);
            else if (AcDbEntity* e = atts->entity()) draw(e, *attributesOut, attributes);
        }
    }

    // The definition drawn at the depth, read at its first use in this update;
    // null when it cannot be opened.
    const BlockPicture* picture(AcDbObjectId block, int depth)
    {
        Context inner;
        inner.inBlock = true;
        inner.depth = depth;
        auto key = std::make_pair(block.handle(), depth);
        auto found = pictures_->byKey.find(key);
        if (found != pictures_->byKey.end()) return found->second.get();
        AcDbObjectPointer<AcDbBlockTableRecord> btr(block, AcDb::kForRead);
        if (btr.openStatus() != Acad::eOk) return nullptr;
        auto pic = std::make_unique<BlockPicture>();
        pic->blocks.insert(btr->objectId().handle());
        // The entities of the definition count once, where they are drawn.
        const int readBefore = read_;
        BlockPicture* const outer = building_;
        building_ = pic.get();
        AcDbBlockTableRecordIterator* raw = nullptr;
        if (btr->newIterator(raw) == Acad::eOk && raw) {
            std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
            for (; !it->done(); it->step()) {
                AcDbObjectId id;
                if (it->getEntityId(id) != Acad::eOk) continue;
                if (pic->steps.empty() || pic->steps.back().nested) pic->steps.emplace_back();
                BlockPicture::Step& into = pic->steps.back();
                const int before = read_;
                read(id, into.direct, inner);
                // A reference added its placement and a step for its
                // attributes after `into`: it and its attributes count there.
                pic->steps.back().entities += static_cast<std::uint64_t>(read_ - before);
            }
        }
        building_ = outer;
        read_ = readBefore;
        std::deque<BlockPicture::Step> drawing;  // the steps that draw something
        for (BlockPicture::Step& step : pic->steps) {
            if (step.nested) {
                const BlockPicture& child = *step.nested;
                if (!child.bounds.isNull()) {
                    const QRectF b = step.place.mapRect(child.bounds);
                    pic->bounds = pic->bounds.isNull() ? b : pic->bounds.united(b);
                }
                pic->blocks.insert(child.blocks.begin(), child.blocks.end());
                if (child.points == 0) continue;
                pic->points = addCounts(pic->points, addCounts(1, child.points));
                pic->entities = addCounts(pic->entities, child.entities);
            } else {
                step.points = pointsOf(step.direct);
                if (!step.direct.bounds.isNull())
                    pic->bounds = pic->bounds.isNull() ? step.direct.bounds : pic->bounds.united(step.direct.bounds);
                if (step.points == 0) continue;
                pic->points = addCounts(pic->points, step.points);
                pic->entities = addCounts(pic->entities, step.entities);
            }
            drawing.push_back(std::move(step));
        }
        pic->steps = std::move(drawing);
        const BlockPicture* result = pic.get();
        pictures_->byKey.emplace(std::move(key), std::move(pic));
        return result;
    }

    const DrawingScene& scene_;
    DrawingScene::BlockPictures own_;
    DrawingScene::BlockPictures* pictures_;
    BlockPicture* building_ = nullptr;  // the definition being read, if any
    Budget budget_;
    int read_ = 0;
};

// ---------------------------------------------------------------- the scene

namespace {

// The scenes in being: what one of them said of a drawing the others need not
// say again (the window's view and a picture of the same drawing).
std::vector<const DrawingScene*>& liveScenes()
{
    static std::vector<const DrawingScene*> scenes;
    return scenes;
}

}  // namespace

DrawingScene::DrawingScene()
{
    liveScenes().push_back(this);
    listenerKey_ = hostsdk::addObjectChangeListener([this](AcDbDatabase* db, AcDbObjectId id) {
        if (db && db == db_) pending_.push_back(id);
    });
}

DrawingScene::~DrawingScene()
{
    hostsdk::removeObjectChangeListener(listenerKey_);
    auto& scenes = liveScenes();
    scenes.erase(std::remove(scenes.begin(), scenes.end(), this), scenes.end());
}

void DrawingScene::setDatabase(AcDbDatabase* db)
{
    db_ = db;
    space_ = AcDbObjectId::kNull;
    entitiesRead_ = 0;
    said_.clear();
    cutSaid_ = false;
    invalidateAll();
}

void DrawingScene::invalidateAll()
{
    all_ = true;
    pending_.clear();
}

void DrawingScene::readLayers()
{
    layers_.clear();
    AcDbLayerTable* table = nullptr;
    if (!db_ || db_->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
    AcDbLayerTableIterator* raw = nullptr;
    if (table->newIterator(raw) == Acad::eOk && raw) {
        std::unique_ptr<AcDbLayerTableIterator> it(raw);
        for (; !it->done(); it->step()) {
            AcDbLayerTableRecord* rec = nullptr;
            if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
            const ACHAR* name = nullptr;
            rec->getName(name);
            Layer l;
            l.color = colorOf(rec->color());
            l.hidden = rec->isOff() || rec->isFrozen();
            if (name) layers_[upper(name)] = l;
            rec->close();
        }
    }
    table->close();
}

void DrawingScene::syncOrder()
{
    order_.clear();
    AcDbObjectPointer<AcDbBlockTableRecord> space(spaceToDraw(db_), AcDb::kForRead);
    if (space.openStatus() != Acad::eOk) return;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (space->newIterator(raw) != Acad::eOk || !raw) return;
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        if (it->getEntityId(id) == Acad::eOk) order_.push_back(id);
    }
}

bool DrawingScene::rebuild(AcDbObjectId id, std::uint64_t left, bool full)
{
    const Adesk::UInt64 handle = id.handle();
    EntityReader reader(*this, left, full);
    Drawable d;
    const Acad::ErrorStatus es = reader.read(id, d);
    if (es == Acad::eWasOpenForWrite) {
        pending_.push_back(id);  // held by a command just now: read it next time
        return true;
    }
    if (es != Acad::eOk) {
        cache_.erase(handle);
        costs_.erase(handle);
        order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
        return false;
    }
    ++entitiesRead_;
    const Budget& spent = reader.budget();
    costs_[handle] = Cost{left, full, spent.used, spent.leftOut, spent.boxed, spent.refused};
    cache_[handle] = std::move(d);
    return true;
}

void DrawingScene::rebuildInOrder(const std::set<Adesk::UInt64>& changed)
{
    std::uint64_t used = 0;
    bool full = false;
    const std::vector<AcDbObjectId> ids = order_;  // rebuild() drops what is gone
    for (const AcDbObjectId& id : ids) {
        const Adesk::UInt64 handle = id.handle();
        const std::uint64_t left = used < kMaxPoints ? kMaxPoints - used : 0;
        auto cost = costs_.find(handle);
        bool again = cost == costs_.end() || !cache_.count(handle) || changed.count(handle);
        if (!again) {
            // An entity drawn whole is drawn the same while it fits; one the
            // limit cut short only from the same place in the limit.
            const Cost& c = cost->second;
            if (c.refused) again = full ? !c.full : (c.full || c.left != left);
            else again = c.points > 0 && (full || c.points > left);
        }
        if (again && !rebuild(id, left, full)) continue;
        cost = costs_.find(handle);
        if (cost == costs_.end()) continue;  // held open before it was ever read
        used = addCounts(used, cost->second.points);
        full = full || cost->second.refused;
    }
}

void DrawingScene::rebuildAll()
{
    cache_.clear();
    costs_.clear();
    readLayers();
    syncOrder();
    rebuildInOrder({});
}

// What one changed object affects: itself when it is an entity of the space,
// the reference that owns it when it is an attribute, references of a block
// definition it belongs to, everything when it is a layer.
void DrawingScene::classify(AcDbObjectId id, std::vector<AcDbObjectId>& entities, bool& all,
                            std::set<Adesk::UInt64>& blocks)
{
    AcDbObject* obj = nullptr;
    if (acdbOpenAcDbObject(obj, id, AcDb::kForRead, true) != Acad::eOk) {
        if (!id.isNull()) pending_.push_back(id);
        return;
    }
    const AcDbObjectId owner = obj->ownerId();
    const AcDbObjectId space = spaceToDraw(db_);
    if (AcDbLayerTableRecord::cast(obj)) all = true;
    else if (AcDbBlockTableRecord::cast(obj)) blocks.insert(id.handle());  // also the space: new entities
    else if (AcDbAttribute::cast(obj)) entities.push_back(owner);
    else if (AcDbEntity::cast(obj)) {
        if (owner == space) entities.push_back(id);
        else blocks.insert(owner.handle());
    }
    obj->close();
}

bool DrawingScene::update()
{
    // Another space made current: everything is drawn anew.
    if (db_ && spaceToDraw(db_) != space_) {
        space_ = spaceToDraw(db_);
        invalidateAll();
    }
    if (!dirty() || !db_) {
        if (!db_ && !order_.empty()) {
            order_.clear();
            cache_.clear();
            costs_.clear();
            merge();
            return true;
        }
        return false;
    }
    // Block definitions are read once for all the references this update
    // draws, and let go with it.
    pictures_ = std::make_unique<BlockPictures>();
    struct Release {
        std::unique_ptr<BlockPictures>& pictures;
        ~Release() { pictures.reset(); }
    } release{pictures_};
    if (all_) {
        all_ = false;
        pending_.clear();
        rebuildAll();
        merge();
        return true;
    }
    std::vector<AcDbObjectId> changed;
    changed.swap(pending_);
    std::vector<AcDbObjectId> entities;
    bool all = false;
    std::set<Adesk::UInt64> blocks;
    for (const AcDbObjectId& id : changed) classify(id, entities, all, blocks);
    if (all) {
        pending_.clear();
        rebuildAll();
        merge();
        return true;
    }
    const Adesk::UInt64 spaceHandle = spaceToDraw(db_).handle();
    if (blocks.count(spaceHandle)) {
        // Entities were added to (or removed from) the space.
        syncOrder();
        for (const AcDbObjectId& id : order_)
            if (!cache_.count(id.handle())) entities.push_back(id);
        blocks.erase(spaceHandle);
    }
    if (!blocks.empty()) {
        for (const auto& [handle, d] : cache_)
            for (Adesk::UInt64 b : blocks)
                if (d.blocks.count(b)) {
                    AcDbObjectId id;
                    if (db_->getAcDbObjectId(id, false, AcDbHandle(handle)) == Acad::eOk) entities.push_back(id);
                    break;
                }
    }
    // What changed is read again in drawing order, with what comes after it
    // that the limit now leaves more or less; what left the space is let go.
    std::set<Adesk::UInt64> handles;
    for (const AcDbObjectId& id : entities) handles.insert(id.handle());
    for (const AcDbObjectId& id : order_) handles.erase(id.handle());
    for (Adesk::UInt64 gone : handles) {
        cache_.erase(gone);
        costs_.erase(gone);
    }
    handles.clear();
    for (const AcDbObjectId& id : entities) handles.insert(id.handle());
    rebuildInOrder(handles);
    merge();
    return true;
}

void DrawingScene::merge()
{
    merged_.clear();
    texts_.clear();
    textRuns_.clear();
    extents_ = QRectF();
    points_ = 0;
    pointsUsed_ = leftOutTotal_ = boxedTotal_ = 0;
    std::vector<const Drawable*> drawn;
    for (const AcDbObjectId& id : order_) {
        auto it = cache_.find(id.handle());
        if (it == cache_.end()) continue;
        const Drawable& d = it->second;
        auto cost = costs_.find(id.handle());
        if (cost != costs_.end()) {
            pointsUsed_ = addCounts(pointsUsed_, cost->second.points);
            leftOutTotal_ = addCounts(leftOutTotal_, cost->second.leftOut);
            boxedTotal_ = addCounts(boxedTotal_, cost->second.boxed);
        }
        if (!d.parts.empty() && !d.bounds.isNull()) drawn.push_back(&d);
        for (const Drawable::Part& p : d.parts) {
            auto& m = merged_[p.color];
            if (m.second.isEmpty()) m.second.setFillRule(Qt::WindingFill);
            if (!p.strokes.isEmpty()) m.first.addPath(p.strokes);
            if (!p.fills.isEmpty()) m.second.addPath(p.fills);
        }
        if (!d.texts.empty()) {
            TextRun run;
            run.first = texts_.size();
            for (const TextItem& t : d.texts) {
                texts_.push_back(&t);
                run.bounds = run.bounds.isNull() ? t.bounds : run.bounds.united(t.bounds);
                run.maxHeight = std::max(run.maxHeight, t.height);
            }
            run.end = texts_.size();
            textRuns_.push_back(run);
        }
        if (!d.bounds.isNull()) extents_ = extents_.isNull() ? d.bounds : extents_.united(d.bounds);
    }
    for (const auto& [color, paths] : merged_) points_ += paths.first.elementCount() + paths.second.elementCount();
    fillShapes_.clear();
    fillArea_ = textArea_ = 0;
    for (const auto& [color, paths] : merged_) {
        if (paths.second.isEmpty()) continue;
        std::vector<FillShape>& shapes = fillShapes_[color];
        forEachSubpath(paths.second, [&](const QRectF& bounds, int first, int end) {
            shapes.push_back(FillShape{bounds, first, end});
            fillArea_ += bounds.width() * bounds.height();
        });
    }
    for (const TextItem* t : texts_) textArea_ += t->bounds.width() * t->bounds.height();
    mergeTiles(drawn);
    reportLeftOut();
}

void DrawingScene::mergeTiles(const std::vector<const Drawable*>& drawn)
{
    tiles_.clear();
    if (drawn.size() < kTiledDrawables || extents_.isNull()) return;
    const int across = std::clamp(static_cast<int>(std::ceil(std::sqrt(drawn.size() / 4.0))), 1, kMaxTilesAcross);
    const double cellWidth = std::max(extents_.width(), 1e-9) / across;
    const double cellHeight = std::max(extents_.height(), 1e-9) / across;
    std::vector<int> tileOfCell(static_cast<size_t>(across) * static_cast<size_t>(across), -1);
    auto cell = [across](double offset, double size) {
        const double at = std::floor(offset / size);
        return at >= 0 ? static_cast<int>(std::min(at, static_cast<double>(across - 1))) : 0;  // NaN: 0
    };
    for (const Drawable* d : drawn) {
        const QPointF c = d->bounds.center();
        int& index = tileOfCell[static_cast<size_t>(cell(c.y() - extents_.top(), cellHeight)) * static_cast<size_t>(across) +
                                static_cast<size_t>(cell(c.x() - extents_.left(), cellWidth))];
        if (index < 0) {
            index = static_cast<int>(tiles_.size());
            tiles_.emplace_back().bounds = d->bounds;
        }
        Tile& tile = tiles_[static_cast<size_t>(index)];
        tile.bounds = tile.bounds.united(d->bounds);
        for (const Drawable::Part& part : d->parts) {
            auto at = std::lower_bound(tile.paths.begin(), tile.paths.end(), part.color,
                                       [](const Tile::Paths& t, QRgb color) { return t.color < color; });
            if (at == tile.paths.end() || at->color != part.color) {
                at = tile.paths.insert(at, Tile::Paths{part.color, {}, {}});
                at->fills.setFillRule(Qt::WindingFill);
            }
            if (!part.strokes.isEmpty()) at->strokes.addPath(part.strokes);
            if (!part.fills.isEmpty()) at->fills.addPath(part.fills);
        }
    }
    for (Tile& tile : tiles_)
        for (const Tile::Paths& paths : tile.paths) tile.points += paths.strokes.elementCount() + paths.fills.elementCount();
}

bool DrawingScene::saidOf(const AcDbDatabase* db, const std::wstring& line) const
{
    return db == db_ && line == said_;
}

void DrawingScene::reportLeftOut()
{
    if (leftOutTotal_ == 0 && boxedTotal_ == 0) {
        said_.clear();
        return;
    }
    // Counts past a billion read the same however large they grow: a line
    // that would read as the last one said is not said again.
    const std::wstring line = hostsdk::formatWideV(
        L"\nThe view draws %ls block references as their outline boxes and leaves out %ls entities: drawing them "
        L"all would pass its limit of %llu points (one per straight segment of a line or polyline and one where it "
        L"starts; arcs, circles, widths and texts count more).\n",
        countText(boxedTotal_).c_str(), countText(leftOutTotal_).c_str(),
        static_cast<unsigned long long>(kMaxPoints));
    if (line == said_) return;
    const bool said = std::any_of(liveScenes().begin(), liveScenes().end(), [this, &line](const DrawingScene* other) {
        return other != this && other->saidOf(db_, line);
    });
    said_ = line;
    if (!said) acutPrintf(L"%ls", line.c_str());
}

void DrawingScene::paintPathsOnly(QPainter& p, const QTransform& worldToDevice) const
{
    p.setTransform(worldToDevice);
    for (const auto& [color, paths] : merged_) {
        if (!paths.first.isEmpty()) {
            p.setPen(QPen(QColor::fromRgb(color), 0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(paths.first);
        }
        if (!paths.second.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgb(color));
            p.drawPath(paths.second);
        }
    }
}

namespace {

// Boxes that meet, edges included (a horizontal line's box has no height).
bool meets(const QRectF& a, const QRectF& b)
{
    return b.left() <= a.right() && a.left() <= b.right() && b.top() <= a.bottom() && a.top() <= b.bottom();
}

}  // namespace

void DrawingScene::paintPaths(QPainter& p, const QTransform& worldToDevice, const QRectF& visible, double scale) const
{
    // A one-pixel pen reaches past its line by under a pixel.
    const double margin = 2 / scale;
    if (tiles_.empty() || !std::isfinite(margin)) {
        paintPathsOnly(p, worldToDevice);
        return;
    }
    const QRectF near = visible.adjusted(-margin, -margin, margin, margin);
    std::vector<const Tile*> seen;
    double cost = 0;
    for (const Tile& tile : tiles_) {
        if (!meets(near, tile.bounds)) continue;
        seen.push_back(&tile);
        cost += tile.points + 2 * kPathCallPoints * static_cast<double>(tile.paths.size());
    }
    if (cost >= points_) {
        paintPathsOnly(p, worldToDevice);
        return;
    }
    // Colour after colour as paintPathsOnly paints them; within a colour the
    // order of the tiles does not show.
    p.setTransform(worldToDevice);
    std::vector<size_t> next(seen.size(), 0);
    for (const auto& [color, paths] : merged_) {
        const QColor c = QColor::fromRgb(color);
        std::vector<const Tile::Paths*> ofColor;
        for (size_t i = 0; i < seen.size(); ++i) {
            const std::vector<Tile::Paths>& tilePaths = seen[i]->paths;
            if (next[i] < tilePaths.size() && tilePaths[next[i]].color == color) ofColor.push_back(&tilePaths[next[i]++]);
        }
        if (!paths.first.isEmpty()) {
            p.setPen(QPen(c, 0));
            p.setBrush(Qt::NoBrush);
            for (const Tile::Paths* t : ofColor)
                if (!t->strokes.isEmpty()) p.drawPath(t->strokes);
        }
        if (!paths.second.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            for (const Tile::Paths* t : ofColor)
                if (!t->fills.isEmpty()) p.drawPath(t->fills);
        }
    }
}

double DrawingScene::areaToFill(const QTransform& worldToDevice, const QRectF& deviceRect, const QRectF& visible,
                                double scale, double left) const
{
    // Under a scale and a move a box's area on the screen is its world area
    // times the scale squared: when all there is fits, nothing is counted
    // shape by shape.
    if (worldToDevice.type() <= QTransform::TxScale) {
        const double bound = scale * scale * (fillArea_ + textArea_);
        if (bound <= left) return bound;
    }
    double area = 0;
    for (const auto& [color, shapes] : fillShapes_)
        for (const FillShape& shape : shapes) {
            area += areaWithin(worldToDevice.mapRect(shape.bounds), deviceRect);
            if (area > left) return area;
        }
    // The texts paint() draws in letters.
    for (const TextRun& run : textRuns_) {
        if (run.maxHeight * scale < kGreekPixels || !visible.intersects(run.bounds)) continue;
        for (size_t i = run.first; i < run.end; ++i) {
            const TextItem& t = *texts_[i];
            if (t.height * scale < kGreekPixels || !visible.intersects(t.bounds)) continue;
            area += areaWithin(worldToDevice.mapRect(t.bounds), deviceRect);
            if (area > left) return area;
        }
    }
    return area;
}

void DrawingScene::paintWithin(QPainter& p, const QTransform& worldToDevice, const QRectF& visible, double scale,
                               PaintArea& area) const
{
    // Colour after colour, the strokes and then the fills, as paintPathsOnly.
    p.setTransform(worldToDevice);
    for (const auto& [color, paths] : merged_) {
        const QColor c = QColor::fromRgb(color);
        if (!paths.first.isEmpty()) {
            p.setPen(QPen(c, 0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(paths.first);
        }
        auto shapes = fillShapes_.find(color);
        if (shapes != fillShapes_.end()) fillWithin(p, worldToDevice, paths.second, shapes->second, c, area);
    }
    p.setBrush(Qt::NoBrush);
    TextPainter texts(p, worldToDevice);
    for (const TextRun& run : textRuns_) {
        if (run.maxHeight * scale < kTinyTextPixels || !visible.intersects(run.bounds)) continue;
        for (size_t i = run.first; i < run.end; ++i) {
            const TextItem& t = *texts_[i];
            const double px = t.height * scale;
            if (px < kTinyTextPixels || !visible.intersects(t.bounds)) continue;
            texts.paint(t, px, t.color, area);
        }
    }
}

void DrawingScene::paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect) const
{
    PaintArea area(deviceRect);
    paint(p, worldToDevice, deviceRect, area);
    reportCut(area);
}

void DrawingScene::reportCut(const PaintArea& area) const
{
    if (!area.cut() || cutSaid_ || !db_) return;
    cutSaid_ = true;
    const bool said = std::any_of(liveScenes().begin(), liveScenes().end(), [this](const DrawingScene* other) {
        return other != this && other->saidCutOf(db_);
    });
    if (said) return;
    acutPrintf(L"\nThe view shows part of the drawing as outline boxes and its texts as bars: drawing it all would "
               L"fill more than %d times the picture's area (texts in letters and filled shapes, each counted by its "
               L"box on the screen).\n",
               static_cast<int>(PaintArea::kPictures));
}

void DrawingScene::paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect, PaintArea& area) const
{
    p.save();
    p.resetTransform();
    p.fillRect(deviceRect, paperColor());
    const double scale = std::sqrt(std::abs(worldToDevice.determinant()));
    const QRectF visible = worldToDevice.inverted().mapRect(deviceRect);
    // A paint that fits what it may fill is drawn as the cached paths allow;
    // one that does not, shape after shape.
    const double filled = areaToFill(worldToDevice, deviceRect, visible, scale, area.left());
    if (!(filled <= area.left())) {
        paintWithin(p, worldToDevice, visible, scale, area);
        p.restore();
        return;
    }
    area.take(filled);
    paintPaths(p, worldToDevice, visible, scale);
    p.setBrush(Qt::NoBrush);
    TextPainter texts(p, worldToDevice);
    for (const TextRun& run : textRuns_) {
        // A text drawn is at least a pixel high and in view, so its run is too.
        if (run.maxHeight * scale < kTinyTextPixels || !visible.intersects(run.bounds)) continue;
        for (size_t i = run.first; i < run.end; ++i) {
            const TextItem& t = *texts_[i];
            const double px = t.height * scale;
            if (px < kTinyTextPixels || !visible.intersects(t.bounds)) continue;
            texts.paint(t, px, t.color);
        }
    }
    p.restore();
}

void DrawingScene::paintDrawable(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect,
                                 const Drawable& d, const QColor& override, PaintArea* area)
{
    p.save();
    p.setTransform(worldToDevice);
    for (const Drawable::Part& part : d.parts) {
        const QColor c = override.isValid() ? override : QColor::fromRgb(part.color);
        if (!part.strokes.isEmpty()) {
            p.setPen(QPen(c, override.isValid() ? 2 : 0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(part.strokes);
        }
        if (area && !part.fills.isEmpty()) {
            struct Shape {
                QRectF bounds;
                int first, end;
            };
            std::vector<Shape> shapes;
            forEachSubpath(part.fills,
                           [&shapes](const QRectF& bounds, int first, int end) { shapes.push_back({bounds, first, end}); });
            fillWithin(p, worldToDevice, part.fills, shapes, c, *area);
        } else if (!part.fills.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(part.fills);
        }
    }
    const double scale = std::sqrt(std::abs(worldToDevice.determinant()));
    const QRectF visible = worldToDevice.inverted().mapRect(deviceRect);
    TextPainter texts(p, worldToDevice);
    for (const TextItem& t : d.texts) {
        const double px = t.height * scale;
        if (px < kTinyTextPixels || !visible.intersects(t.bounds)) continue;
        const QRgb color = override.isValid() ? override.rgb() : t.color;
        if (area) texts.paint(t, px, color, *area);
        else texts.paint(t, px, color);
    }
    p.restore();
}

const Drawable* DrawingScene::drawable(AcDbObjectId id) const
{
    auto it = cache_.find(id.handle());
    return it == cache_.end() ? nullptr : &it->second;
}

AcDbObjectId DrawingScene::hitTest(const QPointF& world, double tolerance) const
{
    const QRectF probe(world.x() - tolerance, world.y() - tolerance, 2 * tolerance, 2 * tolerance);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Drawable* d = drawable(*it);
        if (!d || !d->bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(world)) continue;
        for (const TextItem& t : d->texts)
            if (t.bounds.contains(world)) return *it;
        for (const Drawable::Part& part : d->parts) {
            if (part.fills.intersects(probe)) return *it;
            if (part.strokes.isEmpty()) continue;
            // A stroke hits when the probe square meets one of its segments:
            // the path's outline widened by the tolerance holds the point.
            QPainterPathStroker stroker;
            stroker.setWidth(2 * tolerance);
            if (stroker.createStroke(part.strokes).contains(world)) return *it;
        }
    }
    return AcDbObjectId::kNull;
}

Drawable DrawingScene::drawEntity(const AcDbEntity* ent) const
{
    Drawable d;
    EntityReader reader(*this);
    reader.draw(ent, d, EntityReader::Context());
    return d;
}

// ---------------------------------------------------------------- pictures

QTransform fitTransform(const QRectF& world, const QSizeF& device, double marginFraction)
{
    QTransform t;
    if (world.isNull() || device.isEmpty()) return t;
    const double w = std::max(world.width(), 1e-9), h = std::max(world.height(), 1e-9);
    const double usable = 1 - 2 * marginFraction;
    double s = std::min(device.width() * usable / w, device.height() * usable / h);
    if (world.width() <= 0 && world.height() <= 0) s = 1;
    t.translate(device.width() / 2, device.height() / 2);
    t.scale(s, -s);
    t.translate(-world.center().x(), -world.center().y());
    return t;
}

QImage renderExtents(AcDbDatabase* db, const QSize& size)
{
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    QImage image(size, QImage::Format_RGB32);
    image.fill(paperColor());
    QPainter p(&image);
    scene.paint(p, fitTransform(scene.extents(), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
}

}  // namespace dolvihost
