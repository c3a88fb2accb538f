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
// placed by their transforms, the colours resolved as they are placed. Every
// block reference, in the space or nested in a definition, is drawn while the
// scene stays under kMaxPoints path points; past it a reference of the space is
// drawn as its outline box, and what is left out is said on the command line
// once per drawing.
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
#include <map>
#include <memory>
#include <set>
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
    // Paints the paper and the drawing under the world-to-device transform.
    void paint(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect) const;
    // The cached paths alone, as the scene draws them (for comparisons).
    void paintPathsOnly(QPainter& p, const QTransform& worldToDevice) const;
    // One drawable, in its colours or in `override` when valid.
    static void paintDrawable(QPainter& p, const QTransform& worldToDevice, const QRectF& deviceRect,
                              const Drawable& d, const QColor& override = QColor());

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

    // How many path points (and texts) a scene draws at most through block
    // references, each placement of a definition counting one; beyond it the
    // references of the space are drawn as their outline boxes.
    static constexpr double kMaxPoints = 1'000'000;
    // Entities of block definitions that the scene leaves out to stay under
    // kMaxPoints (0 when everything is drawn).
    double entitiesLeftOut() const { return leftOutTotal_; }
    // References of the space drawn (also) as their outline boxes, not in full.
    double referencesBoxed() const { return boxedTotal_; }

private:
    struct Layer {
        QRgb color = 0;
        bool hidden = false;
    };
    void readLayers();
    void rebuildAll();
    void rebuild(AcDbObjectId id);
    void classify(AcDbObjectId id, std::vector<AcDbObjectId>& entities, bool& all, std::set<Adesk::UInt64>& blocks);
    void syncOrder();
    void merge();
    void mergeTiles(const std::vector<const Drawable*>& drawn);
    void paintPaths(QPainter& p, const QTransform& worldToDevice, const QRectF& visible, double scale) const;
    void reportLeftOut();
    // Whether this scene last told the command line these totals of `db`.
    bool saidOf(const AcDbDatabase* db, double boxed, double leftOut) const;

    AcDbDatabase* db_ = nullptr;
    AcDbObjectId space_;  // the space drawn
    int listenerKey_ = 0;
    bool all_ = true;
    std::vector<AcDbObjectId> pending_;  // closed after a write since the last update
    std::vector<AcDbObjectId> order_;    // the space's entities in drawing order
    std::unordered_map<Adesk::UInt64, Drawable> cache_;  // by handle
    std::map<std::wstring, Layer> layers_;               // by upper-case name
    std::map<QRgb, std::pair<QPainterPath, QPainterPath>> merged_;  // strokes, fills by colour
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
    // What drawing through references took and left out, by entity handle.
    struct Cost {
        double points = 0, leftOut = 0, boxed = 0;
    };
    std::unordered_map<Adesk::UInt64, Cost> costs_;
    double pointsUsed_ = 0;
    double leftOutTotal_ = 0, boxedTotal_ = 0;
    // What the command line was last told of this drawing (see reportLeftOut).
    double leftOutReported_ = 0, boxedReported_ = 0;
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
