/*
 * Helpers for the device block tests, so a built block can be compared with what the fixture
 * builders draw. ReadBlock opens a block definition and turns each line and attribute definition
 * into the same Piece variant the fixture builders produce. ExpectSamePieces walks two such lists
 * with Same and reports the first mismatch through Describe. BlockNames lists a database's named
 * block records, WriteLibrary creates one maker's library file from SQL rows under a fixed
 * three-table schema, and HdmiInXlrOut returns a sample device record.
 */
#pragma once
// Shared pieces of the device block and placement tests: a block definition read
// back as fixture pieces (so it compares with what the fixture builder draws),
// a small library file, and settings.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "testenv.h"

#include "hostsdk.h"
#include <hostsdk/testing.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace devicetest {

using namespace dolvi::fixtures;

// A null pointer gives a null QString instead of being passed to fromWCharArray.
inline QString Q(const ACHAR* s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

// layer() returns a newly allocated copy of the name, so it is freed with acutDelString once it
// has been converted.
inline QString LayerOf(const AcDbEntity* e)
{
    ACHAR* name = e->layer();
    const QString out = Q(name);
    acutDelString(name);
    return out;
}

// The entities of a block definition as fixture pieces, in append order.
inline std::vector<Piece> ReadBlock(AcDbObjectId blockId, AcDbObjectId currentStyle)
{
    std::vector<Piece> pieces;
    // The smart pointer closes the record when it leaves scope, including on the early return
    // below.
    AcDbBlockTableRecordPointer record(blockId, AcDb::kForRead);
    EXPECT_EQ(record.openStatus(), Acad::eOk);
    // The EXPECT above has already recorded the failure; the empty list then makes the caller's
    // comparison report every expected piece as missing.
    if (record.openStatus() != Acad::eOk)
        return pieces;
    AcDbBlockTableRecordIterator* raw = nullptr;
    record->newIterator(raw);
    // newIterator allocates the iterator, and the unique_ptr deletes it on every exit from the
    // function.
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        // An entity that cannot be opened is skipped without a failure.
        if (it->getEntity(e, AcDb::kForRead) != Acad::eOk)
            continue;
        if (auto* line = AcDbLine::cast(e)) {
            pieces.push_back(LineSpec{line->startPoint(), line->endPoint(), LayerOf(line)});
        } else if (auto* d = AcDbAttributeDefinition::cast(e)) {
            AttDefSpec s;
            s.tag = Q(d->tagConst());
            s.text = Q(d->textStringConst());
            // Centred and right-aligned text is anchored at its alignment point; left and any
            // other horizontal mode use the position, so the anchor read matches the one the
            // fixture specifies.
            switch (d->horizontalMode()) {
            case AcDb::kTextCenter:
                s.align = Align::Center;
                s.point = d->alignmentPoint();
                break;
            case AcDb::kTextRight:
                s.align = Align::Right;
                s.point = d->alignmentPoint();
                break;
            default:
                s.align = Align::Left;
                s.point = d->position();
                break;
            }
            s.height = d->height();
            s.layer = LayerOf(d);
            s.constant = d->isConstant();
            s.verifiable = d->isVerifiable();
            s.invisible = d->isInvisible();
            s.lockPosition = d->lockPositionInBlock();
            // Only whether the entity uses the given current style is recorded, not which style it
            // uses; a null style id counts as not current.
            s.currentTextStyle = !d->textStyle().isNull() && d->textStyle() == currentStyle;
            pieces.push_back(s);
        } else {
            // Lines and attribute definitions are the only kinds read; any other entity fails the
            // test but reading goes on.
            ADD_FAILURE() << "unexpected entity in a device block";
        }
        // Every entity opened, including an unexpected one, is closed before the next step.
        e->close();
    }
    return pieces;
}

inline bool Near(const AcGePoint3d& a, const AcGePoint3d& b)
{
    // The tolerance is absolute, 1e-9 per axis: 1.0 and 1.0000000001 match, while 1.0 and 1.000001
    // do not.
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

inline std::string Describe(const Piece& p)
{
    std::ostringstream os;
    if (const auto* l = std::get_if<LineSpec>(&p)) {
        os << "line (" << l->start.x << "," << l->start.y << ")-(" << l->end.x << "," << l->end.y << ") on "
           << l->layer.toStdString();
    } else if (const auto* d = std::get_if<AttDefSpec>(&p)) {
        os << "attdef " << d->tag.toStdString() << "=\"" << d->text.toStdString() << "\" align "
           << static_cast<int>(d->align) << " at (" << d->point.x << "," << d->point.y << ") h " << d->height
           << " on " << d->layer.toStdString() << " c" << d->constant << " v" << d->verifiable << " i"
           << d->invisible << " l" << d->lockPosition << " s" << d->currentTextStyle;
    } else {
        // Any other alternative of Piece prints only as "mtext", without details.
        os << "mtext";
    }
    return os.str();
}

inline bool Same(const Piece& a, const Piece& b)
{
    // index() tells which alternative is held, and pieces of different alternatives never match.
    if (a.index() != b.index())
        return false;
    if (const auto* l = std::get_if<LineSpec>(&a)) {
        // With equal indices, b holds a LineSpec too, so std::get cannot throw here.
        const auto& m = std::get<LineSpec>(b);
        return Near(l->start, m.start) && Near(l->end, m.end) && l->layer == m.layer;
    }
    if (const auto* d = std::get_if<AttDefSpec>(&a)) {
        const auto& e = std::get<AttDefSpec>(b);
        return d->tag == e.tag && d->text == e.text && d->align == e.align && Near(d->point, e.point) &&
               std::fabs(d->height - e.height) < 1e-9 && d->layer == e.layer && d->constant == e.constant &&
               d->verifiable == e.verifiable && d->invisible == e.invisible && d->lockPosition == e.lockPosition &&
               d->currentTextStyle == e.currentTextStyle;
    }
    // Pieces of any other alternative are never judged the same, even when they are equal.
    return false;
}

// Every piece equal and in the same order; the first difference is reported.
inline void ExpectSamePieces(const std::vector<Piece>& actual, const std::vector<Piece>& expected)
{
    // Pairs are compared only over the common length, and the first mismatch ends the check, so
    // one displaced piece is not reported again for every piece after it.
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        if (!Same(actual[i], expected[i])) {
            ADD_FAILURE() << "piece " << i << " differs:\n  built:    " << Describe(actual[i])
                          << "\n  expected: " << Describe(expected[i]);
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size());
    // Pieces past the shorter list are each listed: extras come from the built block, missing ones
    // from the expectation.
    for (size_t i = n; i < actual.size(); ++i)
        ADD_FAILURE() << "extra piece " << Describe(actual[i]);
    for (size_t i = n; i < expected.size(); ++i)
        ADD_FAILURE() << "missing piece " << Describe(expected[i]);
}

// The names of the block table's records that are not erased and not layouts.
inline QStringList BlockNames(AcDbDatabase* db)
{
    QStringList names;
    AcDbBlockTable* table = nullptr;
    // If the table cannot be opened, an empty list is returned and no failure is recorded.
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return names;
    AcDbBlockTableIterator* raw = nullptr;
    table->newIterator(raw);
    std::unique_ptr<AcDbBlockTableIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbBlockTableRecord* r = nullptr;
        if (it->getRecord(r, AcDb::kForRead) != Acad::eOk)
            continue;
        const ACHAR* name = nullptr;
        r->getName(name);
        const QString n = Q(name);
        // Names starting with "*" are left out, such as the model space and paper space records.
        if (!n.startsWith('*'))
            names << n;
        r->close();
    }
    table->close();
    return names;
}

// A library file for one maker from SQL rows (Full_Table, Options, Options_Hard).
inline void WriteLibrary(const QString& maker, const std::string& rows)
{
    // mkpath creates the library folder if it is missing.
    const QString folder = dolvi::testlib::libraryFolder();
    QDir().mkpath(folder);
    const QString path = folder + "/" + maker + ".xml";
    // The old file is removed first, so rows from an earlier call do not remain.
    QFile::remove(path);
    const std::string schema =
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT,"
        " OUTs TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT,"
        " Height TEXT, Depth TEXT);"
        "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
        "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
        " OptName TEXT);";
    // The rows are appended to the schema as one SQL script, so they must be statements that fit
    // these three tables; on failure the ASSERT returns from this helper only.
    ASSERT_TRUE(dolvi::testlib::runSql(path, schema + rows));
}

// The HDMI-in, XLR-out device record.
inline Device HdmiInXlrOut()
{
    Device d;
    d.Manuf = "Acme";
    d.Mod = "MX-4";
    d.Sysname = "SW";
    d.INs = "VideoD:2_HDMI(In";
    d.OUTs = "AudioA:1_XLR(Out)";
    d.Power = 12.5;
    return d;
}

}  // namespace devicetest
