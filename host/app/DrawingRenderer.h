#pragma once
// What the host shows of a drawing, read through the SDK's public API only, so
// the picture is what the plug-in wrote. One renderer serves the view and the
// pictures written by --render.
//
// Every entity of the current space becomes a Drawable: strokes, fills (wide
// polylines) and texts in world coordinates, by colour. The cache keeps them
// and the paths merged by colour, so panning and zooming never read the
// database; an object closed after a write marks what it affects for the next
// update(): its entity, the reference owning an attribute, every reference of
// a changed block definition, everything when a layer changed.
//
// A block definition is read once per update (and nesting depth) into a
// picture whose parts remember where their colours come from (their own, the
// placing reference's layer, the reference's own), and its references are
// placed by their transforms, the colours resolved as they are placed.
//
// Everything the scene draws counts against one limit of kMaxPoints points,
// the points its paths go through: the entities of the space in
// drawing order, and for a block reference what its definition draws, nested
// references at every placement. Past the limit what is left is not drawn: an
// entity of the space is left out, a reference is drawn as far as the limit
// goes and then as its outline box, and what is left out is counted and said
// on the command line once per drawing. What one entity draws depends only on
// the entities before it, so a scene updated after an edit shows what a scene
// of the saved drawing shows.
//
// A paint is bounded too, by the area it fills (see PaintArea): past it the
// rest of the paint shows as outline boxes and its texts as bars, said on the
// command line once per drawing.
//
// The merged paths are kept twice: for the whole drawing, painted when most of
// it is in view, and per tile of a grid over the extents, so that a view of a
// small part paints only the tiles it meets. Both give the same pixels: colour
// after colour, the strokes and then the fills, and painting the same opaque
// colour twice changes nothing.
#include <hostsdk/database.h>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class AcDbEntity;
class QPainter;

namespace dolvihost {

// A text shaped in the view's font: its glyph runs and advance (see TextItem).
struct TextGlyphs;

// One line of text: the world box is [0, width] x [0, height] under `place`
// (from the text's base-line start along its direction).
struct TextItem {
    QString text;
    QTransform place;  // text space (x along, y up; units of the drawing) to world
    double width = 0, height = 0;
    QRgb color = 0;
    QRectF bounds;  // world
    // Shaped at the first paint that draws its letters and kept with the
    // cached paths: a redraw at a legible zoom then only places glyphs.
    mutable std::shared_ptr<const TextGlyphs> glyphs;
};

struct Drawable {
    struct Part {
        QRgb color = 0;
        QPainterPath strokes;  // drawn with a one-pixel pen
        QPainterPath fills;    // filled (polylines with a width)
    };
    std::vector<Part> parts;
    std::vector<TextItem> texts;
    QRectF bounds;               // world; empty when nothing is drawn
    std::set<Adesk::UInt64> blocks;  // handles of the definitions drawn (nested ones too)

    Part& part(QRgb color);
    void add(const Drawable& other, const QTransform& t);
    bool empty() const { return parts.empty() && texts.empty(); }
};

// The colour of an index colour (1..255) on the white paper of the view;
// 7 (white or black) is black.
QRgb aciColor(int index);
QColor paperColor();

// The space the view shows: the current space of the database. The one place
// that decides it.
AcDbObjectId spaceToDraw(AcDbDatabase* db);

// What one paint may fill: kPictures times the picture's area, counted over
// the texts drawn in letters and the filled shapes (each wide segment and each
// round joint), each by its box on the screen clipped to the picture, in the
// order they are painted. From the first that does not fit on, filled shapes
// are drawn as their outline boxes and texts as bars; the bars count against
// as much again, past which texts too are outline boxes. What a shape costs to
// fill grows with its pixels, not with the points the scene's limit counts:
// a few texts stacked large on each other cover the picture many times over.
class PaintArea {
public:
    static constexpr double kPictures = 4;
    explicit PaintArea(const QRectF& picture);
    const QRectF& picture() const { return picture_; }
    // The area of a box on the screen within the picture, in pixels.
    double within(const QRectF& deviceBox) const;
    // What shapes drawn in full may still fill.
    double left() const { return full_ ? 0 : left_; }
    // Whether a shape of that box is drawn in full; false from the first one
    // that does not fit on.
    bool fill(const QRectF& deviceBox);
    // Takes what a run of shapes that fits fills (see left()).
    void take(double area) { left_ -= area; }
    // Whether a text that was not drawn in full is drawn as a bar; else it is
    // drawn as its outline box.
    bool bar(const QRectF& deviceBox);
    // Whether anything was not drawn in full.
    bool cut() const { return full_; }

private:
    QRectF picture_;
    double left_ = 0, barsLeft_ = 0;
    bool full_ = false, barsFull_ = false;
};

class DrawingScene {
public:
    DrawingScene();
    ~DrawingScene();
    DrawingScene(const DrawingScene&) = delete;
    DrawingScene& operator=(const DrawingScene&) = delete;

    // The drawing to show (null: none); everything is read again.
    void setDatabase(AcDbDatabase* db);
    AcDbDatabase* database() const { return db_; }
    void invalidateAll();
    // Reads what changed since the last update; true when anything did.
    bool update();
    bool dirty() const { return all_ || !pending_.empty() || (db_ && spaceToDraw(db_) != space_); }

    // The world box of everything drawn (empty when nothing is).
    QRectF extents() const { return extents_; }
    // Paints the paper and the drawing under the world-to-device transform,
    // within what one paint may fill; says when it did not draw it all.
    void paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect) const;
    // The same within `area`, which what is painted after it shares (the
    // view's selection); the caller says what was cut (reportCut).
    void paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect, PaintArea& area) const;
    // Says on the command line, once per drawing, that a paint of it did not
    // draw everything in full.
    void reportCut(const PaintArea& area) const;
    // The cached paths alone, as the scene draws them (for comparisons).
    void paintPathsOnly(QPainter& p, const QTransform& worldToDevice) const;
    // One drawable, in its colours or in `override` when valid.
    static void paintDrawable(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect,
                              const Drawable& d, const QColor& override = QColor(), PaintArea* area = nullptr);

    // The topmost entity of the space drawn within `tolerance` (world units)
    // of the point; the null id when none.
    AcDbObjectId hitTest(const QPointF& world, double tolerance) const;
    const Drawable* drawable(AcDbObjectId id) const;

    // An entity read on its own (a jig's entity that is not in the database).
    Drawable drawEntity(const AcDbEntity* ent) const;

    // Entities read from the database since setDatabase (tests see that a
    // pan or zoom reads nothing).
    int entitiesRead() const { return entitiesRead_; }
    int entityCount() const { return static_cast<int>(order_.size()); }

    // How many points a scene draws at most: two per line, 13 per circle,
    // four per line of text; a polyline's run of segments without width one
    // at its start and one per straight piece (a straight segment is one
    // piece, an arc one more than the whole 64ths of a turn it sweeps), a
    // segment with a width twice its pieces and three more, a round joint
    // between two such segments 13; one per placement of a block nested in
    // another. Outline boxes of references are not counted.
    static constexpr std::uint64_t kMaxPoints = 1'000'000;
    // Entities (of the space, or of block definitions at each placement)
    // left out to stay under kMaxPoints; 0 when everything is drawn. Counts
    // stop at the largest 64-bit number.
    std::uint64_t entitiesLeftOut() const { return leftOutTotal_; }
    // References of the space drawn (also) as their outline boxes, not in full.
    std::uint64_t referencesBoxed() const { return boxedTotal_; }

private:
    struct Layer {
        QRgb color = 0;
        bool hidden = false;
    };
    void readLayers();
    void rebuildAll();
    // Reads the entities of `changed` (by handle) again, and those after them
    // whose drawing depends on what the limit left them.
    void rebuildInOrder(const std::set<Adesk::UInt64>& changed);
    // Reads one entity with what is left of the limit after the entities
    // before it (`full`: one of them did not fit). False when it is gone.
    bool rebuild(AcDbObjectId id, std::uint64_t left, bool full);
    void classify(AcDbObjectId id, std::vector<AcDbObjectId>& entities, bool& all, std::set<Adesk::UInt64>& blocks);
    void syncOrder();
    void merge();
    void mergeTiles(const std::vector<const Drawable*>& drawn);
    void paintPaths(QPainter& p, const QTransform& worldToDevice, const QRectF& visible, double scale) const;
    // What a paint fills in full when nothing is cut, or more than `left`
    // (counting stops there).
    double areaToFill(const QTransform& worldToDevice, const QRectF& deviceRect, const QRectF& visible, double scale,
                      double left) const;
    // The paths and texts one shape after another within `area`.
    void paintWithin(QPainter& p, const QTransform& worldToDevice, const QRectF& visible, double scale,
                     PaintArea& area) const;
    void reportLeftOut();
    // Whether this scene last told the command line these totals of `db`.
    bool saidOf(const AcDbDatabase* db, const std::wstring& line) const;
    bool saidCutOf(const AcDbDatabase* db) const { return db == db_ && cutSaid_; }

    AcDbDatabase* db_ = nullptr;
    AcDbObjectId space_;  // the space drawn
    int listenerKey_ = 0;
    bool all_ = true;
    std::vector<AcDbObjectId> pending_;  // closed after a write since the last update
    std::vector<AcDbObjectId> order_;    // the space's entities in drawing order
    std::unordered_map<Adesk::UInt64, Drawable> cache_;  // by handle
    std::map<std::wstring, Layer> layers_;               // by upper-case name
    std::map<QRgb, std::pair<QPainterPath, QPainterPath>> merged_;  // strokes, fills by colour
    // The shapes of each colour's merged fills (one per subpath), by colour
    // as merged_, and the world areas of their boxes and of the texts' boxes
    // summed, which bound what a paint fills without counting shape by shape.
    struct FillShape {
        QRectF bounds;  // world
        int first = 0, end = 0;  // elements of the merged fills
    };
    std::map<QRgb, std::vector<FillShape>> fillShapes_;
    double fillArea_ = 0, textArea_ = 0;
    mutable bool cutSaid_ = false;  // reportCut said it of this drawing
    std::vector<const TextItem*> texts_;
    // The texts of one entity, texts_[first, end): a redraw skips the whole
    // run when its box is out of view or its tallest text is too small to draw,
    // so a zoomed-in view tests only the entities it shows, in drawing order.
    struct TextRun {
        QRectF bounds;  // world, the union of the texts' boxes
        double maxHeight = 0;
        size_t first = 0, end = 0;
    };
    std::vector<TextRun> textRuns_;
    // The merged paths of a cell of the grid: the drawables whose boxes'
    // centres fall in it, by colour (ascending, as merged_).
    struct Tile {
        QRectF bounds;  // world, the union of its drawables' boxes
        double points = 0;
        struct Paths {
            QRgb color = 0;
            QPainterPath strokes, fills;
        };
        std::vector<Paths> paths;
    };
    std::vector<Tile> tiles_;
    double points_ = 0;  // path points of merged_
    QRectF extents_;
    int entitiesRead_ = 0;
    // What each entity of the space was read with and what it drew and left
    // out, by handle.
    struct Cost {
        std::uint64_t left = 0;  // of the limit, when read
        bool full = false;       // an entity before it did not fit
        std::uint64_t points = 0, leftOut = 0, boxed = 0;
        bool refused = false;  // something of it did not fit: it drew as far as `left`
    };
    std::unordered_map<Adesk::UInt64, Cost> costs_;
    std::uint64_t pointsUsed_ = 0;
    std::uint64_t leftOutTotal_ = 0, boxedTotal_ = 0;
    // What the command line was last told of this drawing (see reportLeftOut).
    std::wstring said_;
    // Block definitions read during one update (see EntityReader).
    struct BlockPictures;
    std::unique_ptr<BlockPictures> pictures_;

    friend class EntityReader;
};

// A picture of the drawing's extents (a margin around them); the paper alone
// when nothing is drawn.
QImage renderExtents(AcDbDatabase* db, const QSize& size);
// The transform that fits `world` into a device rectangle with a margin.
QTransform fitTransform(const QRectF& world, const QSizeF& device, double marginFraction = 0.05);

}  // namespace dolvihost
