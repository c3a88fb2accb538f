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
#include <tuple>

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
constexpr double kTextPoints = 4;
// The cost of painting one path, in path points: the view paints the tiles it
// meets when their points and calls cost less than the whole drawing.
constexpr double kPathCallPoints = 64;
// Tiles are made for drawings of at least this many drawables, about four
// drawables to a tile, at most kMaxTilesAcross tiles across.
constexpr size_t kTiledDrawables = 256;
constexpr int kMaxTilesAcross = 128;

QPointF pt(const AcGePoint3d& p) { return {p.x, p.y}; }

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

// The points of a polyline with their widths, arcs of bulged segments split
// into short straight pieces.
struct WidePoint {
    QPointF p;
    double width = 0;
};

void arcPoints(const QPointF& a, const QPointF& b, double bulge, double w0, double w1, std::vector<WidePoint>& out)
{
    const QPointF v = b - a;
    const double chord = std::hypot(v.x(), v.y());
    if (std::abs(bulge) < 1e-9 || chord <= 0) {
        out.push_back({b, w1});
        return;
    }
    // The centre lies on the chord's left normal (right for a negative bulge).
    const QPointF mid = (a + b) / 2;
    const QPointF left(-v.y() / chord, v.x() / chord);
    const QPointF centre = mid + left * (chord * (1 - bulge * bulge) / (4 * bulge));
    const double r = std::hypot(a.x() - centre.x(), a.y() - centre.y());
    const double start = std::atan2(a.y() - centre.y(), a.x() - centre.x());
    const double sweep = 4 * std::atan(bulge);
    const int n = std::clamp(static_cast<int>(std::abs(sweep) / (M_PI / 32)) + 1, 2, 128);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double ang = start + sweep * t;
        out.push_back({i == n ? b : centre + QPointF(r * std::cos(ang), r * std::sin(ang)), w0 + (w1 - w0) * t});
    }
}

// Polygons of a wide polyline all turn the same way, so that the winding fill
// never cancels where two of them overlap.
void addOriented(QPainterPath& fills, QPolygonF q)
{
    double area = 0;
    for (int i = 0; i < q.size(); ++i) area += q[i].x() * q[(i + 1) % q.size()].y() - q[(i + 1) % q.size()].x() * q[i].y();
    if (area < 0) std::reverse(q.begin(), q.end());
    q << q.first();
    fills.addPolygon(q);
    fills.closeSubpath();
}

// A quadrilateral per piece with the widths across it.
void addWidePiece(QPainterPath& fills, const WidePoint& a, const WidePoint& b)
{
    const QPointF v = b.p - a.p;
    const double len = std::hypot(v.x(), v.y());
    if (len <= 0) return;
    const QPointF n(-v.y() / len, v.x() / len);
    QPolygonF q;
    q << a.p + n * (a.width / 2) << b.p + n * (b.width / 2) << b.p - n * (b.width / 2) << a.p - n * (a.width / 2);
    addOriented(fills, q);
}

// A round joint where two wide pieces meet, so that bends show no notch.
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
            // Too small to read: a bar where the text stands, its colour
            // three quarters paper, so that in a picture of a whole drawing
            // the lines stay the main strokes.
            const QRgb paper = paperColor().rgb();
            const QColor faint((qRed(color) + 3 * qRed(paper)) / 4, (qGreen(color) + 3 * qGreen(paper)) / 4,
                               (qBlue(color) + 3 * qBlue(paper)) / 4);
            p_.setTransform(t.place * worldToDevice_);
            p_.fillRect(QRectF(0, 0, t.width, t.height * 0.7), faint);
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

private:
    QPainter& p_;
    const QTransform& worldToDevice_;
    bool penSet_ = false;
    QRgb pen_ = 0;
};

}  // namespace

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

// The paths and texts of `other` placed by `t` into `out`; bounds and blocks
// are left to the caller.
void appendPlaced(Drawable& out, const Drawable& other, const QTransform& t)
{
    for (const Drawable::Part& p : other.parts) {
        Drawable::Part& mine = out.part(p.color);
        if (!p.strokes.isEmpty()) mine.strokes.addPath(t.map(p.strokes));
        if (!p.fills.isEmpty()) mine.fills.addPath(t.map(p.fills));
    }
    for (TextItem ti : other.texts) {
        ti.place = ti.place * t;
        ti.bounds = textBounds(ti);
        out.texts.push_back(std::move(ti));
    }
}

// Path points and texts, as they count against the scene's limit.
double pointsOf(const Drawable& d)
{
    double n = static_cast<double>(d.texts.size()) * kTextPoints;
    for (const Drawable::Part& p : d.parts) n += p.strokes.elementCount() + p.fills.elementCount();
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

// Inside a block: the reference's layer and colour for layer "0" and ByBlock.
struct ReadContext {
    bool inBlock = false;
    std::wstring blockLayer;
    QRgb blockColor = 0;
    int depth = 0;
};

// A block definition as drawn in one context (the layer and colour its
// reference passes on, its depth), read once: its entities in order, runs of
// entities other than references drawn into one drawable, references to other
// definitions kept as placements of their own pictures.
struct BlockPicture {
    struct Step {
        Drawable direct;  // when nested is null
        const BlockPicture* nested = nullptr;
        QTransform place;     // the nested definition into this one
        double points = 0;    // of direct
        double entities = 0;  // read into direct
    };
    std::deque<Step> steps;  // a step stays where it is while later ones are added
    QRectF bounds;           // everything, nested included, as Drawable::add unites them
    std::set<Adesk::UInt64> blocks;
    double points = 0;    // everything drawn in full
    double entities = 0;  // everything read in full
};

struct DrawingScene::BlockPictures {
    std::map<std::tuple<Adesk::UInt64, std::wstring, QRgb, int>, std::unique_ptr<BlockPicture>> byKey;
};

namespace {

// What placing pictures may still draw; once something did not fit, the rest
// is only counted.
struct Budget {
    double left = DrawingScene::kMaxPoints;
    double used = 0, leftOut = 0;
    bool full = false;

    bool take(double points)
    {
        if (full || points > left) {
            full = true;
            return false;
        }
        left -= points;
        used += points;
        return true;
    }
};

// The picture's paths and texts placed by `t` into `out`, in the order of its
// entities.
void placeAll(const BlockPicture& pic, const QTransform& t, Drawable& out)
{
    for (const BlockPicture::Step& step : pic.steps) {
        if (step.nested) placeAll(*step.nested, step.place * t, out);
        else appendPlaced(out, step.direct, t);
    }
}

// As placeAll, in drawing order as far as the budget goes: a nested picture
// that fits is placed whole, one that does not is entered, and from the first
// entity that does not fit on the rest is only counted. The walk enters at
// most one picture a level, so it costs what is drawn and what the file holds.
void place(const BlockPicture& pic, const QTransform& t, Drawable& out, Budget& budget)
{
    if (budget.full) {
        budget.leftOut += pic.entities;
        return;
    }
    if (budget.take(pic.points)) {
        placeAll(pic, t, out);
        return;
    }
    budget.full = false;  // not all of it: as much as fits
    for (const BlockPicture::Step& step : pic.steps) {
        if (step.nested) place(*step.nested, step.place * t, out, budget);
        else if (budget.take(step.points)) appendPlaced(out, step.direct, t);
        else budget.leftOut += step.entities;
    }
}
}  // namespace

// Reads entities into drawables: colours by layer, ByBlock and layer "0" inside
// a block taking the reference's, hidden layers and invisible attributes left out.
class EntityReader {
public:
    // The block pictures are the scene's while it updates, else the reader's own.
    // `pointsLeft`: what references may still draw of the scene's limit.
    explicit EntityReader(const DrawingScene& scene, double pointsLeft = DrawingScene::kMaxPoints)
        : scene_(scene), pictures_(scene.pictures_ ? scene.pictures_.get() : &own_)
    {
        budget_.left = std::max(0.0, pointsLeft);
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
        const std::wstring layer = effectiveLayer(ent, ctx);
        if (layerHidden(layer)) return;
        const QRgb color = resolve(ent->color(), layer, ctx);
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
        } else if (const auto* ref = AcDbBlockReference::cast(ent)) {
            drawReference(ref, out, color, layer, ctx);
        }
    }

    int entitiesRead() const { return read_; }
    // What the references read so far drew and left out.
    const Budget& budget() const { return budget_; }

private:
    std::wstring effectiveLayer(const AcDbEntity* ent, const Context& ctx) const
    {
        const std::wstring& l = ent->layerName();
        return (ctx.inBlock && l == L"0") ? ctx.blockLayer : l;
    }

    bool layerHidden(const std::wstring& layer) const
    {
        auto it = scene_.layers_.find(upper(layer));
        return it != scene_.layers_.end() && it->second.hidden;
    }

    QRgb resolve(const AcCmColor& c, const std::wstring& layer, const Context& ctx) const
    {
        if (c.isByBlock()) return ctx.blockColor ? ctx.blockColor : aciColor(7);
        if (c.isByLayer()) {
            auto it = scene_.layers_.find(upper(layer));
            return it != scene_.layers_.end() ? it->second.color : aciColor(7);
        }
        return colorOf(c);
    }

    static void grow(Drawable& d, const QRectF& r)
    {
        const QRectF box = r.isNull() ? r.adjusted(-1e-9, -1e-9, 1e-9, 1e-9) : r;
        d.bounds = d.bounds.isNull() ? box : d.bounds.united(box);
    }

    void drawPolyline(const AcDbPolyline* pl, Drawable& out, QRgb color)
    {
        const unsigned n = pl->numVerts();
        if (n == 0) return;
        const unsigned segments = pl->isClosed() ? n : n - 1;
        QPolygonF poly;
        AcGePoint2d first;
        pl->getPointAt(0, first);
        poly << QPointF(first.x, first.y);
        Drawable::Part& part = out.part(color);
        double maxWidth = 0, lastEnd = 0;
        for (unsigned i = 0; i < segments; ++i) {
            AcGePoint2d a, b;
            double bulge = 0, sw = 0, ew = 0;
            pl->getPointAt(i, a);
            pl->getPointAt((i + 1) % n, b);
            pl->getBulgeAt(i, bulge);
            pl->getWidthsAt(i, sw, ew);
            std::vector<WidePoint> seg{{QPointF(a.x, a.y), sw}};
            arcPoints(QPointF(a.x, a.y), QPointF(b.x, b.y), bulge, sw, ew, seg);
            for (size_t k = 1; k < seg.size(); ++k) poly << seg[k].p;
            if (sw <= 0 && ew <= 0) {
                part.strokes.moveTo(seg.front().p);
                for (size_t k = 1; k < seg.size(); ++k) part.strokes.lineTo(seg[k].p);
                lastEnd = 0;
                continue;
            }
            maxWidth = std::max({maxWidth, sw, ew});
            // Each segment has its own start and end width; the joints round
            // off the bends inside an arc and between segments.
            if (i > 0) addJoint(part.fills, seg.front().p, std::min(lastEnd, sw));
            for (size_t k = 0; k + 1 < seg.size(); ++k) {
                addWidePiece(part.fills, seg[k], seg[k + 1]);
                if (k > 0) addJoint(part.fills, seg[k].p, seg[k].width);
            }
            lastEnd = ew;
        }
        grow(out, poly.boundingRect().adjusted(-maxWidth / 2, -maxWidth / 2, maxWidth / 2, maxWidth / 2));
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

    void drawReference(const AcDbBlockReference* ref, Drawable& out, QRgb color, const std::wstring& layer,
                       const Context& ctx)
    {
        if (ctx.depth >= kMaxNesting) return;
        Context inner;
        inner.inBlock = true;
        inner.blockLayer = layer;
        inner.blockColor = color;
        inner.depth = ctx.depth + 1;
        const QTransform t = toQTransform(ref->blockTransform());
        Drawable* attributesOut = &out;
        if (const BlockPicture* pic = picture(ref->blockTableRecord(), inner)) {
            if (building_) {
                // Inside a definition: a placement, and its attributes after it.
                BlockPicture::Step& step = building_->steps.emplace_back();
                step.nested = pic;
                step.place = t;
                attributesOut = &building_->steps.emplace_back().direct;
            } else {
                if (!pic->bounds.isNull())
                    out.bounds = out.bounds.isNull() ? t.mapRect(pic->bounds) : out.bounds.united(t.mapRect(pic->bounds));
                out.blocks.insert(pic->blocks.begin(), pic->blocks.end());
                // The definition's own entities are drawn whole (there are
                // as many as the file holds); what it nests counts against
                // the limit.
                for (const BlockPicture::Step& step : pic->steps) {
                    if (step.nested) place(*step.nested, step.place * t, out, budget_);
                    else appendPlaced(out, step.direct, t);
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

    // The definition drawn in the context, read at its first use in this
    // update; null when it cannot be opened.
    const BlockPicture* picture(AcDbObjectId block, const Context& inner)
    {
        auto key = std::make_tuple(block.handle(), upper(inner.blockLayer), inner.blockColor, inner.depth);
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
                pic->steps.back().entities += read_ - before;
            }
        }
        building_ = outer;
        read_ = readBefore;
        for (BlockPicture::Step& step : pic->steps) {
            if (step.nested) {
                const BlockPicture& child = *step.nested;
                if (!child.bounds.isNull()) {
                    const QRectF b = step.place.mapRect(child.bounds);
                    pic->bounds = pic->bounds.isNull() ? b : pic->bounds.united(b);
                }
                pic->blocks.insert(child.blocks.begin(), child.blocks.end());
                pic->points += child.points;
                pic->entities += child.entities;
                continue;
            }
            step.points = pointsOf(step.direct);
            pic->points += step.points;
            pic->entities += step.entities;
            if (!step.direct.bounds.isNull())
                pic->bounds = pic->bounds.isNull() ? step.direct.bounds : pic->bounds.united(step.direct.bounds);
        }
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

DrawingScene::DrawingScene()
{
    listenerKey_ = hostsdk::addObjectChangeListener([this](AcDbDatabase* db, AcDbObjectId id) {
        if (db && db == db_) pending_.push_back(id);
    });
}

DrawingScene::~DrawingScene() { hostsdk::removeObjectChangeListener(listenerKey_); }

void DrawingScene::setDatabase(AcDbDatabase* db)
{
    db_ = db;
    space_ = AcDbObjectId::kNull;
    entitiesRead_ = 0;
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

void DrawingScene::rebuild(AcDbObjectId id)
{
    const Adesk::UInt64 handle = id.handle();
    auto cost = costs_.find(handle);
    const Cost old = cost == costs_.end() ? Cost() : cost->second;
    EntityReader reader(*this, kMaxPoints - (pointsUsed_ - old.points));
    Drawable d;
    const Acad::ErrorStatus es = reader.read(id, d);
    if (es == Acad::eWasOpenForWrite) {
        pending_.push_back(id);  // held by a command just now: read it next time
        return;
    }
    if (cost != costs_.end()) costs_.erase(cost);
    pointsUsed_ -= old.points;
    leftOutTotal_ -= old.leftOut;
    if (es != Acad::eOk) {
        cache_.erase(handle);
        order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
        return;
    }
    ++entitiesRead_;
    const Budget& spent = reader.budget();
    if (spent.used > 0 || spent.leftOut > 0) {
        costs_[handle] = Cost{spent.used, spent.leftOut};
        pointsUsed_ += spent.used;
        leftOutTotal_ += spent.leftOut;
    }
    cache_[handle] = std::move(d);
}

void DrawingScene::rebuildAll()
{
    cache_.clear();
    costs_.clear();
    pointsUsed_ = leftOutTotal_ = 0;
    readLayers();
    syncOrder();
    const std::vector<AcDbObjectId> ids = order_;  // rebuild() drops what it cannot read
    for (const AcDbObjectId& id : ids) rebuild(id);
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
    std::sort(entities.begin(), entities.end(), [](const AcDbObjectId& a, const AcDbObjectId& b) { return a.handle() < b.handle(); });
    entities.erase(std::unique(entities.begin(), entities.end()), entities.end());
    for (const AcDbObjectId& id : entities) rebuild(id);
    merge();
    return true;
}

void DrawingScene::merge()
{
    merged_.clear();
    texts_.clear();
    textRuns_.clear();
    extents_ = QRectF();
    points_ = pointsUsed_ = leftOutTotal_ = 0;
    std::vector<const Drawable*> drawn;
    for (const AcDbObjectId& id : order_) {
        auto it = cache_.find(id.handle());
        if (it == cache_.end()) continue;
        const Drawable& d = it->second;
        auto cost = costs_.find(id.handle());
        if (cost != costs_.end()) {
            pointsUsed_ += cost->second.points;
            leftOutTotal_ += cost->second.leftOut;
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

void DrawingScene::reportLeftOut()
{
    if (leftOutTotal_ <= 0) {
        leftOutReported_ = 0;
        return;
    }
    if (leftOutTotal_ == leftOutReported_) return;
    leftOutReported_ = leftOutTotal_;
    acutPrintf(L"\nThe view leaves out %.0f entities nested in block references: drawing them all would pass its "
               L"limit of %.0f points.",
               leftOutTotal_, kMaxPoints);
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

void DrawingScene::paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect) const
{
    p.save();
    p.resetTransform();
    p.fillRect(deviceRect, paperColor());
    const double scale = std::sqrt(std::abs(worldToDevice.determinant()));
    const QRectF visible = worldToDevice.inverted().mapRect(deviceRect);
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
                                 const Drawable& d, const QColor& override)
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
        if (!part.fills.isEmpty()) {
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
        texts.paint(t, px, override.isValid() ? override.rgb() : t.color);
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
