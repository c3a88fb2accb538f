#include "Classes/AutoCAD/AutoCADBlocksAlign.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/SqliteMethods/librarycontext.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kTolerance = 1e-6;

// Gaps between neighbouring blocks on top of the user's distance: a column
// leaves room for the block's name above its border, a row for the connector
// stubs and their type texts that stick out on both sides.
constexpr double kVerticalExtraGap = 2.0;
constexpr double kHorizontalExtraGap = 16.0;

bool IsVertical(const AcDbLine& line)
{
    return std::fabs(line.startPoint().x - line.endPoint().x) < kTolerance;
}

bool IsHorizontal(const AcDbLine& line)
{
    return std::fabs(line.startPoint().y - line.endPoint().y) < kTolerance;
}

// Calls visit for every line piece of the exploded block; false when there is
// nothing to look at (null block or failed explode). The pieces are deleted
// when this returns, whatever visit did.
bool ForEachLine(AcDbBlockReference* block, const std::function<void(const AcDbLine&)>& visit)
{
    if (block == nullptr)
        return false;
    DrawingScopes::ExplodedPieces pieces;
    if (!pieces.explode(block))
        return false;
    for (int i = 0; i < pieces.length(); ++i) {
        if (const AcDbLine* line = AcDbLine::cast(pieces.at(i)))
            visit(*line);
    }
    return true;
}

// Keeps the best candidate seen so far: the first one sets it, a later one
// replaces it when `better` says so, or, when `tie` says the two are level
// within the tolerance, when `tieBreak` prefers it.
template <typename Candidate>
class Best {
public:
    template <typename Better, typename Tie, typename TieBreak>
    void offer(const Candidate& c, Better better, Tie tie, TieBreak tieBreak)
    {
        if (!has_ || better(c, kept_) || (tie(c, kept_) && tieBreak(c, kept_))) {
            kept_ = c;
            has_ = true;
        }
    }
    bool has() const { return has_; }
    const Candidate& value() const { return kept_; }

private:
    Candidate kept_{};
    bool has_ = false;
};

const auto kNever = [](const auto&, const auto&) { return false; };

}  // namespace

namespace BlocksAlignProbes {

double GetLeftmostX(AcDbBlockReference* block)
{
    Best<double> best;
    ForEachLine(block, [&](const AcDbLine& line) {
        const double x = std::min(line.startPoint().x, line.endPoint().x);
        best.offer(x, std::less<double>(), kNever, kNever);
    });
    return best.has() ? best.value() : 0.0;
}

double GetTopmostY(AcDbBlockReference* block)
{
    Best<double> best;
    ForEachLine(block, [&](const AcDbLine& line) {
        const double y = std::max(line.startPoint().y, line.endPoint().y);
        best.offer(y, std::greater<double>(), kNever, kNever);
    });
    return best.has() ? best.value() : 0.0;
}

AcGePoint3d GetBottomLineYCoordinate(AcDbBlockReference* block)
{
    Best<AcGePoint3d> best;
    ForEachLine(block, [&](const AcDbLine& line) {
        if (!IsVertical(line))
            return;
        const AcGePoint3d s = line.startPoint(), e = line.endPoint();
        const AcGePoint3d lower = s.y < e.y ? s : e;
        best.offer(
            lower, [](const AcGePoint3d& c, const AcGePoint3d& k) { return c.y < k.y; },
            [](const AcGePoint3d& c, const AcGePoint3d& k) { return std::fabs(c.y - k.y) < kTolerance; },
            [](const AcGePoint3d& c, const AcGePoint3d& k) { return c.x < k.x; });
    });
    return best.has() ? best.value() : AcGePoint3d(0, 0, 0);
}

AcGePoint3d GetRightLineXCoordinate(AcDbBlockReference* block)
{
    Best<AcGePoint3d> best;
    ForEachLine(block, [&](const AcDbLine& line) {
        if (!IsVertical(line))
            return;
        const AcGePoint3d s = line.startPoint(), e = line.endPoint();
        const AcGePoint3d right = s.x > e.x ? s : e;
        best.offer(
            right, [](const AcGePoint3d& c, const AcGePoint3d& k) { return c.x > k.x; },
            [](const AcGePoint3d& c, const AcGePoint3d& k) { return std::fabs(c.x - k.x) < kTolerance; },
            [](const AcGePoint3d& c, const AcGePoint3d& k) { return c.y > k.y; });
    });
    return best.has() ? best.value() : AcGePoint3d(0, 0, 0);
}

double GetBottomHorizontalLineLength(AcDbBlockReference* block)
{
    struct Level {
        double y = 0;
        double length = 0;
    };
    Best<Level> best;
    ForEachLine(block, [&](const AcDbLine& line) {
        if (!IsHorizontal(line))
            return;
        const Level c{line.startPoint().y, line.startPoint().distanceTo(line.endPoint())};
        best.offer(
            c, [](const Level& a, const Level& k) { return a.y < k.y; },
            [](const Level& a, const Level& k) { return std::fabs(a.y - k.y) < kTolerance; },
            [](const Level& a, const Level& k) { return a.length > k.length; });
    });
    return best.has() ? best.value().length : 0.0;
}

std::vector<AcDbObjectId> SortBlockReferences(const std::vector<AcDbObjectId>& ids)
{
    LibraryContext library;
    return SortBlockReferences(ids, library);
}

std::vector<AcDbObjectId> SortBlockReferences(const std::vector<AcDbObjectId>& ids, LibraryContext& library)
{
    std::vector<SelectedBlockReference> blocks;
    blocks.reserve(ids.size());
    for (const AcDbObjectId& id : ids)
        blocks.push_back({EquipmentListMethods::HandleItem(id, library).Sysname, id});
    // Stable, so that blocks of the same name keep the order they were picked in
    // and a repeated run places them the same way.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const SelectedBlockReference& a, const SelectedBlockReference& b) {
                         return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
                     });
    std::vector<AcDbObjectId> sorted;
    sorted.reserve(blocks.size());
    for (const SelectedBlockReference& block : blocks)
        sorted.push_back(block.id);
    return sorted;
}

}  // namespace BlocksAlignProbes

double AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(AcDbBlockReference* block)
{
    Best<double> leftmost, rightmost;
    ForEachLine(block, [&](const AcDbLine& line) {
        if (!IsVertical(line))
            return;
        const double x = line.startPoint().x;
        leftmost.offer(x, std::less<double>(), kNever, kNever);
        rightmost.offer(x, std::greater<double>(), kNever, kNever);
    });
    if (!leftmost.has())
        return 0.0;
    return std::fabs(rightmost.value() - leftmost.value());
}

namespace {

// Moves `block` next to `previous`; false when either cannot be opened or the
// move is refused, so the block counts as not placed.
bool PlaceAfter(const AcDbObjectId& previous, const AcDbObjectId& block, bool vertical, double gap)
{
    using namespace BlocksAlignProbes;
    AcDbObjectPointer<AcDbBlockReference> prev(previous, AcDb::kForRead);
    if (prev.openStatus() != Acad::eOk)
        return false;
    AcDbObjectPointer<AcDbBlockReference> moved(block, AcDb::kForWrite);
    if (moved.openStatus() != Acad::eOk)
        return false;

    double dx = 0, dy = 0;
    if (vertical) {
        dx = GetLeftmostX(prev.object()) - GetLeftmostX(moved.object());
        dy = GetBottomLineYCoordinate(prev.object()).y - gap - moved->position().y;
    } else {
        dx = GetRightLineXCoordinate(prev.object()).x + gap - moved->position().x;
        dy = GetTopmostY(prev.object()) - GetTopmostY(moved.object());
    }
    return moved->transformBy(AcGeMatrix3d::translation(AcGeVector3d(dx, dy, 0))) == Acad::eOk;
}

}  // namespace

void AutoCADBlocksAlign::BlockAlign(QString direction, double distance)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;
    // One library for the whole alignment: each manufacturer's file is read at
    // most once however many blocks are picked.
    LibraryContext library;

    const AcDbObjectId reference = CommonMethods::SelectSingleBlockReference();
    if (reference.isNull()) {
        acutPrintf(L"\nWrong selection. Operation stopped.\n");
        return;
    }
    if (EquipmentListMethods::HandleItem(reference, library).Type.isEmpty())
        return;

    const std::vector<AcDbObjectId> blocks =
        BlocksAlignProbes::SortBlockReferences(CommonMethods::SelectMultipleBlockReferences(), library);

    const bool vertical = direction == QStringLiteral("Vertical");
    const double gap = distance + (vertical ? kVerticalExtraGap : kHorizontalExtraGap);

    AcDbObjectId prev = reference;
    for (const AcDbObjectId& block : blocks) {
        if (block == reference)
            continue;
        // A block that stays where it was (locked layer, unreadable) is not a
        // neighbour: the next one lines up with the last block actually placed.
        if (PlaceAfter(prev, block, vertical, gap))
            prev = block;
    }
}
