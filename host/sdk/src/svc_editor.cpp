// Editor input: selection sets and the prompts for points, corners, keywords,
// strings and numbers, all answered by the input source.
#include <hostsdk/editor.h>
#include <hostsdk/entities.h>
#include <hostsdk/dbinternal.h>
#include <hostsdk/host.h>
#include <hostsdk/input.h>

#include "svc_internal.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <memory>

using hostsdk::InputAnswer;
using hostsdk::InputRequest;
using hostsdk::detail::qs;

namespace {

constexpr Adesk::Int64 kSetTag = 0x5353;  // ads_name[1] of a selection set ("SS")

struct EditorState {
    std::map<Adesk::Int64, std::vector<AcDbObjectId>> sets;
    Adesk::Int64 nextSet = 1;
    QStringList initKeywords;  // from acedInitGet, for the next prompt only
    int initFlags = 0;
    QString lastKeyword;
};

EditorState& state()
{
    static EditorState s;
    return s;
}

// ---------------------------------------------------------------- selection sets

std::vector<AcDbObjectId>* findSet(const ads_name ss)
{
    if (!ss || ss[1] != kSetTag) return nullptr;
    auto it = state().sets.find(ss[0]);
    return it == state().sets.end() ? nullptr : &it->second;
}

void newSet(std::vector<AcDbObjectId> ids, ads_name ss)
{
    const Adesk::Int64 key = state().nextSet++;
    state().sets[key] = std::move(ids);
    ss[0] = key;
    ss[1] = kSetTag;
}

// ---------------------------------------------------------------- filters

struct Filter {
    std::vector<std::pair<int, std::vector<QRegularExpression>>> items;  // group 0 or 8: name patterns

    bool matches(const AcDbEntity* ent) const
    {
        for (const auto& [group, patterns] : items) {
            const QString value = group == 0 ? qs(ent->isA()->dxfName()) : qs(ent->layerName());
            const bool any = std::any_of(patterns.begin(), patterns.end(),
                                         [&](const QRegularExpression& re) { return re.match(value).hasMatch(); });
            if (!any) return false;
        }
        return true;
    }
};

Filter parseFilter(const resbuf* rb)
{
    Filter f;
    for (; rb; rb = rb->rbnext) {
        const int group = rb->restype == RTDXF0 ? 0 : rb->restype;
        if (group == -4) {
            hostsdk::detail::recordMisuse(QStringLiteral("acedSSGet: filter operators (group -4) are not supported"));
            continue;
        }
        if ((group != 0 && group != 8) || !rb->resval.rstring) continue;
        std::vector<QRegularExpression> patterns;
        for (const QString& p : qs(rb->resval.rstring).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto re = QRegularExpression::wildcardToRegularExpression(p.trimmed(), QRegularExpression::UnanchoredWildcardConversion);
            patterns.emplace_back(QRegularExpression::anchoredPattern(re), QRegularExpression::CaseInsensitiveOption);
        }
        f.items.emplace_back(group, std::move(patterns));
    }
    return f;
}

// ---------------------------------------------------------------- candidates

// The entity behind an id when it can be selected: a live entity of the
// current space (model space or the paper-space layout) of the working
// database that passes the filter. The user sees and picks only that space.
const AcDbEntity* selectable(AcDbObjectId id, const AcDbDatabase* db, const Filter& filter)
{
    if (id.isNull() || id.database() != db || hostsdk::dbinternal::isErased(id)) return nullptr;
    const AcDbEntity* ent = AcDbEntity::cast(hostsdk::dbinternal::peek(id));
    if (!ent || ent->ownerId() != db->currentSpaceId()) return nullptr;
    return filter.matches(ent) ? ent : nullptr;
}

std::vector<AcDbObjectId> currentSpaceIds(const AcDbDatabase* db)
{
    const auto* space = AcDbBlockTableRecord::cast(hostsdk::dbinternal::peek(db->currentSpaceId()));
    return space ? space->entityIds() : std::vector<AcDbObjectId>();
}

// ---------------------------------------------------------------- windows

// A selection window in plan, border included.
struct Rect {
    double x0, y0, x1, y1;

    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool overlaps(const AcDbExtents& e) const
    {
        return e.minPoint().x <= x1 && e.maxPoint().x >= x0 && e.minPoint().y <= y1 && e.maxPoint().y >= y0;
    }
    bool encloses(const AcDbExtents& e) const
    {
        return e.minPoint().x >= x0 && e.maxPoint().x <= x1 && e.minPoint().y >= y0 && e.maxPoint().y <= y1;
    }
};

// Whether the straight segment a-b meets the rectangle (clipped against each
// side in turn).
bool segmentMeets(const Rect& r, const AcGePoint2d& a, const AcGePoint2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;  // parallel to this side and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// A circular arc from the angle `start` through `sweep` radians
// (counter-clockwise when positive); a whole circle sweeps 2 pi.
struct Arc {
    AcGePoint2d centre;
    double radius, start, sweep;

    AcGePoint2d at(double angle) const
    {
        return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    bool covers(double angle) const
    {
        constexpr double kTurn = 2 * M_PI, kSlack = 1e-9;
        if (std::fabs(sweep) >= kTurn - kSlack) return true;
        const double from = std::fmod(std::fmod(sweep >= 0 ? angle - start : start - angle, kTurn) + kTurn, kTurn);
        return from <= std::fabs(sweep) + kSlack || from >= kTurn - kSlack;
    }
};

// Whether the arc meets the rectangle: it starts or ends inside it, or it
// crosses one of its sides.
bool arcMeets(const Rect& r, const Arc& arc)
{
    const AcGePoint2d from = arc.at(arc.start), to = arc.at(arc.start + arc.sweep);
    if (r.contains(from.x, from.y) || r.contains(to.x, to.y)) return true;
    const double rr = arc.radius * arc.radius;
    // A side at `level` across (horizontal: y, vertical: x) from lo to hi along.
    auto crosses = [&](bool horizontal, double level, double lo, double hi) {
        const double across = level - (horizontal ? arc.centre.y : arc.centre.x);
        if (across * across > rr) return false;
        const double half = std::sqrt(rr - across * across);
        const double middle = horizontal ? arc.centre.x : arc.centre.y;
        for (double along : {middle - half, middle + half}) {
            if (along < lo || along > hi) continue;
            const double angle = horizontal ? std::atan2(across, along - arc.centre.x)
                                            : std::atan2(along - arc.centre.y, across);
            if (arc.covers(angle)) return true;
        }
        return false;
    };
    return crosses(true, r.y0, r.x0, r.x1) || crosses(true, r.y1, r.x0, r.x1) || crosses(false, r.x0, r.y0, r.y1) ||
           crosses(false, r.x1, r.y0, r.y1);
}

// The segment of a polyline from a to b with this bulge meets the rectangle:
// a straight segment, or the arc the bulge (the tangent of a quarter of the
// included angle, counter-clockwise when positive) draws.
bool bulgedSegmentMeets(const Rect& r, const AcGePoint2d& a, const AcGePoint2d& b, double bulge)
{
    const double chord = a.distanceTo(b);
    if (bulge == 0 || chord == 0) return segmentMeets(r, a, b);
    const double included = 4 * std::atan(bulge);
    // From the chord's middle, left of a -> b, to the centre.
    const double offset = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
    const double nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
    const AcGePoint2d centre((a.x + b.x) / 2 + nx * offset, (a.y + b.y) / 2 + ny * offset);
    const double radius = chord / (2 * std::sin(std::fabs(included) / 2));
    return arcMeets(r, {centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), included});
}

// Nested references are followed to this depth (guards against cycles).
constexpr int kMaxNesting = 32;

bool touches(const AcDbEntity* ent, const Rect& r, int depth);

// A reference touches where one of its definition's entities does, in the
// reference's placement, or where one of its shown attributes does; attribute
// definitions count as the extents count them (constant and shown only).
bool referenceTouches(const AcDbBlockReference* ref, const Rect& r, int depth)
{
    if (depth >= kMaxNesting) return false;
    const auto* definition = AcDbBlockTableRecord::cast(hostsdk::dbinternal::peek(ref->blockTableRecord()));
    if (!definition) return false;
    const AcGeMatrix3d placement = ref->blockTransform();
    for (const AcDbObjectId& id : definition->entityIds()) {
        const AcDbEntity* ent = AcDbEntity::cast(hostsdk::dbinternal::peek(id));
        if (!ent || hostsdk::dbinternal::isErased(id)) continue;
        if (const auto* def = AcDbAttributeDefinition::cast(ent))
            if (!def->isConstant() || def->isInvisible() || def->visibility() != AcDb::kVisible) continue;
        // Other than a polyline (whose extents leave out its arcs) or a nested
        // reference, an entity lies within its extents: one whose placed box
        // misses the window is passed over without being placed.
        if (!AcDbPolyline::cast(ent) && !AcDbBlockReference::cast(ent)) {
            AcDbExtents box;
            if (ent->getGeomExtents(box) != Acad::eOk) continue;
            box.transformBy(placement);
            if (!r.overlaps(box)) continue;
        }
        std::unique_ptr<AcDbEntity> placed(static_cast<AcDbEntity*>(ent->clone()));
        if (placed->transformBy(placement) == Acad::eOk && touches(placed.get(), r, depth + 1)) return true;
    }
    for (const AcDbObjectId& id : ref->attributeIds()) {
        const auto* attribute = AcDbAttribute::cast(hostsdk::dbinternal::peek(id));
        if (!attribute || hostsdk::dbinternal::isErased(id) || attribute->isInvisible() ||
            attribute->visibility() != AcDb::kVisible)
            continue;
        if (touches(attribute, r, depth + 1)) return true;
    }
    return false;
}

// Whether an entity's geometry touches the window or lies inside it: lines and
// polylines by their segments (arcs of bulged segments included), circles by
// their curve, block references by their entities; texts, and anything else,
// by their box.
bool touches(const AcDbEntity* ent, const Rect& r, int depth)
{
    if (const auto* line = AcDbLine::cast(ent)) {
        const AcGePoint3d a = line->startPoint(), b = line->endPoint();
        return segmentMeets(r, {a.x, a.y}, {b.x, b.y});
    }
    if (const auto* polyline = AcDbPolyline::cast(ent)) {
        const unsigned int n = polyline->numVerts();
        AcGePoint2d a, b;
        if (n == 0 || polyline->getPointAt(0, a) != Acad::eOk) return false;
        if (n == 1) return r.contains(a.x, a.y);
        const unsigned int segments = polyline->isClosed() ? n : n - 1;
        for (unsigned int i = 0; i < segments; ++i) {
            double bulge = 0;
            polyline->getPointAt(i, a);
            polyline->getPointAt((i + 1) % n, b);
            polyline->getBulgeAt(i, bulge);
            if (bulgedSegmentMeets(r, a, b, bulge)) return true;
        }
        return false;
    }
    if (const auto* circle = AcDbCircle::cast(ent)) {
        const AcGePoint3d c = circle->center();
        return arcMeets(r, {{c.x, c.y}, circle->radius(), 0, 2 * M_PI});
    }
    if (const auto* ref = AcDbBlockReference::cast(ent)) return referenceTouches(ref, r, depth);
    AcDbExtents e;
    return ent->getGeomExtents(e) == Acad::eOk && r.overlaps(e);
}

// Entities a window takes, in plan: those whose extents lie wholly inside it;
// for a crossing window those whose geometry touches it or lies inside it.
std::vector<AcDbObjectId> windowIds(const AcDbDatabase* db, const Filter& filter, const AcGePoint3d& a,
                                    const AcGePoint3d& b, bool crossing)
{
    const Rect window{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<AcDbObjectId> out;
    hostsdk::dbinternal::InternalAccess unchecked;  // the host looks at entities nobody opened
    for (const AcDbObjectId& id : currentSpaceIds(db)) {
        const AcDbEntity* ent = selectable(id, db, filter);
        if (!ent) continue;
        // No test of the extents first: those of a polyline do not bow out
        // with its arcs, while the arcs are what a crossing window touches.
        AcDbExtents e;
        const bool in = crossing ? touches(ent, window, 0)
                                 : ent->getGeomExtents(e) == Acad::eOk && window.encloses(e);
        if (in) out.push_back(id);
    }
    return out;
}

void addUnique(std::vector<AcDbObjectId>& to, const std::vector<AcDbObjectId>& ids)
{
    for (const auto& id : ids)
        if (std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
}

// The picked entities; false (after reporting) when a handle names nothing.
bool pickIds(AcDbDatabase* db, const Filter& filter, const InputAnswer& a, std::vector<AcDbObjectId>& out)
{
    for (Adesk::IntDbId old : a.ids) {
        AcDbObjectId id;
        if (old == 0 || db->getAcDbObjectId(id, false, AcDbHandle(static_cast<Adesk::UInt64>(old))) != Acad::eOk) {
            hostsdk::detail::reportInputFailure(QStringLiteral("the %1 names no object of the drawing").arg(a.describe()));
            return false;
        }
        hostsdk::dbinternal::InternalAccess unchecked;
        if (selectable(id, db, filter)) addUnique(out, {id});
    }
    return true;
}

// ---------------------------------------------------------------- prompts

// The keywords of acedInitGet: separated by blanks; from a lone "_" on, the
// global names, which are dropped.
QStringList parseKeywords(const ACHAR* kwl)
{
    QStringList out;
    for (const QString& k : qs(kwl).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (k == QLatin1String("_")) break;
        out << k;
    }
    return out;
}

struct Asked {
    InputRequest request;  // as asked: with the keywords and flags of acedInitGet
    InputAnswer answer;
    hostsdk::InputFit fit;
};

// Asks with the one-shot keywords and flags of acedInitGet.
Asked askWithInit(InputRequest r)
{
    const int flags = state().initFlags;
    r.keywords = state().initKeywords;
    r.enterAccepted = !(flags & RSG_NONULL);
    r.zeroAccepted = !(flags & RSG_NOZERO);
    r.negativeAccepted = !(flags & RSG_NONEG);
    state().initKeywords.clear();
    state().initFlags = 0;
    Asked a;
    a.request = r;
    a.answer = hostsdk::detail::ask(r);
    a.fit = hostsdk::checkAnswer(r, a.answer);
    return a;
}

int misfit(const InputRequest& r, const InputAnswer& a, const QString& why = QString())
{
    hostsdk::detail::reportInputFailure(QStringLiteral("the %1 does not answer the %2%3")
                                            .arg(a.describe(), r.describe(), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    return RTCAN;
}

// The common endings: a misfit, Enter, Escape, a keyword; 0 when the caller
// takes the answer.
int commonResult(const Asked& a)
{
    if (!a.fit.fits) return misfit(a.request, a.answer, a.fit.reason);
    switch (a.answer.kind) {
    case InputAnswer::Kind::Escape: return RTCAN;
    case InputAnswer::Kind::Enter: return RTNONE;
    case InputAnswer::Kind::Text:
        if (!a.fit.keyword.isEmpty()) {
            state().lastKeyword = a.fit.keyword;
            return RTKWORD;
        }
        return 0;
    default: return 0;
    }
}

bool copyOut(const QString& s, ACHAR* buf, size_t len)
{
    if (!buf || len == 0) return false;
    const std::wstring w = s.toStdWString();
    const size_t n = std::min(w.size(), len - 1);
    std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), buf);
    buf[n] = 0;
    return n == w.size();
}

int askPoint(InputRequest::Kind kind, const ads_point base, const ACHAR* prompt, ads_point result)
{
    InputRequest r;
    r.kind = kind;
    r.prompt = qs(prompt);
    if (base) { r.hasBase = true; r.base = AcGePoint3d(base[0], base[1], base[2]); }
    const Asked a = askWithInit(r);
    if (int rc = commonResult(a)) return rc;
    result[0] = a.answer.point.x;
    result[1] = a.answer.point.y;
    result[2] = a.answer.point.z;
    return RTNORM;
}

// A number prompt: Text read as a number (C notation), or for distances a point.
int askNumber(InputRequest::Kind kind, const ads_point base, const ACHAR* prompt, double& value)
{
    InputRequest r;
    r.kind = kind;
    r.prompt = qs(prompt);
    if (base) { r.hasBase = true; r.base = AcGePoint3d(base[0], base[1], base[2]); }
    const Asked a = askWithInit(r);
    if (int rc = commonResult(a)) return rc;
    value = a.fit.number;
    return RTNORM;
}

}  // namespace

// ---------------------------------------------------------------- acedSSGet

int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filterRb, ads_name ss)
{
    if (ss) ss[0] = ss[1] = 0;
    const QString original = qs(str);
    QString mode = original.trimmed().toUpper();
    if (mode.startsWith(QLatin1Char('_'))) mode.remove(0, 1);
    const Filter filter = parseFilter(filterRb);
    AcDbDatabase* db = hostsdk::workingDatabase();
    if (!ss || !db) return RTERROR;

    std::vector<AcDbObjectId> ids;
    if (mode == QLatin1String("C") || mode == QLatin1String("W")) {
        if (!pt1 || !pt2) {
            hostsdk::detail::recordMisuse(QStringLiteral("acedSSGet \"%1\" without two points").arg(original));
            return RTERROR;
        }
        const auto* a = static_cast<const double*>(pt1);
        const auto* b = static_cast<const double*>(pt2);
        ids = windowIds(db, filter, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, mode == QLatin1String("C"));
    } else if (mode == QLatin1String("X")) {
        hostsdk::dbinternal::InternalAccess unchecked;
        for (const auto& id : currentSpaceIds(db))
            if (selectable(id, db, filter)) ids.push_back(id);
    } else {
        QString rest = mode;
        const bool single = rest.contains(QLatin1String(":S"));
        const bool ownPrompt = rest.contains(QLatin1String(":$"));
        for (const char* t : {"+.", ":S", ":$", ":E"}) rest.remove(QLatin1String(t));
        if (!rest.isEmpty()) {
            hostsdk::detail::recordMisuse(QStringLiteral("acedSSGet: mode \"%1\" is not supported").arg(original));
            return RTERROR;
        }
        InputRequest r;
        r.kind = InputRequest::Kind::Selection;
        r.selectionMode = original;
        const auto* prompts = static_cast<const ACHAR* const*>(pt1);
        r.prompt = ownPrompt && prompts && prompts[0] ? qs(prompts[0]) : QStringLiteral("\nSelect objects: ");
        for (;;) {
            const InputAnswer a = hostsdk::detail::ask(r);
            if (!hostsdk::checkAnswer(r, a).fits) return misfit(r, a);
            if (a.kind == InputAnswer::Kind::Escape) return RTCAN;
            if (a.kind == InputAnswer::Kind::Enter) break;
            std::vector<AcDbObjectId> found;
            if (a.kind == InputAnswer::Kind::Pick) {
                if (!pickIds(db, filter, a, found)) return RTCAN;
            } else {  // a window (a prompt for a pick takes none)
                found = windowIds(db, filter, a.point, a.corner, a.crossing);
            }
            addUnique(ids, found);
            // A person sees after the prompt how many objects the answer found.
            if (hostsdk::inputSource()->echoesAnswers()) hostsdk::echoAnswer(QStringLiteral("%1 found").arg(found.size()));
            if (single) break;
        }
    }
    if (ids.empty()) return RTERROR;
    newSet(std::move(ids), ss);
    return RTNORM;
}

int acedSSFree(const ads_name ss)
{
    if (!findSet(ss)) return RTERROR;
    state().sets.erase(ss[0]);
    return RTNORM;
}

int acedSSLength(const ads_name ss, Adesk::Int32* len)
{
    const auto* set = findSet(ss);
    if (!set || !len) return RTERROR;
    *len = static_cast<Adesk::Int32>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres)
{
    const auto* set = findSet(ss);
    if (!set || !entres || i < 0 || static_cast<size_t>(i) >= set->size()) return RTERROR;
    ads_name name;
    if (acdbGetAdsName(name, (*set)[static_cast<size_t>(i)]) != Acad::eOk) return RTERROR;
    entres[0] = name[0];
    entres[1] = name[1];
    return RTNORM;
}

int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result)
{
    AcDbObjectId id;
    if (ename && acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
    if (!sname) {
        if (!result) return RTERROR;
        newSet(ename ? std::vector<AcDbObjectId>{id} : std::vector<AcDbObjectId>{}, result);
        return RTNORM;
    }
    auto* set = findSet(sname);
    if (!set) return RTERROR;
    if (ename) addUnique(*set, {id});
    if (result) { result[0] = sname[0]; result[1] = sname[1]; }
    return RTNORM;
}

int acedSSDel(const ads_name ename, const ads_name ss)
{
    AcDbObjectId id;
    auto* set = findSet(ss);
    if (!set || !ename || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
    auto it = std::find(set->begin(), set->end(), id);
    if (it == set->end()) return RTERROR;
    set->erase(it);
    return RTNORM;
}

int acedSSMemb(const ads_name ename, const ads_name ss)
{
    AcDbObjectId id;
    const auto* set = findSet(ss);
    if (!set || !ename || acdbGetObjectId(id, ename) != Acad::eOk) return RTERROR;
    return std::find(set->begin(), set->end(), id) != set->end() ? RTNORM : RTERROR;
}

// ---------------------------------------------------------------- prompts

int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result)
{
    return askPoint(InputRequest::Kind::Point, pt, prompt, result);
}

int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result)
{
    return askPoint(InputRequest::Kind::Corner, pt, prompt, result);
}

int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result)
{
    double v = 0;
    const int rc = askNumber(InputRequest::Kind::Real, pt, prompt, v);
    if (rc == RTNORM && result) *result = v;
    return rc;
}

int acedInitGet(int val, const ACHAR* kwl)
{
    state().initFlags = val;
    state().initKeywords = parseKeywords(kwl);
    return RTNORM;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen)
{
    InputRequest r;
    r.kind = InputRequest::Kind::Keyword;
    r.prompt = qs(prompt);
    const Asked a = askWithInit(r);
    int rc = commonResult(a);
    if (rc == 0 && a.answer.kind == InputAnswer::Kind::Text) {  // an empty text, without keywords
        state().lastKeyword = a.answer.text;
        rc = RTKWORD;
    }
    if (rc != RTKWORD) return rc;
    copyOut(state().lastKeyword, result, bufLen);  // acedGetKword gives the keyword itself
    return RTNORM;
}

int acedGetInput(ACHAR* str, size_t bufLen)
{
    return copyOut(state().lastKeyword, str, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen)
{
    InputRequest r;
    r.kind = InputRequest::Kind::String;
    r.prompt = qs(prompt);
    const Asked a = askWithInit(r);
    QString text;
    if (!a.fit.fits) return misfit(a.request, a.answer, a.fit.reason);
    if (a.answer.kind == InputAnswer::Kind::Escape) return RTCAN;
    if (a.answer.kind == InputAnswer::Kind::Text) text = a.answer.text;
    if (!cronly) text = text.section(QLatin1Char(' '), 0, 0);  // a blank ends the input
    return copyOut(text, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetInt(const ACHAR* prompt, int* result)
{
    double v = 0;
    const int rc = askNumber(InputRequest::Kind::Integer, nullptr, prompt, v);
    if (rc == RTNORM && result) *result = static_cast<int>(v);
    return rc;
}

int acedGetReal(const ACHAR* prompt, ads_real* result)
{
    double v = 0;
    const int rc = askNumber(InputRequest::Kind::Real, nullptr, prompt, v);
    if (rc == RTNORM && result) *result = v;
    return rc;
}

int acedUsrBrk() { return 0; }

namespace hostsdk::detail {

int liveSelectionSetCount() { return static_cast<int>(state().sets.size()); }

void resetEditor() { state() = EditorState(); }

}  // namespace hostsdk::detail
