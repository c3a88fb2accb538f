#include "drawingbuilders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace dolvi::fixtures {
namespace {

// The builders make fixture drawings outside any command, so they hold the
// test lock on the drawing's document (none is needed for a database
// without a document).
class FixtureLock {
public:
    // Locks only when the database belongs to a document; a null database or one without a
    // document leaves lock_ empty. The lock is released when the guard goes out of scope.
    explicit FixtureLock(AcDbDatabase* db)
    {
        if (AcApDocument* doc = db ? acDocManager->document(db) : nullptr)
            lock_.emplace(doc);
    }

private:
    std::optional<hostsdk::testing::TestLock> lock_;
};

std::wstring W(const QString& s)
{
    return s.toStdWString();
}

// Every fixture point lies in the z = 0 plane.
AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0.0);
}

// Constant and verifiable, not invisible and not position-locked; insertBlock skips such
// definitions, so they appear only in the block itself.
AttDefSpec ConstantText(const QString& tag, const QString& text, const QString& layer, AcGePoint3d point,
                        Align align, double height)
{
    AttDefSpec d;
    d.tag = tag;
    d.text = text;
    d.layer = layer;
    d.point = point;
    d.align = align;
    d.height = height;
    d.constant = true;
    d.verifiable = true;
    return d;
}

// What the plug-in's centred attribute maker gives: centred, position locked.
AttDefSpec Centred(const QString& tag, const QString& text, const QString& layer, AcGePoint3d point,
                   double height, bool invisible)
{
    AttDefSpec d;
    d.tag = tag;
    d.text = text;
    d.layer = layer;
    d.point = point;
    d.align = Align::Center;
    d.height = height;
    d.invisible = invisible;
    d.lockPosition = true;
    return d;
}

// What the plug-in's right-aligned attribute maker gives: right, not locked.
AttDefSpec RightAligned(const QString& tag, const QString& text, const QString& layer, AcGePoint3d point,
                        double height, bool invisible)
{
    // Starting from Centred keeps tag, text, layer, height and visibility identical, changing only
    // the alignment and the position lock.
    AttDefSpec d = Centred(tag, text, layer, point, height, invisible);
    d.align = Align::Right;
    d.lockPosition = false;
    return d;
}

void AddClosedBox(std::vector<Piece>& pieces, const std::vector<AcGePoint3d>& corners, const QString& layer)
{
    // The modulo closes the outline: with four corners the last edge runs from corners[3] back to
    // corners[0]. An empty list adds nothing, and one point gives a zero-length line.
    for (size_t i = 0; i < corners.size(); ++i)
        pieces.push_back(LineSpec{corners[i], corners[(i + 1) % corners.size()], layer});
}

// The entity of one piece, new and not in any database.
AcDbEntity* MakeEntity(AcDbDatabase* db, const Piece& piece)
{
    if (const auto* line = std::get_if<LineSpec>(&piece)) {
        auto* e = new AcDbLine(line->start, line->end);
        e->setLayer(W(line->layer).c_str());
        e->setLineWeight(AcDb::kLnWtByLayer);
        return e;
    }
    if (const auto* text = std::get_if<MTextSpec>(&piece)) {
        auto* e = new AcDbMText();
        e->setLocation(text->location);
        e->setContents(W(text->contents).c_str());
        e->setTextHeight(text->height);
        // A width of 0 leaves wrapping off, matching the MTextSpec default.
        if (text->width > 0)
            e->setWidth(text->width);
        e->setAttachment(text->attachment);
        e->setLayer(W(text->layer).c_str());
        return e;
    }
    // Pieces that are neither lines nor texts can only be attribute definitions, since the variant
    // has three alternatives.
    const auto& spec = std::get<AttDefSpec>(piece);
    auto* d = new AcDbAttributeDefinition();
    d->setTag(W(spec.tag).c_str());
    d->setLayer(W(spec.layer).c_str());
    d->setTextString(W(spec.text).c_str());
    d->setHeight(spec.height);
    d->setInvisible(spec.invisible);
    d->setConstant(spec.constant);
    d->setVerifiable(spec.verifiable);
    d->setLockPositionInBlock(spec.lockPosition);
    // The current text style is applied only when a database is given.
    if (spec.currentTextStyle && db)
        d->setTextStyle(db->textstyle());
    // Left text is placed by its position; Center and Right set the horizontal mode and then place
    // the alignment point, as AttDefSpec::point describes.
    switch (spec.align) {
    case Align::Left:
        d->setPosition(spec.point);
        break;
    case Align::Center:
        d->setHorizontalMode(AcDb::kTextCenter);
        d->setAlignmentPoint(spec.point);
        break;
    case Align::Right:
        d->setHorizontalMode(AcDb::kTextRight);
        d->setAlignmentPoint(spec.point);
        break;
    }
    return d;
}

QString PaddedNumber(int n, int width)
{
    // Pads with leading zeros: (3, 2) gives "03". A number wider than the width is returned
    // unchanged, so 123 stays "123".
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

// The number texts of a patch or termination row: left and right box.
struct RowNumber {
    double leftX, rightX, height;
    QString contents;
};

// Positions the two number texts by digit count. With w = 14 the left x is -7 for 5, -7.5 for 12
// and -7.9 for 100. The right x is 4.1, 3.6 and 3.1 respectively. Three-digit numbers also get
// height 1.4 and an MText width-factor prefix. Negative numbers fall into the single-digit case.
RowNumber NumberFor(int n, double w)
{
    if (n >= 100)
        return {-w / 2 - 0.9, w / 2 - 3.9, 1.4, "\\W0.9;" + QString::number(n)};
    if (n >= 10)
        return {-w / 2 - 0.5, w / 2 - 3.4, 1.5, QString::number(n)};
    return {-w / 2, w / 2 - 2.9, 1.5, QString::number(n)};
}

// One full patch row (both boxes, middle line, both stubs, numbers and letters),
// on the layers of the given prefix ("Patch" or "Term").
void AddFullRow(std::vector<Piece>& pieces, double w, int number, const QString& a, const QString& b,
                const QString& prefix)
{
    // For w = 14 the left box spans x -8..-5 and the right box x 3..6, both at y -0.5..-3.5. The
    // middle line joins them at y = -2, and each stub runs 2 units outwards (to -10 and to 8).
    const QString border = prefix + "Border";
    AddClosedBox(pieces, {P(-w / 2 - 1, -0.5), P(-w / 2 + 2, -0.5), P(-w / 2 + 2, -3.5), P(-w / 2 - 1, -3.5)},
                 border);
    AddClosedBox(pieces, {P(w / 2 - 4, -0.5), P(w / 2 - 1, -0.5), P(w / 2 - 1, -3.5), P(w / 2 - 4, -3.5)}, border);
    pieces.push_back(LineSpec{P(w / 2 - 4, -2), P(-w / 2 + 2, -2), border});
    pieces.push_back(LineSpec{P(-w / 2 - 1, -2), P(-w / 2 - 3, -2), border});
    pieces.push_back(LineSpec{P(w / 2 - 1, -2), P(w / 2 + 1, -2), border});
    const RowNumber num = NumberFor(number, w);
    pieces.push_back(MTextSpec{P(num.leftX, -1), num.contents, num.height, prefix + "Number"});
    pieces.push_back(MTextSpec{P(num.rightX, -1), num.contents, num.height, prefix + "Number"});
    // Empty directions fall back to "A" and "B".
    pieces.push_back(MTextSpec{P(-w / 2 + 2.5, -2.2), a.isEmpty() ? "A" : a, 1.0, prefix + "Direction"});
    pieces.push_back(MTextSpec{P(w / 2 - 5, -2.2), b.isEmpty() ? "B" : b, 1.0, prefix + "Direction"});
}

QString DepthText(const QString& depth, const QString& system)
{
    // Imperial depths get an inch mark appended; any other system leaves the text as is.
    return system == "Imperial" ? depth + "\"" : depth;
}

double ToNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Unparsable text reads as 0, which gives a rack no height and only one tick line.
    return ok ? v : 0.0;
}

}  // namespace

// ---------------------------------------------------------------- BlockSpec

std::vector<LineSpec> BlockSpec::lines() const
{
    // Collects pieces of one kind in append order; the same pattern holds for texts() and
    // definitions().
    std::vector<LineSpec> out;
    for (const Piece& p : pieces)
        if (const auto* l = std::get_if<LineSpec>(&p))
            out.push_back(*l);
    return out;
}

std::vector<MTextSpec> BlockSpec::texts() const
{
    std::vector<MTextSpec> out;
    for (const Piece& p : pieces)
        if (const auto* t = std::get_if<MTextSpec>(&p))
            out.push_back(*t);
    return out;
}

std::vector<AttDefSpec> BlockSpec::definitions() const
{
    std::vector<AttDefSpec> out;
    for (const Piece& p : pieces)
        if (const auto* d = std::get_if<AttDefSpec>(&p))
            out.push_back(*d);
    return out;
}

// Only the first match is returned; deviceBlock has two MODEL definitions, and this yields the
// constant one.
const AttDefSpec* BlockSpec::definition(const QString& tag) const
{
    for (const Piece& p : pieces)
        if (const auto* d = std::get_if<AttDefSpec>(&p); d && d->tag == tag)
            return d;
    return nullptr;
}

BlockSpec& BlockSpec::removeDefinition(const QString& tag)
{
    // Erase-remove drops every match and keeps the order of the remaining pieces.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&tag](const Piece& p) {
                                    const auto* d = std::get_if<AttDefSpec>(&p);
                                    return d && d->tag == tag;
                                }),
                 pieces.end());
    return *this;
}

// ---------------------------------------------------------------- devices

DeviceFixture hdmiInXlrOutDevice()
{
    DeviceFixture d;
    // Field order is type, name, label, count, spacer, so this gives signal type VideoD, connector
    // HDMI, label "In", two rows.
    d.inputs = {{"VideoD", "HDMI", "In", 2, false}};
    d.outputs = {{"AudioA", "XLR", "Out", 1, false}};
    return d;
}

DeviceFixture hdmiDevice(const QString& sysname, const QString& manuf, const QString& mod, const QString& location)
{
    DeviceFixture d;
    d.sysname = sysname;
    d.manuf = manuf;
    d.mod = mod;
    d.location = location;
    d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
    d.outputs = {{"VideoD", "HDMI", "Out", 1, false}};
    return d;
}

int deviceHeight(const DeviceFixture& device)
{
    // spaceHeight is truncated to an int pitch. A spacer takes one row; any other connector takes
    // `count` rows. The taller of the two sides sets n. With the defaults (h = 4) and
    // hdmiInXlrOutDevice, n = 2 and H = 8 + 8 + 0 = 16. With h = 6 and n = 2, H is 22 with
    // addFirstLastSpace and 18 without.
    const int h = static_cast<int>(device.spaceHeight);
    auto rows = [](const std::vector<FixtureConnector>& list) {
        int n = 0;
        for (const auto& c : list)
            n += c.spacer ? 1 : c.count;
        return n;
    };
    const int n = std::max(rows(device.inputs), rows(device.outputs));
    return h * n + 8 + (device.addFirstLastSpace ? h - 4 : 4 - h);
}

BlockSpec deviceBlock(const DeviceFixture& device)
{
    BlockSpec spec;
    spec.baseName = device.manuf + "_" + device.mod;
    // W is the half-width, so the border box runs from -W to W and from y = 2 down to 2 - H.
    const double W = std::trunc(device.blockWidth);
    const int h = static_cast<int>(device.spaceHeight);
    const int off = device.addFirstLastSpace ? h - 4 : 0;
    const double H = deviceHeight(device);
    // Row 0 sits at y = -6 and each further row h lower. addFirstLastSpace shifts every row down
    // by h - 4, so with h = 6 row 0 is at -8.
    auto rowY = [&](int r) { return -6.0 - r * h - off; };

    AddClosedBox(spec.pieces, {P(-W, 2 - H), P(W, 2 - H), P(W, 2), P(-W, 2)}, "Device_Border");

    // Inputs and outputs each count rows from 0, so they share rows side by side. A spacer
    // advances the row without drawing. A multi-count connector gets numbered labels ("In 01", "In
    // 02"), and a single one keeps its bare label.
    auto addRows = [&](const std::vector<FixtureConnector>& list, bool input) {
        int r = 0;
        for (const FixtureConnector& c : list) {
            if (c.spacer) {
                ++r;
                continue;
            }
            for (int j = 1; j <= c.count; ++j) {
                const double y = rowY(r);
                const QString label = c.count > 1 ? c.label + " " + PaddedNumber(j, 2) : c.label;
                if (input) {
                    // Inputs are drawn on the left: the connector name is right-aligned just
                    // outside the border, the label is left-aligned inside, and the stub runs 6
                    // units outwards. Outputs mirror this on the right. The layers are the type,
                    // type_Note and type_Conn.
                    spec.pieces.push_back(ConstantText(c.name, c.name, c.type, P(-W - 1, y + 0.5), Align::Right, 1.6));
                    spec.pieces.push_back(
                        ConstantText(c.label, label, c.type + "_Note", P(1 - W, y - 0.6), Align::Left, 1.8));
                    spec.pieces.push_back(LineSpec{P(-W, y), P(-W - 6, y), c.type + "_Conn"});
                } else {
                    spec.pieces.push_back(ConstantText(c.name, c.name, c.type, P(W + 1, y + 0.5), Align::Left, 1.6));
                    spec.pieces.push_back(
                        ConstantText(c.label, label, c.type + "_Note", P(W - 1, y - 0.6), Align::Right, 1.8));
                    spec.pieces.push_back(LineSpec{P(W, y), P(W + 6, y), c.type + "_Conn"});
                }
                ++r;
            }
        }
    };
    addRows(device.inputs, true);
    addRows(device.outputs, false);

    // The height drops to 1.5 when the UTF-8 byte length exceeds 15. Because bytes are counted,
    // non-ASCII names shrink sooner than their character count suggests.
    AttDefSpec manuf = Centred("MANUFACTURER", device.manuf, "Device_Manuf", P(0, -0.8),
                               device.manuf.toUtf8().size() > 15 ? 1.5 : 2.0, false);
    manuf.constant = true;
    spec.pieces.push_back(manuf);
    AttDefSpec model = Centred("MODEL", device.mod, "Device_Model", P(0, -3.5),
                               device.mod.toUtf8().size() > 15 ? 1.5 : 2.0, false);
    model.constant = true;
    model.currentTextStyle = true;
    spec.pieces.push_back(model);

    // SYSNAME sits above the border and the remaining definitions below it, mostly invisible.
    spec.pieces.push_back(Centred("SYSNAME", device.sysname, "Device_Sysname", P(0, 3), 2.5, false));
    spec.pieces.push_back(Centred("LOCATION", device.location, "Comment", P(0, -H - 1), 2, false));
    spec.pieces.push_back(Centred("IP", device.ip, "Comment", P(0, -H - 4), 2, false));
    // This is a second MODEL tag, invisible, holding "manuf mod". Since the first MODEL is
    // constant, insertBlock gives the reference only this one as an attribute.
    spec.pieces.push_back(Centred("MODEL", device.manuf + " " + device.mod, "Comment", P(0, -H - 11), 2, true));
    // Hard and soft options are numbered from 1 and all share one invisible position.
    for (int k = 0; k < device.hardOptions.size(); ++k)
        spec.pieces.push_back(Centred("HARD OPTION " + QString::number(k + 1), device.hardOptions[k], "Comment",
                                      P(0, -H - 11), 2, true));
    for (int k = 0; k < device.softOptions.size(); ++k)
        spec.pieces.push_back(Centred("OPTION " + QString::number(k + 1), device.softOptions[k], "Comment",
                                      P(0, -H - 11), 2, true));
    spec.pieces.push_back(
        Centred("POWER", QString::number(device.power, 'g', 6) + " W", "Comment", P(0, -H + 2.5), 2, false));
    spec.pieces.push_back(Centred("USER", device.user, "Comment", P(0, -H - 2), 2, true));
    return spec;
}

// ---------------------------------------------------------------- panels

BlockSpec patchRowBlock(const PatchRowFixture& row)
{
    BlockSpec spec;
    spec.baseName = row.sysname;
    const double w = row.rowWidth;
    AddFullRow(spec.pieces, w, row.number, row.directionA, row.directionB, "Patch");
    // All row attributes except TYPE are invisible at (-1, -1.8). TYPE sits under the left box at
    // x = -(w + 6) / 2 + 0.9, which is -9.1 for w = 14.
    spec.pieces.push_back(Centred("PATCHNAME", row.sysname, "PatchName", P(-1, -1.8), 1.8, false));
    spec.pieces.push_back(Centred("LOCATION", "", "PatchName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(RightAligned("QUANTITY", row.quantity, "PatchName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(
        RightAligned("TYPE", row.connectorType, "PatchConn", P(-(w + 6) / 2 + 0.9, -4), 1.5, false));
    spec.pieces.push_back(RightAligned("PATCHHEIGHT", row.height, "PatchName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(RightAligned("PATCHWIDTH", row.width, "PatchName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(
        RightAligned("PATCHDEPTH", DepthText(row.depth, row.system), "PatchName", P(-1, -1.8), 1.8, true));
    return spec;
}

BlockSpec termRowBlock(const TermRowFixture& row)
{
    BlockSpec spec;
    spec.baseName = row.sysname;
    const bool singlePole = row.kind == "SinglePole";
    // A single pole has a fixed width of 14 and an outer width of 19 rather than w + 6 = 20. It
    // draws only the left box, its stub and one number.
    const double w = singlePole ? 14.0 : row.rowWidth;
    const double o = singlePole ? 19.0 : w + 6;
    if (singlePole) {
        AddClosedBox(spec.pieces, {P(-w / 2 - 1, -0.5), P(-w / 2 + 2, -0.5), P(-w / 2 + 2, -3.5), P(-w / 2 - 1, -3.5)},
                     "TermBorder");
        spec.pieces.push_back(LineSpec{P(-w / 2 - 1, -2), P(-w / 2 - 3, -2), "TermBorder"});
        const RowNumber num = NumberFor(row.number, w);
        spec.pieces.push_back(MTextSpec{P(num.leftX, -1), num.contents, num.height, "TermNumber"});
    } else {
        AddFullRow(spec.pieces, w, row.number, row.directionA, row.directionB, "Term");
    }
    QString full;
    // Every connector is followed by a comma, so the defaults give "HDMI,HDMI,BNC,".
    for (const QString& c : row.connectors)
        full += c + ",";
    // An index outside the list gives an empty TYPE.
    const QString type = row.index >= 0 && row.index < row.connectors.size() ? row.connectors[row.index] : QString();
    spec.pieces.push_back(Centred("TERMNAME", row.sysname, "TermName", P(-1, -1.8), 1.8, false));
    spec.pieces.push_back(Centred("LOCATION", "", "TermName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(RightAligned("TYPE", type, "TermConn", P(-o / 2 + 0.9, -4), 1.5, false));
    spec.pieces.push_back(RightAligned("TERMHEIGHT", row.height, "TermName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(RightAligned("TERMWIDTH", row.width, "TermName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(RightAligned("FULL DESCRIPTION", full, "TermName", P(-1, -1.8), 1.8, true));
    spec.pieces.push_back(
        RightAligned("TERMDEPTH", DepthText(row.depth, row.system), "TermName", P(-1, -1.8), 1.8, true));
    return spec;
}

// ---------------------------------------------------------------- racks

BlockSpec rackViewBlock(const RackFixture& rack)
{
    BlockSpec spec;
    spec.baseName = rack.name;
    // Each unit is 4.4 high, so 42 units give H = 184.8. The width converts inches to drawing
    // units: 19 gives a full width of 48.26.
    const double units = ToNumber(rack.units);
    const double H = units * 4.4;
    double W = ToNumber(rack.width) * 25.4 / 10.0;
    QString view;
    if (rack.side == "Front")
        view = "FRONT";
    else if (rack.side == "Rear")
        view = "REAR";
    else if (rack.side == "Side") {
        view = "SIDE";
        // A side view is as wide as the rack is deep. Imperial depth is converted from inches;
        // metric depth is divided by 10, so 600 gives 60.
        W = rack.system == "Imperial" ? ToNumber(rack.depth) / 10.0 * 25.4 : ToNumber(rack.depth) / 10.0;
    }
    // Any other side draws no border and no caption and leaves RACKVIEW empty.
    if (!view.isEmpty()) {
        AddClosedBox(spec.pieces, {P(-W / 2, -H), P(W / 2, -H), P(W / 2, 0), P(-W / 2, 0)}, "RackBorder");
        MTextSpec caption{P(0, -H - 4), view + " VIEW", 1.8, "RackProperties", W, AcDbMText::kBottomCenter};
        spec.pieces.push_back(caption);
    }
    const int N = static_cast<int>(std::trunc(units));
    // Draws N + 1 ticks, one at each unit boundary from the bottom (k = N) to the top (k = 0), 2
    // units left of the border.
    for (int k = N; k >= 0; --k)
        spec.pieces.push_back(LineSpec{P(-W / 2, -4.4 * k), P(-W / 2 - 2, -4.4 * k), "RackLines"});
    // Unit numbers count down from the top. For 42 units the top slot reads 42 and the bottom slot
    // reads 1.
    for (int i = 0; i < N; ++i)
        spec.pieces.push_back(ConstantText("Units", QString::number(static_cast<long long>(std::trunc(units - i))),
                                           "RackUnits", P(-W / 2 - 2, -3.2 - 4.4 * i), Align::Right, 2));
    spec.pieces.push_back(Centred("RACKNAME", rack.name, "RackName", P(0, 3), 3.5, false));
    spec.pieces.push_back(Centred("RACKVIEW", view, "RackProperties", P(0, -H - 2), 2, true));
    spec.pieces.push_back(Centred("SIZE", rack.units, "RackProperties", P(0, -H - 2), 2, true));
    spec.pieces.push_back(
        Centred("DEPTH", DepthText(rack.depth, rack.system), "RackProperties", P(0, -H - 2), 2, true));
    return spec;
}

// ---------------------------------------------------------------- into the drawing

void ensureLayers(AcDbDatabase* db, const BlockSpec& spec)
{
    // The lock is taken before the null check; FixtureLock itself copes with a null database.
    const FixtureLock lock(db);
    if (!db)
        return;
    QStringList names;
    for (const Piece& p : spec.pieces) {
        // Every piece kind has a layer field. Empty names are skipped, and repeats are dropped
        // while first-seen order is kept.
        std::visit([&names](const auto& piece) {
            if (!piece.layer.isEmpty() && !names.contains(piece.layer))
                names << piece.layer;
        }, p);
    }
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk)
        return;
    for (const QString& name : names) {
        // Layers that already exist are left unchanged.
        if (table->has(W(name).c_str()))
            continue;
        auto* record = new AcDbLayerTableRecord();
        // A record the table did not take is still owned here, so it is deleted; the remaining
        // layers are still tried.
        if (record->setName(W(name).c_str()) != Acad::eOk || table->add(record) != Acad::eOk) {
            delete record;
            continue;
        }
        record->close();
    }
    table->close();
}

AcDbObjectId buildBlock(AcDbDatabase* db, const BlockSpec& spec, bool createLayers)
{
    const FixtureLock lock(db);
    if (!db)
        return AcDbObjectId::kNull;
    if (createLayers)
        ensureLayers(db, spec);
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    QString name;
    // Takes the first free suffix: the first build of Acme_MX-4 gives Acme_MX-4_1 and the next
    // gives Acme_MX-4_2.
    for (int n = 1;; ++n) {
        name = spec.baseName + "_" + QString::number(n);
        if (!table->has(W(name).c_str()))
            break;
    }
    auto* record = new AcDbBlockTableRecord();
    AcDbObjectId id;
    if (record->setName(W(name).c_str()) != Acad::eOk || table->add(id, record) != Acad::eOk) {
        delete record;
        table->close();
        return AcDbObjectId::kNull;
    }
    // The table is closed once the record is added, while the record stays open for appending
    // entities.
    table->close();
    for (const Piece& piece : spec.pieces) {
        AcDbEntity* entity = MakeEntity(db, piece);
        // An entity that fails to append is deleted and skipped, so the block can end up with
        // fewer pieces than the spec.
        if (record->appendAcDbEntity(entity) != Acad::eOk) {
            delete entity;
            continue;
        }
        entity->close();
    }
    record->close();
    return id;
}

AcDbObjectId insertBlock(AcDbDatabase* db, AcDbObjectId block, const BlockSpec& spec, const AcGePoint3d& at,
                         const QMap<QString, QString>& values, const AcGeScale3d& scale)
{
    const FixtureLock lock(db);
    // A null block id, as returned by a failed buildBlock, yields a null result.
    if (!db || block.isNull())
        return AcDbObjectId::kNull;
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbBlockTableRecord* space = nullptr;
    // The table is closed right after the lookup, whether or not it succeeded.
    const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    if (es != Acad::eOk)
        return AcDbObjectId::kNull;
    auto* reference = new AcDbBlockReference(at, block);
    // Set before the attributes are made, because each attribute takes its place from
    // blockTransform(), which includes this scale.
    reference->setScaleFactors(scale);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, reference) != Acad::eOk) {
        delete reference;
        space->close();
        return AcDbObjectId::kNull;
    }
    for (const AttDefSpec& d : spec.definitions()) {
        if (d.constant)
            continue;
        // Each attribute is built from a temporary definition made from the spec, not read from
        // the block record; the unique_ptr deletes that definition afterwards.
        std::unique_ptr<AcDbEntity> definition(MakeEntity(db, Piece(d)));
        auto* attribute = new AcDbAttribute();
        attribute->setAttributeFromBlock(static_cast<AcDbAttributeDefinition*>(definition.get()),
                                         reference->blockTransform());
        // Tags missing from `values` keep their default text. Values for tags without a
        // non-constant definition are ignored.
        if (values.contains(d.tag))
            attribute->setTextString(W(values.value(d.tag)).c_str());
        if (reference->appendAttribute(attribute) != Acad::eOk) {
            delete attribute;
            continue;
        }
        attribute->close();
    }
    // The reference is closed only after all its attributes are appended.
    reference->close();
    space->close();
    return id;
}

AcDbObjectId placeBlock(AcDbDatabase* db, const BlockSpec& spec, const AcGePoint3d& at,
                        const QMap<QString, QString>& values, const AcGeScale3d& scale)
{
    // A failed build passes a null id on, so the result is null as well.
    return insertBlock(db, buildBlock(db, spec), spec, at, values, scale);
}

AcDbObjectId addLine(AcDbDatabase* db, const AcGePoint3d& start, const AcGePoint3d& end)
{
    const FixtureLock lock(db);
    AcDbBlockTable* table = nullptr;
    if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    if (es != Acad::eOk)
        return AcDbObjectId::kNull;
    // The line gets no layer and keeps the entity defaults.
    auto* line = new AcDbLine(start, end);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, line) != Acad::eOk)
        delete line;
    else
        line->close();
    space->close();
    return id;
}

AcDbObjectId addMText(AcDbDatabase* db, const AcGePoint3d& at, const QString& contents)
{
    const FixtureLock lock(db);
    AcDbBlockTable* table = nullptr;
    if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    if (es != Acad::eOk)
        return AcDbObjectId::kNull;
    auto* text = new AcDbMText();
    text->setLocation(at);
    text->setContents(W(contents).c_str());
    // All helper texts use a fixed height of 1.8.
    text->setTextHeight(1.8);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, text) != Acad::eOk)
        delete text;
    else
        text->close();
    space->close();
    return id;
}

std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTable* table = nullptr;
    if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    // The iterator belongs to the caller and is deleted once the walk ends.
    if (space->newIterator(it) == Acad::eOk) {
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                ids.push_back(id);
        }
        delete it;
    }
    space->close();
    return ids;
}

int modelSpaceCount(AcDbDatabase* db)
{
    return static_cast<int>(modelSpaceIds(db).size());
}

void BlankDrawingTest::SetUp()
{
    hostsdk::testing::reset();
    doc = &hostsdk::testing::newDocument(dir.path() + "/drawing.dwg");
    db = doc->database();
}

void BlankDrawingTest::TearDown()
{
    // Messages as text: GoogleTest would print a QString as its bytes.
    const QString left = hostsdk::testing::checkClean();
    EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.toStdString();
    // A host rule broken on the way (a double close, a read after close, a
    // write refused for want of a lock) is a fault of the code under test.
    const QStringList misuses = hostsdk::testing::misuses();
    EXPECT_TRUE(misuses.isEmpty()) << "SDK misuse: " << misuses.join("; ").toStdString();
    // Resetting again keeps state from this test, including a failed one, out of the next.
    hostsdk::testing::reset();
}

}  // namespace dolvi::fixtures
