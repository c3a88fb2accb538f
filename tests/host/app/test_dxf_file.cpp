// DXF files of the stand-in host: a drawing saved and loaded back is equal in
// the property dump; an independent reader (ezdxf) sees the same blocks,
// attributes and XData; broken files fail with a message, never a crash.
#include "DrawingDump.h"
#include "DxfFile.h"
#include "DxfText.h"
#include "ezdxf.h"
#include "hosttestutil.h"
#include "testenv.h"

#include <hostsdk/dbinternal.h>
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sys/resource.h>

namespace test_dxf_file {

namespace {

// Mixes Latin, Greek, CJK, one character beyond U+FFFF and a caret. The DxfText cases below show
// how each kind is written: \U+XXXX escapes, a surrogate pair for the astral character, and "^ "
// for the caret. The MText, the TEXT and the ezdxf check all compare against this one value.
const std::wstring kNonAscii = L"Gr\u00fc\u00dfe \u2014 \u03a9 \u65e5\u672c \U0001F600 ^caret";
// Pipe-separated fields with one empty field between two pipes and a non-ASCII last field. It is
// stored as a 1000 string in the MText's XData, and ezdxf must read it back unchanged.
const std::wstring kConnector = L"AMP-1|Rack A|HDMI||1|Z\u00f6e";

// Makes the drawing under construction the working database (layer names and
// registered applications resolve there) and restores the previous one.
struct WorkingDb {
    // The previous working database is captured before switching, so the destructor restores
    // exactly what was current. Nested scopes therefore unwind in reverse order.
    explicit WorkingDb(AcDbDatabase* db) : previous(hostsdk::workingDatabase()) { hostsdk::setWorkingDatabase(db); }
    ~WorkingDb() { hostsdk::setWorkingDatabase(previous); }
    AcDbDatabase* previous;
};

// The lock flag is set equal to the off flag, so a layer created off is also locked. The table
// pointer closes the table when it leaves scope. The record is closed right after add, so the
// database holds it from then on.
void addLayer(AcDbDatabase* db, const wchar_t* name, const AcCmColor& color, bool off)
{
    AcDbObjectPointer<AcDbLayerTable> table(db->layerTableId(), AcDb::kForWrite);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    rec->setColor(color);
    rec->setIsOff(off);
    rec->setIsLocked(off);
    ASSERT_EQ(table->add(rec), Acad::eOk);
    rec->close();
}

// Opens the owning block record for write, appends the entity and closes it, so the caller keeps
// no open object. The returned id is what tests later use to reopen or find the entity by handle.
AcDbObjectId append(AcDbObjectId owner, AcDbEntity* e)
{
    AcDbBlockTableRecordPointer btr(owner, AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_EQ(btr->appendAcDbEntity(id, e), Acad::eOk);
    e->close();
    return id;
}

// Releases the chain after attaching it, so every caller hands over its acutBuildList result and
// must not free or reuse it.
void setXData(AcDbObjectId id, resbuf* chain)
{
    AcDbObjectPointer<AcDbObject> obj(id, AcDb::kForWrite);
    EXPECT_EQ(obj->setXData(chain), Acad::eOk);
    acutRelRb(chain);
}

// Every definition gets height 2.5 and the prompt "Enter value", which the dump check in the first
// test expects. The alignment point is set only for non-left modes, since left-justified text is
// placed by its position alone.
AcDbAttributeDefinition* attdef(const wchar_t* tag, const wchar_t* text, AcGePoint3d at, AcDb::TextHorzMode mode)
{
    auto* d = new AcDbAttributeDefinition(at, text, tag, L"Enter value");
    d->setHeight(2.5);
    d->setHorizontalMode(mode);
    if (mode != AcDb::kTextLeft) d->setAlignmentPoint(at);
    return d;
}

// Owns the built drawing and keeps the ids of the device block, its two references and the MText,
// so tests can look them up again, for example by handle after loading.
struct Fixture {
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId block, ref1, ref2, mtext;
};

// A device block with three attribute definitions (one tag with a blank), two
// references with attributes, XData on a reference and on a multiline text,
// texts outside ASCII, a true colour and a polyline with bulges and widths.
Fixture buildDrawing()
{
    // Each call builds a separate database. Tests that need the drawing twice, such as the
    // broken-file "GOOD/2" case, call this afresh.
    Fixture f;
    // Builds the default tables and spaces, so model space, layer 0 and the standard text style
    // exist before anything is added.
    f.db = std::make_unique<AcDbDatabase>(true, true);
    AcDbDatabase* db = f.db.get();
    // Kept for the whole build, so acdbRegApp registers in this drawing and setLayer resolves
    // "Devices" and "Cables" here rather than in whatever database was current.
    WorkingDb working(db);
    // Both applications must be in the APPID table before XData names them. The loader refuses
    // XData whose application the table does not hold, as the "xdata_of_an_unknown_application"
    // case shows.
    EXPECT_EQ(acdbRegApp(L"DOLVIEquipmentAssignment"), RTNORM);
    EXPECT_EQ(acdbRegApp(L"KUVOMarkCablesReport"), RTNORM);
    AcCmColor rgb;
    rgb.setRGB(10, 20, 30);
    // A true colour on a layer, so the layer table's colour handling is also exercised on the
    // round trip.
    addLayer(db, L"Devices", rgb, false);
    AcCmColor green;
    green.setColorIndex(3);
    // Colour index 3; the layer is created off, and through addLayer also locked. The cable line
    // below sits on it.
    addLayer(db, L"Cables", green, true);

    {
        // The block table is opened in its own scope, so it is closed before entities are appended
        // to the new record.
        AcDbObjectPointer<AcDbBlockTable> bt(db->blockTableId(), AcDb::kForWrite);
        auto* btr = new AcDbBlockTableRecord();
        btr->setName(L"DEVICE_1");
        // The base point is not at the origin, so a round trip that dropped the block origin would
        // show in the dump.
        btr->setOrigin(AcGePoint3d(1, 2, 0));
        EXPECT_EQ(bt->add(f.block, btr), Acad::eOk);
        btr->close();
    }
    append(f.block, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(40, 0, 0)));
    auto* pl = new AcDbPolyline();
    // First vertex: bulge 0.5, start width 0.1, end width 0.2. The second has a negative bulge
    // with equal widths, and the third keeps the defaults. Closing the polyline adds the segment
    // back to the first vertex.
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2);
    pl->addVertexAt(1, AcGePoint2d(40, 0), -0.25, 0.3, 0.3);
    pl->addVertexAt(2, AcGePoint2d(40, -20));
    pl->setClosed(true);
    append(f.block, pl);
    append(f.block, new AcDbCircle(AcGePoint3d(5, -5, 0), AcGeVector3d::kZAxis, 1.5));
    // An empty default text with centred alignment, so the alignment point is written and read
    // back.
    append(f.block, attdef(L"SYSNAME", L"", AcGePoint3d(20, -4, 0), AcDb::kTextCenter));
    // The tag contains blanks, which the dump and the ezdxf check must keep whole. Left alignment
    // means no alignment point is set.
    auto* hard = attdef(L"HARD OPTION 1", L"none", AcGePoint3d(2, -8, 0), AcDb::kTextLeft);
    // These three modes give the "flags=invisible,preset,lockposition" the dump check looks for.
    hard->setInvisible(true);
    hard->setPreset(true);
    hard->setLockPositionInBlock(true);
    append(f.block, hard);
    // Right-aligned and verifiable, so a third set of mode bits and a third alignment is covered.
    auto* model = attdef(L"MODEL", L"X-100", AcGePoint3d(38, -12, 0), AcDb::kTextRight);
    model->setVerifiable(true);
    append(f.block, model);

    const AcDbObjectId ms = db->modelSpaceId();
    // The second reference's SYSNAME is non-ASCII, and ezdxf must read it back as the same
    // QString.
    const wchar_t* names[2] = {L"AMP-1", L"Z\u00f6e \u00c4\u00d6"};
    for (int i = 0; i < 2; ++i) {
        // Insertion points (100,0,0) and (200,50,0). Only the first reference is rotated by pi/6
        // (30 degrees) and scaled 2×2 in the plane, so the two attribute sets get different
        // transforms.
        auto* ref = new AcDbBlockReference(AcGePoint3d(100 + 100 * i, 50 * i, 0), f.block);
        if (i == 0) {
            ref->setRotation(M_PI / 6);
            ref->setScaleFactors(AcGeScale3d(2, 2, 1));
        }
        ref->setLayer(L"Devices");
        const AcDbObjectId refId = append(ms, ref);
        (i == 0 ? f.ref1 : f.ref2) = refId;
        // The reference is open for write and its block record for read. Both smart pointers close
        // at the end of each loop pass, which keeps openObjects() at zero for TearDown.
        AcDbBlockReferencePointer r(refId, AcDb::kForWrite);
        AcDbBlockTableRecordPointer btr(f.block, AcDb::kForRead);
        AcDbBlockTableRecordIterator* it = nullptr;
        btr->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId defId;
            it->getEntityId(defId);
            AcDbAttributeDefinitionPointer def(defId, AcDb::kForRead);
            // Entities that are not attribute definitions, such as the line, polyline and circle,
            // fail to open as one and are skipped. Each reference thus gets exactly three
            // attributes.
            if (def.openStatus() != Acad::eOk) continue;
            auto* a = new AcDbAttribute();
            // Copies tag, modes and placement from the definition, mapped through the reference's
            // transform, so the rotated, scaled reference gets rotated, scaled attributes.
            a->setAttributeFromBlock(def, r->blockTransform());
            const std::wstring tag = def->tagConst();
            // SYSNAME gets the reference's name and the blank-tag option gets "Option card". The
            // only remaining tag, MODEL, gets "X-100", the values the ezdxf test asserts.
            a->setTextString(tag == L"SYSNAME" ? names[i] : tag == L"HARD OPTION 1" ? L"Option card" : L"X-100");
            r->appendAttribute(a);
            a->close();
        }
        // The iterator is owned by the caller and deleted by hand; the pointers r and btr close
        // themselves.
        delete it;
    }
    // Application name, then a string, a non-ASCII string, a 16-bit integer 3, a real 2.5, a point
    // (1,2,3) and a 32-bit integer 123456, ending with RTNONE. The ezdxf test expects these six
    // groups in this order. Only ref1 gets XData, and ref2 must come back with none.
    setXData(f.ref1, acutBuildList(1001, L"DOLVIEquipmentAssignment", 1000, L"42", 1000, L"Family \u00e9", 1070, 3,
                                   1040, 2.5, 1010, std::array<double, 3>{1, 2, 3}.data(), 1071, Adesk::Int32(123456),
                                   RTNONE));

    auto* mt = new AcDbMText();
    mt->setLocation(AcGePoint3d(10, 80, 0));
    // \P is the MText paragraph break. The contents are "Rack A", the non-ASCII text, then 40
    // copies of an 11-character phrase, a 440-character line that starts with a non-ASCII letter.
    std::wstring contents = L"Rack A\\P" + kNonAscii + L"\\P";
    for (int i = 0; i < 40; ++i) contents += L"\u00e9long line ";
    mt->setContents(contents.c_str());
    mt->setTextHeight(3);
    mt->setWidth(120);
    // Middle-centre attachment and a rotation of 0.25 radians, so the MText's placement fields are
    // exercised as well.
    mt->setAttachment(AcDbMText::kMiddleCenter);
    mt->setRotation(0.25);
    f.mtext = append(ms, mt);
    setXData(f.mtext, acutBuildList(1001, L"KUVOMarkCablesReport", 1000, kConnector.c_str(), 1000, L"HDMI", RTNONE));

    // Created at the origin but centred on (50,120,0) and rotated 0.5 radians, so the position and
    // the alignment point differ in the file.
    auto* text = new AcDbText(AcGePoint3d(0, 0, 0), kNonAscii.c_str());
    text->setHorizontalMode(AcDb::kTextCenter);
    text->setAlignmentPoint(AcGePoint3d(50, 120, 0));
    text->setRotation(0.5);
    // Gives the text the database's current text style explicitly.
    text->setTextStyle(db->textstyle());
    append(ms, text);

    // The end y of 7.125 is exactly representable in binary, so any drift in number writing shows
    // as a dump difference.
    auto* cable = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(-10, 7.125, 0));
    cable->setLayer(L"Cables");
    AcCmColor c;
    c.setRGB(200, 100, 50);
    cable->setColor(c);
    // A true colour and a 0.35 mm line weight on the off, locked "Cables" layer. The dump check
    // looks for "color=rgb(200,100,50)".
    cable->setLineWeight(AcDb::kLnWt035);
    append(ms, cable);

    // Appended and then erased, so the drawing being saved also holds an erased entity in model
    // space.
    const AcDbObjectId gone = append(ms, new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(2, 2, 0)));
    // The temporary pointer opens the line for write, erases it and closes it at the end of the
    // statement.
    AcDbEntityPointer(gone, AcDb::kForWrite)->erase();
    return f;
}

class DxfFileTest : public ::testing::Test {
protected:
    // Test-body locals are destroyed before TearDown, so any smart pointer still alive there
    // counts as a leak. Raw open objects must be closed by hand.
    void TearDown() override { EXPECT_EQ(hostsdk::testing::openObjects(), 0); }
    // Every file a test writes lives in the fixture's temporary folder, which is removed with the
    // fixture.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Saves db as the file `name` of the test's folder and loads it back; null,
    // with the reason in error, when either fails.
    std::unique_ptr<AcDbDatabase> saveAndLoad(AcDbDatabase* db, const QString& name, QString& error)
    {
        // An empty string means success; any text is the failure message and stops before loading.
        error = dolvihost::dxf::save(db, path(name));
        if (!error.isEmpty()) return nullptr;
        // load hands over a raw pointer that the caller owns, or null with error set.
        return std::unique_ptr<AcDbDatabase>(dolvihost::dxf::load(path(name), error));
    }
    // Each test gets a fresh folder, so file names may repeat across tests.
    QTemporaryDir dir;
};

TEST_F(DxfFileTest, SavedDrawingLoadsBackEqualInTheDump)
{
    Fixture f = buildDrawing();
    QString error;
    std::unique_ptr<AcDbDatabase> back = saveAndLoad(f.db.get(), QStringLiteral("round.dxf"), error);
    ASSERT_TRUE(back) << error.toStdString();
    // The reference dump is taken from the original drawing and compared with the loaded one, so
    // any field lost in writing or reading shows as a text difference.
    const QString before = dolvihost::dumpDrawing(f.db.get());
    EXPECT_EQ(dolvihost::dumpDrawing(back.get()).toStdString(), before.toStdString());
    // The dump does see what matters: the tag with a blank, the attribute modes
    // read back from the file, the lock that R2000 cannot hold, the true colour,
    // the XData.
    EXPECT_TRUE(before.contains("tag=\"HARD OPTION 1\" prompt=\"Enter value\" flags=invisible,preset,lockposition"));
    EXPECT_TRUE(before.contains("ATTRIB")) << before.toStdString();
    EXPECT_TRUE(before.contains("tag=\"HARD OPTION 1\" flags=invisible,preset,lockposition"));
    EXPECT_TRUE(before.contains("color=rgb(200,100,50)"));
    EXPECT_TRUE(before.contains("1001=\"KUVOMarkCablesReport\""));
    // The name DOLVIHOST must appear in neither the original dump nor the loaded one.
    EXPECT_FALSE(before.contains("1001=\"DOLVIHOST\""));
    EXPECT_FALSE(dolvihost::dumpDrawing(back.get()).contains("DOLVIHOST"));

    // Saved and loaded once more, nothing drifts.
    std::unique_ptr<AcDbDatabase> twice = saveAndLoad(back.get(), QStringLiteral("again.dxf"), error);
    ASSERT_TRUE(twice) << error.toStdString();
    EXPECT_EQ(dolvihost::dumpDrawing(twice.get()).toStdString(), before.toStdString());
    QFile a(path(QStringLiteral("round.dxf")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // A signed char is negative only for bytes 0x80 and above. ASSERT stops at the first such byte
    // instead of reporting every one.
    for (char c : bytes) ASSERT_GE(static_cast<signed char>(c), 0) << "an R2000 file holds ASCII only";
    // The ü of kNonAscii must appear in the file as the escape \U+00FC.
    EXPECT_TRUE(bytes.contains("\\U+00FC")) << "u umlaut as \\U+XXXX";
}

// A text with XData on a locked layer (a cable label the user keeps from
// changing) loads back with its XData, and the layer is still locked; before,
// the load failed: "object cannot be opened for its XData".
TEST_F(DxfFileTest, XDataOnALockedLayerLoadsBack)
{
    Fixture f = buildDrawing();
    {
        // The scope makes setLayer resolve "Held" in this drawing and closes the table and layer
        // pointers before the save.
        WorkingDb working(f.db.get());
        AcCmColor white;
        white.setColorIndex(7);
        addLayer(f.db.get(), L"Held", white, false);
        auto* label = new AcDbMText();
        label->setContents(L"AMP-1 Out 1");
        label->setLayer(L"Held");
        // The label gets its XData while its layer is still unlocked.
        setXData(append(f.db->modelSpaceId(), label),
                 acutBuildList(1001, L"KUVOMarkCablesReport", 1000, L"C7", RTNONE));
        AcDbObjectId held;
        // The layer is locked only after the label and its XData are in place. The saved file
        // therefore lists the layer locked in TABLES before the entity in ENTITIES, and the load
        // has to attach XData under that lock.
        AcDbObjectPointer<AcDbLayerTable> table(f.db->layerTableId(), AcDb::kForRead);
        ASSERT_EQ(table->getAt(L"Held", held), Acad::eOk);
        AcDbObjectPointer<AcDbLayerTableRecord> layer(held, AcDb::kForWrite);
        layer->setIsLocked(true);
    }
    QString error;
    std::unique_ptr<AcDbDatabase> back = saveAndLoad(f.db.get(), QStringLiteral("held.dxf"), error);
    ASSERT_TRUE(back) << error.toStdString();
    const QString before = dolvihost::dumpDrawing(f.db.get());
    EXPECT_EQ(dolvihost::dumpDrawing(back.get()).toStdString(), before.toStdString());
    // Makes sure the XData is in the compared dump at all, so the equality above covers it.
    EXPECT_TRUE(before.contains("1000=\"C7\"")) << before.toStdString();
    AcDbObjectId held;
    AcDbObjectPointer<AcDbLayerTable> table(back->layerTableId(), AcDb::kForRead);
    ASSERT_EQ(table->getAt(L"Held", held), Acad::eOk);
    AcDbObjectPointer<AcDbLayerTableRecord> layer(held, AcDb::kForRead);
    // The lock itself must survive as well, not only the XData it would block.
    EXPECT_TRUE(layer->isLocked());
}

TEST_F(DxfFileTest, NewObjectsAfterLoadingGetFreshHandles)
{
    Fixture f = buildDrawing();
    const QString file = path(QStringLiteral("seed.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(f.db.get(), file), QString());
    QString error;
    std::unique_ptr<AcDbDatabase> back(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(back);
    // The loaded seed must not fall below the original's; otherwise a new object could take a
    // handle the file already used.
    EXPECT_GE(hostsdk::dbinternal::handleSeed(back.get()), hostsdk::dbinternal::handleSeed(f.db.get()));
    // Looks up ref1's handle in the loaded drawing without creating an id. If the handle were not
    // kept, the id stays null and its handle differs from the original.
    EXPECT_EQ(f.ref1.handle(), [&] {
        AcDbObjectId id;
        back->getAcDbObjectId(id, false, f.ref1.handle());
        return id.handle();
    }());
}

using dolvi::fixtures::ezdxfAvailable;
using dolvi::fixtures::inspectWithEzdxf;

TEST_F(DxfFileTest, EzdxfReadsTheSameBlocksAttributesAndXData)
{
    // Fails rather than skips when ezdxf is absent, so a missing reader cannot pass the test.
    ASSERT_TRUE(ezdxfAvailable());
    Fixture f = buildDrawing();
    const QString file = path(QStringLiteral("ezdxf.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(f.db.get(), file), QString());
    QString problem;
    const QJsonObject doc = inspectWithEzdxf(file, problem);
    ASSERT_FALSE(doc.isEmpty()) << problem.toStdString();
    // AC1015 is the DXF version string of R2000, the version this host writes.
    EXPECT_EQ(doc["version"].toString(), "AC1015");
    // On failure the audit errors are printed as JSON.
    EXPECT_TRUE(doc["audit_errors"].toArray().isEmpty()) << QJsonDocument(doc["audit_errors"].toArray()).toJson().toStdString();

    QStringList tags;
    // Collects the ATTDEF tags of DEVICE_1 in the order ezdxf lists them. They must match the
    // order they were appended, with the blank-containing tag intact.
    for (const auto& e : doc["blocks"].toObject()["DEVICE_1"].toArray())
        if (e.toObject()["type"] == "ATTDEF") tags << e.toObject()["tag"].toString();
    EXPECT_EQ(tags, QStringList({"SYSNAME", "HARD OPTION 1", "MODEL"}));

    QList<QJsonObject> inserts;
    QJsonObject mtext, text;
    // Model space holds one MTEXT and one TEXT, so keeping the last of each is enough. INSERTs are
    // kept in file order, which must be the order they were appended.
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "INSERT") inserts << e;
        if (e["type"] == "MTEXT") mtext = e;
        if (e["type"] == "TEXT") text = e;
    }
    ASSERT_EQ(inserts.size(), 2);
    // The same two names buildDrawing gives the references, in the same order.
    const QString sysnames[2] = {QStringLiteral("AMP-1"), QString::fromWCharArray(L"Z\u00f6e \u00c4\u00d6")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(inserts[i]["block"].toString(), "DEVICE_1");
        EXPECT_EQ(inserts[i]["layer"].toString(), "Devices");
        QMap<QString, QString> attribs;
        // Maps each attribute's tag to its text, so the checks below do not depend on attribute
        // order.
        for (const auto& a : inserts[i]["attribs"].toArray()) attribs[a.toObject()["tag"].toString()] = a.toObject()["text"].toString();
        EXPECT_EQ(attribs.value("SYSNAME"), sysnames[i]);
        EXPECT_EQ(attribs.value("HARD OPTION 1"), "Option card");
        EXPECT_EQ(attribs.value("MODEL"), "X-100");
    }
    // QString::number in base 16 gives lowercase without leading zeros; toUpper matches the
    // uppercase hex handle ezdxf reports.
    EXPECT_EQ(inserts[0]["handle"].toString(), QString::number(f.ref1.handle().value(), 16).toUpper());
    const QJsonArray assignment = inserts[0]["xdata"].toObject()["DOLVIEquipmentAssignment"].toArray();
    // The expected groups as [code, value] pairs, the point as a three-element array. The
    // application name is not among them, since it is the key of the xdata object.
    const QJsonArray expected = QJsonDocument::fromJson(
        QString::fromWCharArray(LR"([[1000,"42"],[1000,"Family \u00e9"],[1070,3],[1040,2.5],[1010,[1,2,3]],[1071,123456]])").toUtf8()).array();
    EXPECT_EQ(assignment, expected);
    // The second reference was given no XData and must not gain any.
    EXPECT_TRUE(inserts[1]["xdata"].toObject().isEmpty());

    const QJsonArray report = mtext["xdata"].toObject()["KUVOMarkCablesReport"].toArray();
    // Two groups, the connector string and "HDMI"; the 1001 application name is not counted.
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0].toArray()[1].toString(), QString::fromStdWString(kConnector));
    // Only the start is compared: the paragraph break, "Rack A" and the non-ASCII text must arrive
    // as written.
    EXPECT_TRUE(mtext["text"].toString().startsWith(QStringLiteral("Rack A\\P") + QString::fromStdWString(kNonAscii)));
    EXPECT_EQ(text["text"].toString(), QString::fromStdWString(kNonAscii));
}

struct BrokenFile {
    const char* name;
    // Any other value is written to the file as it stands.
    QByteArray content;  // "GOOD/2": the first half of a good file
    // A substring the error must contain; most cases include the line number as ":N:".
    const char* message;
};

class BrokenDxfTest : public DxfFileTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenDxfTest, FailsWithAMessageAndLoadsNothing)
{
    QByteArray content = GetParam().content;
    // The sentinel builds and saves a good drawing and keeps its first half, so the file ends
    // mid-section with no EOF.
    if (content == "GOOD/2") {
        Fixture f = buildDrawing();
        const QString good = path(QStringLiteral("good.dxf"));
        ASSERT_EQ(dolvihost::dxf::save(f.db.get(), good), QString());
        QFile g(good);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        content = g.readAll();
        content.truncate(content.size() / 2);
    }
    // good.dxf stays in the folder; only broken.dxf is loaded.
    const QString file = path(QStringLiteral("broken.dxf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    // A refused file yields no database at all, not a partial one.
    EXPECT_FALSE(db);
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().message))) << error.toStdString();
    // The message must begin with the file's path, so the user learns which file failed.
    EXPECT_TRUE(error.startsWith(file)) << "names the file: " << error.toStdString();
}

const QByteArray kHead = "0\nSECTION\n2\nENTITIES\n";
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDxfTest,
    ::testing::Values(BrokenFile{"truncated", "GOOD/2", "truncated"},
                      BrokenFile{"plain_text", "hello world\nthis is no drawing\n", "not a DXF file"},
                      BrokenFile{"binary", QByteArray("\x7f" "ELF\0\0\x01", 7), "not a DXF file"},
                      BrokenFile{"empty", "", "empty"},
                      BrokenFile{"bad_number", kHead + "0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n", ":7: group 10: \"abc\" is not a number"},
                      BrokenFile{"unknown_block", kHead + "0\nINSERT\n2\nNOPE\n0\nENDSEC\n0\nEOF\n", "unknown block \"NOPE\""},
                      BrokenFile{"section_not_closed", kHead + "0\nLINE\n0\nEOF\n", "not closed by ENDSEC"},
                      BrokenFile{"attrib_not_closed", kHead + "0\nINSERT\n2\n*Model_Space\n66\n1\n0\nATTRIB\n2\nT\n0\nENDSEC\n0\nEOF\n",
                                 "not closed by SEQEND"},
                      BrokenFile{"code_not_a_number", kHead + "zz\nLINE\n0\nEOF\n", "\"zz\" is not a group code"},
                      BrokenFile{"xdata_of_an_unknown_application",
                                 kHead + "0\nLINE\n10\n0\n11\n1\n1001\nNOAPP\n1000\nx\n0\nENDSEC\n0\nEOF\n",
                                 ":11: XData of LINE names an application that the APPID table does not hold"},
                      BrokenFile{"block_holds_itself",
                                 "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
                                 ":9: block \"A\" contains a reference to itself"},
                      BrokenFile{"blocks_hold_each_other",
                                 "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n2\nA\n0\nBLOCK_RECORD\n2\nB\n"
                                 "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n0\nENDBLK\n"
                                 "0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
                                 ":39: block \"A\" contains a reference to itself"},
                      BrokenFile{"model_space_holds_itself", kHead + "0\nINSERT\n2\n*Model_Space\n0\nENDSEC\n0\nEOF\n",
                                 ":5: block \"*Model_Space\" contains a reference to itself"},
                      // Counts are checked against the items the file holds
                      // before anything is allocated for them.
                      BrokenFile{"polyline_claims_one_vertex_more_than_it_holds",
                                 kHead + "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n0\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n",
                                 ":7: LWPOLYLINE claims 3 vertices but holds 2"},
                      BrokenFile{"polyline_claims_the_largest_integer",
                                 kHead + "0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: LWPOLYLINE claims 2147483647 vertices but holds 1"},
                      BrokenFile{"polyline_claims_more_than_an_integer",
                                 kHead + "0\nLWPOLYLINE\n90\n99999999999\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: LWPOLYLINE claims 99999999999 vertices but holds 1"},
                      BrokenFile{"polyline_count_not_a_number", kHead + "0\nLWPOLYLINE\n90\nlots\n0\nENDSEC\n0\nEOF\n",
                                 ":7: group 90: \"lots\" is not an integer"},
                      BrokenFile{"spline_claims_more_knots_than_it_holds",
                                 kHead + "0\nSPLINE\n72\n100000000\n40\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: SPLINE claims 100000000 knots but holds 1"},
                      // A count below zero is refused as one above the items held.
                      BrokenFile{"polyline_claims_fewer_than_no_vertices",
                                 kHead + "0\nLWPOLYLINE\n90\n-1\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: LWPOLYLINE claims -1 vertices but holds 1"},
                      BrokenFile{"spline_claims_fewer_than_no_knots",
                                 kHead + "0\nSPLINE\n72\n-2147483648\n40\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: SPLINE claims -2147483648 knots but holds 1"},
                      BrokenFile{"spline_claims_fewer_than_no_control_points",
                                 kHead + "0\nSPLINE\n73\n-3\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: SPLINE claims -3 control points but holds 1"},
                      BrokenFile{"spline_claims_fewer_than_no_fit_points",
                                 kHead + "0\nSPLINE\n74\n-99999999999\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n",
                                 ":7: SPLINE claims -99999999999 fit points but holds 1"},
                      BrokenFile{"leader_claims_fewer_than_no_vertices",
                                 kHead + "0\nLEADER\n76\n-1\n10\n0\n20\n0\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n",
                                 ":7: LEADER claims -1 vertices but holds 2"},
                      // Enumerated values outside their range are refused, as colours are.
                      BrokenFile{"line_weight_above_the_largest", kHead + "0\nLINE\n370\n212\n0\nENDSEC\n0\nEOF\n",
                                 ":7: line weight 212 out of range"},
                      BrokenFile{"line_weight_between_two_weights", kHead + "0\nLINE\n370\n12\n0\nENDSEC\n0\nEOF\n",
                                 ":7: line weight 12 out of range"},
                      BrokenFile{"line_weight_below_default", kHead + "0\nLINE\n370\n-4\n0\nENDSEC\n0\nEOF\n",
                                 ":7: line weight -4 out of range"},
                      BrokenFile{"layer_line_weight_out_of_range",
                                 "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL1\n370\n99999\n0\nENDTAB\n"
                                 "0\nENDSEC\n0\nEOF\n",
                                 ":13: line weight 99999 out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// Returns the path even when opening fails, so the following load fails and reports the file.
QString writeDxf(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile out(dir.filePath(name));
    if (out.open(QIODevice::WriteOnly)) out.write(content);
    return out.fileName();
}

// A record refused on the way is freed with its XData chain: after the refusal
// no object and no result buffer of the load is left alive.
struct RefusedRecord {
    // Names the gtest case.
    const char* name;
    QByteArray content;
    // A substring the load error must contain.
    const char* message;
};

class RefusedRecordTest : public DxfFileTest, public ::testing::WithParamInterface<RefusedRecord> {};

// Each case loads the same file twice and compares the live counts around the second load.
TEST_P(RefusedRecordTest, IsFreedWithItsXData)
{
    const QString file = writeDxf(dir, QStringLiteral("refused.dxf"), GetParam().content);
    QString error;
    // A first load makes whatever the loader keeps for the life of the program.
    std::unique_ptr<AcDbDatabase>(dolvihost::dxf::load(file, error));
    // Taken after the warm-up load, so only what the second, failing load leaves alive changes
    // these counts.
    const int objects = hostsdk::testing::liveObjects();
    const int resbufs = hostsdk::testing::liveResbufs();
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    // The refused record must fail the whole load.
    EXPECT_FALSE(db);
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().message))) << error.toStdString();
    EXPECT_EQ(hostsdk::testing::liveObjects(), objects);
    EXPECT_EQ(hostsdk::testing::liveResbufs(), resbufs);
}

// A TABLES section whose APPID table holds APP, with no ENDSEC. The helpers below either add
// another table or close the section.
const QByteArray kTables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n0\nAPPID\n2\nAPP\n0\nENDTAB\n";
// XData for APP: a string "kept" and a 16-bit integer 3. The dump check of the table-record test
// looks for exactly these groups.
const QByteArray kXData = "1001\nAPP\n1000\nkept\n1070\n3\n";
QByteArray table(const QByteArray& kind, const QByteArray& record)
{
    return kTables + "0\nTABLE\n2\n" + kind + "\n0\n" + kind + "\n" + record + "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
}
QByteArray entities(const QByteArray& entity)
{
    return kTables + "0\nENDSEC\n" + kHead + "0\n" + entity + "0\nENDSEC\n0\nEOF\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRecordTest,
    ::testing::Values(RefusedRecord{"layer_handle_not_a_number", table("LAYER", "5\nZZ\n2\nL1\n"), "is not a handle"},
                      RefusedRecord{"layer_with_xdata_handle_not_a_number",
                                    table("LAYER", "5\nZZ\n2\nL1\n" + kXData), "is not a handle"},
                      RefusedRecord{"style_handle_not_a_number", table("STYLE", "5\nZZ\n2\nS1\n" + kXData),
                                    "is not a handle"},
                      RefusedRecord{"appid_handle_not_a_number", table("APPID", "5\nZZ\n2\nOTHER\n" + kXData),
                                    "is not a handle"},
                      RefusedRecord{"line_with_xdata_handle_not_a_number", entities("LINE\n5\nZZ\n" + kXData),
                                    "is not a handle"},
                      RefusedRecord{"line_with_xdata_weight_out_of_range", entities("LINE\n370\n12\n" + kXData),
                                    "line weight 12 out of range"},
                      RefusedRecord{"insert_with_xdata_handle_not_a_number",
                                    entities("INSERT\n5\nZZ\n2\n*Paper_Space\n" + kXData), "is not a handle"},
                      RefusedRecord{"layer_xdata_of_an_application_no_appid_holds",
                                    table("LAYER", "2\nL1\n1001\nNOAPP\n1000\nx\n"),
                                    ":23: XData of LAYER names an application that the APPID table does not hold"},
                      // 16,000 groups of one character: past what one entity may carry.
                      RefusedRecord{"line_with_more_xdata_than_an_entity_carries",
                                    entities("LINE\n1001\nAPP\n" + QByteArray("1000\nx\n").repeated(16000)),
                                    ":23: XData of LINE is larger than the 16 KiB one entity may carry"},
                      RefusedRecord{"attrib_with_xdata_handle_not_a_number",
                                    entities("INSERT\n2\n*Paper_Space\n66\n1\n0\nATTRIB\n5\nZZ\n2\nT\n" + kXData +
                                             "0\nSEQEND\n"),
                                    "is not a handle"}),
    [](const auto& info) { return std::string(info.param.name); });

// XData on a table record may name an application whose APPID record comes in
// an earlier or a later table of the file: this host writes its LAYER and
// STYLE tables before the APPID table, other writers the other way round.
// Either way the drawing loads, and saved it loads back with its XData.
struct TableXDataCase {
    const char* name;
    QByteArray content;
};

// Makes gtest print a failing case by its name rather than its bytes.
void PrintTo(const TableXDataCase& c, std::ostream* os) { *os << c.name; }

class TableRecordXDataTest : public DxfFileTest, public ::testing::WithParamInterface<TableXDataCase> {};

// Loads, checks that the XData is there, saves and loads again. The second dump must equal the
// first, so the written order of tables is read back just as well.
TEST_P(TableRecordXDataTest, LoadsAndLoadsBackAfterSaving)
{
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(writeDxf(dir, QStringLiteral("in.dxf"), GetParam().content), error));
    ASSERT_TRUE(db) << error.toStdString();
    const QString first = dolvihost::dumpDrawing(db.get());
    EXPECT_TRUE(first.contains(QStringLiteral("xdata: 1001=\"APP\" 1000=\"kept\" 1070=3"))) << first.toStdString();
    const QString out = path(QStringLiteral("out.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(db.get(), out), QString());
    std::unique_ptr<AcDbDatabase> back(dolvihost::dxf::load(out, error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(dolvihost::dumpDrawing(back.get()).toStdString(), first.toStdString());
}

// Puts the record's own table first and the APPID table after it, so the XData names APP before
// its APPID record appears in the file.
QByteArray appidLast(const QByteArray& kind, const QByteArray& record)
{
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\n" + kind + "\n0\n" + kind + "\n" + record +
           "0\nENDTAB\n0\nTABLE\n2\nAPPID\n0\nAPPID\n2\nAPP\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRecordXDataTest,
    ::testing::Values(TableXDataCase{"layer_after_the_appid_table", table("LAYER", "2\nL1\n" + kXData)},
                      TableXDataCase{"style_after_the_appid_table", table("STYLE", "2\nS1\n" + kXData)},
                      TableXDataCase{"appid_after_the_appid_table", table("APPID", "2\nOTHER\n" + kXData)},
                      TableXDataCase{"layer_before_the_appid_table", appidLast("LAYER", "2\nL1\n" + kXData)},
                      TableXDataCase{"style_before_the_appid_table", appidLast("STYLE", "2\nS1\n" + kXData)}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds themselves load: a polyline that holds every vertex it claims, and
// the first and last line weights.
TEST_F(DxfFileTest, CountsAndWeightsAtTheirBoundsLoad)
{
    // Handles 20 and 21 are hex. The polyline claims 2 vertices and holds 2, with weight 211, the
    // largest. The line has weight -3, the by-default value and the smallest accepted.
    const QString file = writeDxf(dir, QStringLiteral("bounds.dxf"),
                                  kHead + "0\nLWPOLYLINE\n5\n20\n90\n2\n370\n211\n10\n0\n20\n0\n10\n1\n20\n1\n"
                                          "0\nLINE\n5\n21\n370\n-3\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    AcDbObjectId id;
    // The handles from the file are looked up as 0x20 and 0x21, since DXF handles are hexadecimal.
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x20)), Acad::eOk);
    AcDbObjectPointer<AcDbPolyline> polyline(id, AcDb::kForRead);
    ASSERT_EQ(polyline.openStatus(), Acad::eOk);
    EXPECT_EQ(polyline->numVerts(), 2u);
    EXPECT_EQ(polyline->lineWeight(), AcDb::kLnWt211);
    // Closed here, so only one object is open at a time; the line closes at the end of the test
    // body.
    polyline.close();
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x21)), Acad::eOk);
    AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
    ASSERT_EQ(line.openStatus(), Acad::eOk);
    // -3 loads as the default line weight, not as an error.
    EXPECT_EQ(line->lineWeight(), AcDb::kLnWtByLwDefault);
}

// A file in the old style (no block record table) may reference a block that
// its BLOCKS section defines further on, from a block or from model space.
TEST_F(DxfFileTest, ABlockDefinedLaterInAnOldStyleFileIsFound)
{
    // OUTER references "inner" in lowercase before INNER is defined, and no BLOCK_RECORD table
    // exists. The reference must find the later definition by name regardless of case, and the
    // dump shows the definition's own spelling.
    const QString file = writeDxf(dir, QStringLiteral("old.dxf"),
                                  "0\nSECTION\n2\nBLOCKS\n"
                                  "0\nBLOCK\n2\nOUTER\n10\n0\n20\n0\n0\nINSERT\n2\ninner\n10\n5\n20\n0\n0\nENDBLK\n"
                                  "0\nBLOCK\n2\nINNER\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"
                                  "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nOUTER\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    const QString dump = dolvihost::dumpDrawing(db.get());
    // Two INSERTs: one inside OUTER and one in model space.
    EXPECT_EQ(dump.count(QStringLiteral("INSERT")), 2) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("block=\"INNER\""))) << dump.toStdString();
    // The table is opened raw and must be closed by hand before TearDown counts open objects.
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId inner;
    EXPECT_EQ(table->getAt(L"INNER", inner), Acad::eOk);
    table->close();
    // The record made at the reference is the one the definition filled.
    AcDbBlockTableRecordPointer record(inner, AcDb::kForRead);
    ASSERT_EQ(record.openStatus(), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(record->newIterator(it), Acad::eOk);
    int entities = 0;
    // Counts the entities of the record found under INNER: one, the LINE. The placeholder made at
    // the reference is thus the record the definition filled, not a second empty one.
    for (; !it->done(); it->step()) ++entities;
    delete it;
    EXPECT_EQ(entities, 1);
}

// A header whose handle seed is not above every handle of the file, or leaves
// no handle for new objects, gives way to the handle past the highest one:
// objects added after loading get fresh handles, never a wrapped or taken one.
struct SeedCase {
    const char* name;
    const char* seed;          // $HANDSEED of the header
    Adesk::UInt64 nextHandle;  // what the next new object gets
};

// Makes gtest print a failing case by its name rather than its bytes.
void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }

class HandleSeedTest : public DxfFileTest, public ::testing::WithParamInterface<SeedCase> {};

// A header holding only $HANDSEED (group 5) and one LINE whose handle defaults to 2A, the highest
// handle in the file.
QByteArray seededFile(const char* seed, const char* lineHandle = "2A")
{
    return QByteArray("0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n") + seed +
           "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n" + lineHandle +
           "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
}

TEST_P(HandleSeedTest, NewObjectsGetAFreeHandle)
{
    const QString file = writeDxf(dir, QStringLiteral("seed.dxf"), seededFile(GetParam().seed));
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    // The repaired or kept seed must be exactly the handle the next object gets.
    EXPECT_EQ(hostsdk::dbinternal::handleSeed(db.get()), GetParam().nextHandle);
    WorkingDb working(db.get());
    // Three lines are added. Each pass reopens the space and closes it at the end of the pass.
    for (Adesk::UInt64 k = 0; k < 3; ++k) {
        AcDbBlockTableRecordPointer space(db->currentSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(space.openStatus(), Acad::eOk);
        // The unique_ptr deletes a line the database refuses; an accepted line is released to the
        // database.
        auto line = std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(double(k), 1, 0));
        AcDbObjectId id;
        const Acad::ErrorStatus es = space->appendAcDbEntity(id, line.get());
        // Past the last handle none is left: an error status, never a wrapped handle.
        if (GetParam().nextHandle + k == 0) {
            EXPECT_EQ(es, Acad::eOutOfRange);
            EXPECT_FALSE(line->isDatabaseResident());
            continue;
        }
        ASSERT_EQ(es, Acad::eOk);
        // Ownership passes to the database, and close ends the write open.
        line.release()->close();
        // Handles are handed out one after another from the seed.
        EXPECT_EQ(id.handle(), AcDbHandle(GetParam().nextHandle + k));
    }
}

// Expected seeds: an all-F seed gives way to 0x2B, one past the line's 2A, and so do a seed equal
// to 2A and one below it (10). FE is kept, and 100 is kept because it is already above 2A.
INSTANTIATE_TEST_SUITE_P(Cases, HandleSeedTest,
                         ::testing::Values(SeedCase{"AtTheLastHandle", "FFFFFFFFFFFFFFFF", 0x2B},
                                           SeedCase{"OneBelowTheLastHandle", "FFFFFFFFFFFFFFFE",
                                                    0xFFFFFFFFFFFFFFFEull},
                                           SeedCase{"EqualToAHandleOfTheFile", "2A", 0x2B},
                                           SeedCase{"BelowAHandleOfTheFile", "10", 0x2B},
                                           SeedCase{"AboveEveryHandle", "100", 0x100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that itself holds the last handle leaves none for new objects: adding
// one fails with an error status, and the drawing stays whole.
TEST_F(DxfFileTest, AFileHoldingTheLastHandleRefusesNewObjectsWithAStatus)
{
    const QString file =
        writeDxf(dir, QStringLiteral("last.dxf"), seededFile("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"));
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    // A seed of 0 means no handle is left to give.
    EXPECT_EQ(hostsdk::dbinternal::handleSeed(db.get()), 0u);
    WorkingDb working(db.get());
    {
        AcDbBlockTableRecordPointer space(db->currentSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(space.openStatus(), Acad::eOk);
        // The line lives on the stack. Since the append is refused, it never becomes resident, and
        // its destructor at the end of the scope frees it.
        AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        EXPECT_EQ(space->appendAcDbEntity(&line), Acad::eOutOfRange);
        EXPECT_FALSE(line.isDatabaseResident());
    }
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    // The unique_ptr keeps ownership because add is refused; the table must not hold the name
    // afterwards.
    auto record = std::make_unique<AcDbLayerTableRecord>();
    record->setName(L"NEW");
    EXPECT_EQ(layers->add(record.get()), Acad::eOutOfRange);
    EXPECT_FALSE(layers->has(L"NEW"));
    layers->close();
}

// The loader says in words that no handle is left: an entity after the one
// holding the last handle is refused, and a drawing opened with none left is
// said to take nothing new.
TEST_F(DxfFileTest, NoHandleLeftIsSaidInWords)
{
    // A LINE with no handle of its own, so it needs a new one from the drawing.
    const QByteArray lineWithoutHandle = "0\nLINE\n10\n0\n20\n0\n11\n2\n21\n2\n";
    QByteArray after = seededFile("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF");
    // Inserted just before the closing ENDSEC, after the line that holds the all-F handle.
    after.insert(after.indexOf("0\nENDSEC\n0\nEOF"), lineWithoutHandle);
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(writeDxf(dir, QStringLiteral("after.dxf"), after), error));
    EXPECT_FALSE(db);
    // The message gives the entity type and the reason in words, at the end of the error.
    EXPECT_TRUE(error.endsWith(QStringLiteral(": LINE cannot be added: the drawing has used its last handle, so nothing "
                                              "can be added to it")))
        << error.toStdString();

    // The same file the previous test loads, this time opened by the host program with an empty
    // script.
    writeDxf(dir, QStringLiteral("last.dxf"), seededFile("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"));
    const hosttest::Run run =
        hosttest::runHost({QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("last.dxf"),
                           QStringLiteral("--script"), hosttest::writeFile(dir, QStringLiteral("s.script"), QString())},
                          dir.path(), hosttest::Display::Offscreen, 30000);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The host warns with the seed in hex and the reason in words.
    EXPECT_TRUE(run.err.contains(QStringLiteral("handle seed FFFFFFFFFFFFFFFF is not above every handle of the file or "
                                                "leaves no handle for new objects; the drawing has used its last "
                                                "handle, so nothing can be added to it")))
        << run.err.toStdString();
    // The warning carries no error-status name, only words.
    EXPECT_FALSE(run.err.contains(QStringLiteral("status"))) << run.err.toStdString();
}

// 2,501 lines of one handle: the first keeps it, the other 2,500 get new
// ones, and the loader says so once, with the count and the first few.
TEST_F(DxfFileTest, DuplicateHandlesAreSaidOnceWithTheirCount)
{
    QByteArray dxf = kHead;
    // 2,501 LINEs all carry handle 2A. Their start x is the loop index, so each line differs.
    for (int i = 0; i < 2501; ++i) dxf += "0\nLINE\n5\n2A\n10\n" + QByteArray::number(i) + "\n20\n0\n11\n1\n21\n1\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    writeDxf(dir, QStringLiteral("dup.dxf"), dxf);
    const hosttest::Run run = hosttest::runHost(
        {QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("dup.dxf"), QStringLiteral("--dump"),
         QStringLiteral("dump.txt")},
        dir.path(), hosttest::Display::Offscreen, 30000);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Splits stderr into non-empty lines, so the count below is per warning line.
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one line mentions "taken", however many duplicates there are.
    EXPECT_EQ(lines.filter(QStringLiteral("taken")).size(), 1) << lines.size() << " lines of warnings";
    EXPECT_TRUE(run.err.contains(QStringLiteral("dup.dxf: 2500 objects have handles that are taken and get new ones: "
                                                "line ")))
        << run.err.left(2000).toStdString();
    // Five duplicates are listed by handle. With 2,500 duplicates, 2,500 - 5 = 2495 are summed up
    // as "and 2495 more".
    EXPECT_EQ(run.err.count(QStringLiteral(": handle 2A (LINE)")), 5) << run.err.left(2000).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(" (LINE), and 2495 more\n"))) << run.err.left(2000).toStdString();
    QFile dump(dir.filePath(QStringLiteral("dump.txt")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    // The dump holds all 2,501 lines, so duplicates are renumbered, not dropped.
    EXPECT_EQ(dump.readAll().count("LINE"), 2501) << "every line is kept";
}

// The host program on the small files that used to take gigabytes and minutes:
// each run ends within 30 s, refuses the file with its line, and its peak
// resident size stays under 512 MiB.
struct HostLoadCase {
    // Names the gtest case.
    const char* name;
    QByteArray content;
    // A substring the host's stderr must contain.
    const char* message;
};

// Makes gtest print a failing case by its name rather than its bytes.
void PrintTo(const HostLoadCase& c, std::ostream* os) { *os << c.name; }

class HostLoadBoundTest : public DxfFileTest, public ::testing::WithParamInterface<HostLoadCase> {};

TEST_P(HostLoadBoundTest, EndsQuicklyInLittleMemoryWithTheLine)
{
    const QByteArray& content = GetParam().content;
    // Keeps each case under 300 bytes, so any large time or memory use comes from the count it
    // claims, not from its size.
    ASSERT_LT(content.size(), 300) << "a small file";
    writeDxf(dir, QStringLiteral("claim.dxf"), content);
    const hosttest::Run run = hosttest::runHost(
        {QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("claim.dxf")}, dir.path(),
        hosttest::Display::Offscreen, 30000);
    ASSERT_TRUE(run.finished) << "not ended within 30 s: " << run.err.toStdString();
    // The host must end with exit code 4 when it refuses the file.
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().message))) << run.err.toStdString();
    // Running out of memory on the claim would surface as bad_alloc; the count must be refused
    // first.
    EXPECT_FALSE(run.err.contains(QStringLiteral("bad_alloc"))) << run.err.toStdString();
    // A measured peak above zero keeps the bound below from passing on a missing measurement.
    EXPECT_GT(run.peakKiB, 0);
    // 512 MiB expressed in KiB.
    EXPECT_LT(run.peakKiB, 512 * 1024) << "peak resident size in KiB";
}

const QByteArray kClaim = kHead + "0\nLWPOLYLINE\n5\n2F\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n";
// Starts with a newline to end the count line, then flags 0 and two vertices.
const QByteArray kTwoVertices = "\n70\n0\n10\n0.0\n20\n0.0\n10\n1.0\n20\n1.0\n0\nENDSEC\n0\nEOF\n";
INSTANTIATE_TEST_SUITE_P(
    Cases, HostLoadBoundTest,
    ::testing::Values(HostLoadCase{"HundredMillionVertices", kClaim + "100000000" + kTwoVertices,
                                   "claim.dxf:15: LWPOLYLINE claims 100000000 vertices but holds 2"},
                      HostLoadCase{"LargestIntegerOfVertices", kClaim + "2147483647" + kTwoVertices,
                                   "claim.dxf:15: LWPOLYLINE claims 2147483647 vertices but holds 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host program on a drawing whose seed is the last handle: the probe's
// lines get the handles past the file's highest, and the host says once that
// it repaired the seed.
TEST_F(DxfFileTest, HostProgramDrawsIntoADrawingWhoseSeedIsTheLastHandle)
{
    // The file's only line keeps 2A, and the seed is the all-F value.
    writeDxf(dir, QStringLiteral("seed.dxf"), seededFile("FFFFFFFFFFFFFFFF"));
    // The probe module draws two lines through PROBELINE, after which the drawing is saved as
    // out.dxf.
    const hosttest::Run run = hosttest::runHost(
        {QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE), QStringLiteral("--open"),
         QStringLiteral("seed.dxf"), QStringLiteral("--script"),
         hosttest::writeFile(dir, QStringLiteral("s.script"),
                             QStringLiteral("command PROBELINE\npoint 0,0\npoint 3,4\n"
                                            "command PROBELINE\npoint 1,0\npoint 5,4\n")),
         QStringLiteral("--save-as"), QStringLiteral("out.dxf")},
        dir.path(), hosttest::Display::Offscreen, 30000);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The seed warning appears once, not once per new line.
    EXPECT_EQ(run.err.count(QStringLiteral("handle seed FFFFFFFFFFFFFFFF")), 1) << run.err.toStdString();
    QString problem;
    const QJsonObject saved = inspectWithEzdxf(dir.filePath(QStringLiteral("out.dxf")), problem);
    ASSERT_FALSE(saved.isEmpty()) << problem.toStdString();
    QStringList handles;
    for (const auto& e : saved["modelspace"].toArray()) handles << e.toObject()["handle"].toString();
    // The file's line keeps 2A, and the two probe lines get 2B and 2C, one past the highest
    // handle.
    EXPECT_EQ(handles, QStringList({"2A", "2B", "2C"}));
}

// A drawing with one line ending at x = value, saved over an older file.
struct NumberCase {
    // Names the gtest case.
    const char* name;
    // The end x written into the line.
    double value;
    bool saves;  // false: refused with a message, the older file untouched
};

class DxfNumberTest : public DxfFileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(DxfNumberTest, IsWrittenSoThatItLoadsBackOrRefused)
{
    // Default tables and spaces, so model space exists for the single line.
    auto db = std::make_unique<AcDbDatabase>(true, true);
    {
        WorkingDb working(db.get());
        append(db->modelSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(GetParam().value, 1, 0)));
    }
    const QString file = path(QStringLiteral("numbers.dxf"));
    // An older file sits at the target path first, so a refused save can be seen to leave it
    // alone.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older drawing");
    old.close();

    const QString error = dolvihost::dxf::save(db.get(), file);
    if (!GetParam().saves) {
        // NaN and infinity are refused with "not finite".
        EXPECT_TRUE(error.contains("not finite")) << error.toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The older bytes must be untouched.
        EXPECT_EQ(old.readAll(), QByteArray("older drawing"));
        // Hidden files are listed too, so no temporary file may be left behind next to the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"numbers.dxf"}));
        return;
    }
    ASSERT_EQ(error, QString());
    QString loadError;
    std::unique_ptr<AcDbDatabase> back(dolvihost::dxf::load(file, loadError));
    ASSERT_TRUE(back) << loadError.toStdString();
    // Every finite value, up to the largest double, must load back to the same dump.
    EXPECT_EQ(dolvihost::dumpDrawing(back.get()).toStdString(), dolvihost::dumpDrawing(db.get()).toStdString());
}

// 999999999999999.9 is named the largest in fixed form; 1e300, -1e250 and the largest double are
// written so that they still load back.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfNumberTest,
    ::testing::Values(NumberCase{"ordinary", 10.75, true}, NumberCase{"largest_in_fixed_form", 999999999999999.9, true},
                      NumberCase{"huge", 1e300, true}, NumberCase{"huge_negative", -1e250, true},
                      NumberCase{"largest_double", std::numeric_limits<double>::max(), true},
                      NumberCase{"not_a_number", std::nan(""), false},
                      NumberCase{"infinite", std::numeric_limits<double>::infinity(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Lowers the size a file of this process may grow to, for one scope; writes
// beyond it fail (as on a full disk) instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a POSIX write past RLIMIT_FSIZE fails with an error instead of
        // ending the process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lower = previous_;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft limit again.
        lower.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no write under the lowered limit can raise
        // the signal with the old handler in place.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // False when setrlimit refused; the test asserts on it before saving.
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(DxfFileTest, AFileThatCannotBeWrittenToItsEndDoesNotReplaceTheOldOne)
{
    Fixture f = buildDrawing();
    const QString file = path(QStringLiteral("kept.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(f.db.get(), file), QString());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    // The file must be over 4096 bytes, so a 2048-byte limit cuts the save partway through.
    ASSERT_GT(before.size(), 4096);

    QString error;
    {
        // The scope lifts the limit before the file is read back.
        FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.ok());
        error = dolvihost::dxf::save(f.db.get(), file);
    }
    // The save reports that the file could not be written to its end.
    EXPECT_TRUE(error.contains("could not be written to its end")) << error.toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The old file must be byte for byte what the first save wrote.
    EXPECT_EQ(saved.readAll(), before);
    // Hidden files are listed, so no partial temporary file may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kept.dxf"}));
}

// A folder that does not exist or cannot be written is named as such; any
// other failure names the file and the system's reason. (Tests run as root,
// which no folder refuses: the refusal is given by its error number.)
TEST(DxfWriteFailure, NamesTheFileTheFolderAndTheSystemsReason)
{
    // A plain gtest without the fixture, so no check of open objects and its own temporary folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The "nodir" folder never exists, so saving here really fails with ENOENT.
    const QString inMissing = dir.filePath(QStringLiteral("nodir/x.dxf"));
    const QString inDir = dir.filePath(QStringLiteral("x.dxf"));
    const struct {
        QString path;
        int error;
        QString expected;
    } cases[] = {
        {inMissing, ENOENT,
         QStringLiteral("cannot write %1: the folder %2 does not exist (No such file or directory)").arg(inMissing, dir.filePath("nodir"))},
        {inDir, EACCES, QStringLiteral("cannot write %1: the folder %2 cannot be written (Permission denied)").arg(inDir, dir.path())},
        {inDir, EROFS, QStringLiteral("cannot write %1: the folder %2 cannot be written (Read-only file system)").arg(inDir, dir.path())},
        {inDir, ENOSPC, QStringLiteral("cannot write %1: No space left on device").arg(inDir)},
    };
    // writeFailure builds the message from a path and an error number alone. ENOENT names the
    // missing folder; EACCES and EROFS name the folder that cannot be written. Any other number,
    // such as ENOSPC, names only the file and gives the system's text.
    for (const auto& c : cases)
        EXPECT_EQ(dolvihost::dxf::writeFailure(c.path, c.error), c.expected);

    // A real save into the missing folder says the same.
    AcDbDatabase db(true, false);
    // A real save into the missing folder must yield the same text as the ENOENT case.
    EXPECT_EQ(dolvihost::dxf::save(&db, inMissing), cases[0].expected);
}

TEST_F(DxfFileTest, LongTextsOutsideAsciiLoadBack)
{
    // 300 characters outside ASCII take 2100 bytes as \U+XXXX, one line of the file.
    const std::wstring longText(300, L'\u0436');
    // 200 escaped characters make a 1400-byte XData string, still under the 16 KiB limit one
    // entity may carry.
    const std::wstring longXData(200, L'\u00e9');
    auto db = std::make_unique<AcDbDatabase>(true, true);
    {
        WorkingDb working(db.get());
        EXPECT_EQ(acdbRegApp(L"DOLVIEquipmentAssignment"), RTNORM);
        const AcDbObjectId text = append(db->modelSpaceId(), new AcDbText(AcGePoint3d(1, 2, 0), longText.c_str()));
        setXData(text, acutBuildList(1001, L"DOLVIEquipmentAssignment", 1000, longXData.c_str(), RTNONE));
    }
    const QString file = path(QStringLiteral("long.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(db.get(), file), QString());
    QString error;
    std::unique_ptr<AcDbDatabase> back(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(back) << error.toStdString();
    const QString dump = dolvihost::dumpDrawing(back.get());
    EXPECT_EQ(dump.toStdString(), dolvihost::dumpDrawing(db.get()).toStdString());
    // The long text must be present whole, not only equal to the original dump.
    EXPECT_TRUE(dump.contains(QString::fromStdWString(longText)));
}

TEST_F(DxfFileTest, ALayerColourOfTheSmallestIntegerLoadsAsAnOffLayer)
{
    const QString file = path(QStringLiteral("layer.dxf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Flags 0 and colour -2147483648, the smallest 32-bit integer, for which no positive value
    // exists.
    out.write("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nOdd\n70\n0\n62\n-2147483648\n"
              "0\nENDTAB\n0\nENDSEC\n0\nEOF\n");
    out.close();
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    // The layer loads off, with colour 255 and line weight -3, the default, as the dump line
    // shows.
    EXPECT_TRUE(dolvihost::dumpDrawing(db.get()).contains("name=\"Odd\" color=255 lineweight=-3 off=1"))
        << dolvihost::dumpDrawing(db.get()).toStdString();
}

// Names the gtest case.
struct TextCase {
    const char* name;
    // The wide string before encoding.
    std::wstring text;
    // The one-line ASCII form expected from encode, and given to decode.
    std::string encoded;
};

class DxfTextTest : public ::testing::TestWithParam<TextCase> {};

// Each case is checked both ways, so encode and decode must be exact inverses on it.
TEST_P(DxfTextTest, EncodesToOneAsciiLineAndBack)
{
    EXPECT_EQ(dolvihost::dxftext::encode(GetParam().text), GetParam().encoded);
    EXPECT_EQ(dolvihost::dxftext::decode(GetParam().encoded), GetParam().text);
}

// ASCII passes unchanged and ö becomes \U+00F6. The astral character becomes two surrogate
// escapes, a newline becomes ^J and a caret becomes "^ ".
INSTANTIATE_TEST_SUITE_P(Cases, DxfTextTest,
                         ::testing::Values(TextCase{"ascii", L"HARD OPTION 1", "HARD OPTION 1"},
                                           TextCase{"latin", L"Z\u00f6e", "Z\\U+00F6e"},
                                           TextCase{"cjk", L"\u65e5\u672c", "\\U+65E5\\U+672C"},
                                           TextCase{"astral", L"\U0001F600", "\\U+D83D\\U+DE00"},
                                           TextCase{"newline_and_caret", L"a\nb^c", "a^Jb^ c"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DxfTextDecode, ReadsRawUtf8AndLatin1FromOtherWriters)
{
    // The literal is split so that the "e" is not read as another hex digit of the escape before
    // it.
    EXPECT_EQ(dolvihost::dxftext::decode("Z\xc3\xb6" "e"), L"Z\u00f6e");
    // A lone 0xF6 is not valid UTF-8, so without a code page it is read as Latin-1.
    EXPECT_EQ(dolvihost::dxftext::decode("Z\xf6" "e"), L"Z\u00f6e");
}

// A file that names its code page is read in it: in Windows-1252 the bytes
// 0x80..0x9F are the euro sign, dashes and typographic quotes, not the C1
// controls Latin-1 would make of them; a UTF-8 file never falls back.
TEST(DxfTextDecode, TheFilesCodePageOrUtf8DecidesRawBytes)
{
    using dolvihost::dxftext::TextEncoding;
    // "ANSI_1252" is a code-page name the decoder recognises.
    const TextEncoding cp1252 = TextEncoding::codePage("ANSI_1252");
    EXPECT_TRUE(cp1252.known());
    // In Windows-1252, 0x80, 0x96, 0x93 and 0x94 map to the euro sign, the en dash and typographic
    // quotes, and 0xF6 maps to ö.
    EXPECT_EQ(dolvihost::dxftext::decode("\x80 \x96 \x93\x94 Z\xf6" "e", cp1252), L"\u20ac \u2013 \u201c\u201d Z\u00f6e");
    EXPECT_EQ(dolvihost::dxftext::decode("\\U+20AC", cp1252), L"\u20ac") << "escapes are read in every code page";
    // Under UTF-8 the valid three-byte sequence decodes and the lone 0xF6 becomes U+FFFD, with no
    // Latin-1 fallback.
    EXPECT_EQ(dolvihost::dxftext::decode("\xe2\x82\xac \xf6", TextEncoding::utf8()), L"\u20ac \ufffd");
    // An unrecognised name yields an encoding that reports itself as unknown.
    EXPECT_FALSE(TextEncoding::codePage("NO_SUCH_PAGE").known());
}

// Files written by another program (ezdxf) as R2000 in Windows-1252 and as
// R2018 in UTF-8: the texts arrive as written, the entities of both spaces
// are kept, and only the newer file says that it will be saved as R2000.
struct ForeignFileCase {
    // Names the gtest case.
    const char* name;
    // Passed to ezdxf.new as argv[1].
    const char* version;  // ezdxf's name of the version
    // Only newer files should draw the "saved as R2000" warning from the host.
    bool newer;           // than R2000
};

// Makes gtest print a failing case by its name rather than its bytes.
void PrintTo(const ForeignFileCase& c, std::ostream* os) { *os << c.name; }

// Does not derive from DxfFileTest, so no open-object check, and it keeps its own temporary
// folder.
class ForeignDxf : public ::testing::TestWithParam<ForeignFileCase> {
protected:
    QTemporaryDir dir;
};

// Characters that Windows-1252 holds in 0x80..0x9F, together with Latin letters.
const QString kTypography = QString::fromWCharArray(L"\u20ac \u2013 \u201c\u201d Gr\u00fc\u00dfe");

TEST_P(ForeignDxf, TextsArriveAsWrittenAndBothSpacesAreKept)
{
    ASSERT_TRUE(ezdxfAvailable());
    const QString file = dir.filePath(QStringLiteral("foreign.dxf"));
    QProcess writer;
    // argv[1] is the version, argv[2] the path and argv[3] the text. The script writes one TEXT
    // and one MTEXT into model space and one LINE into the paper-space layout "Layout1".
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import ezdxf, sys\n"
                                 "doc = ezdxf.new(sys.argv[1])\n"
                                 "doc.modelspace().add_text(sys.argv[3])\n"
                                 "doc.modelspace().add_mtext(sys.argv[3])\n"
                                 "doc.layout('Layout1').add_line((0, 0), (7, 3))\n"
                                 "doc.saveas(sys.argv[2])\n"),
                  QString::fromLatin1(GetParam().version), file, kTypography});
    // Waits as long as testenv allows. A timeout or a non-zero exit prints ezdxf's stderr.
    ASSERT_TRUE(writer.waitForFinished(dolvi::testenv::readerWaitMs()) && writer.exitCode() == 0) << writer.readAllStandardError().toStdString();

    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(db) << error.toStdString();
    const QString dump = dolvihost::dumpDrawing(db.get());
    // The TEXT's text and the MText's contents must both arrive as written.
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"%1\"").arg(kTypography))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("contents=\"%1\"").arg(kTypography))) << dump.toStdString();
    // The paper-space line must be kept and shown as owned by *Paper_Space.
    EXPECT_TRUE(dump.contains(QStringLiteral("LINE")) && dump.contains(QStringLiteral("block=\"*Paper_Space\"")))
        << dump.toStdString();

    // The host program says once that a newer file is saved as R2000, and does.
    const hosttest::Run run = hosttest::runHost({QStringLiteral("--no-module"), QStringLiteral("--open"), file,
                                                 QStringLiteral("--save-as"), QStringLiteral("saved.dxf")},
                                                dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Counts the warning, which must appear once for R2018 and never for R2000.
    const int lines = static_cast<int>(run.err.count(QStringLiteral("it will be saved as R2000")));
    EXPECT_EQ(lines, GetParam().newer ? 1 : 0) << run.err.toStdString();
    QString problem;
    const QJsonObject saved = inspectWithEzdxf(dir.filePath(QStringLiteral("saved.dxf")), problem);
    ASSERT_FALSE(saved.isEmpty()) << problem.toStdString();
    EXPECT_EQ(saved["version"].toString(), "AC1015");
    QStringList texts;
    for (const auto& e : saved["modelspace"].toArray()) texts << e.toObject()["text"].toString();
    // Both model-space texts, TEXT and MTEXT, must come back after the host's save.
    EXPECT_EQ(texts, QStringList({kTypography, kTypography}));
    // Exactly one paper-space entity, the line, must be kept.
    ASSERT_EQ(saved["paperspace"].toArray().size(), 1);
    EXPECT_EQ(saved["paperspace"].toArray()[0].toObject()["type"].toString(), "LINE");
}

INSTANTIATE_TEST_SUITE_P(Versions, ForeignDxf,
                         ::testing::Values(ForeignFileCase{"R2000InWindows1252", "R2000", false},
                                           ForeignFileCase{"R2018InUtf8", "R2018", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The current space is kept: a drawing saved with its paper-space layout
// current opens in it again.
TEST(DxfCurrentSpace, TheLayoutCurrentAtSavingIsCurrentAgain)
{
    // Default database with its model and paper spaces.
    QTemporaryDir dir;
    AcDbDatabase db;
    // Tilemode off makes paper space current before saving.
    ASSERT_EQ(db.setTilemode(false), Acad::eOk);
    const QString file = dir.filePath(QStringLiteral("paper.dxf"));
    ASSERT_EQ(dolvihost::dxf::save(&db, file), QString());
    QString error;
    std::unique_ptr<AcDbDatabase> back(dolvihost::dxf::load(file, error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_FALSE(back->tilemode());
    // Both the tilemode and the current space id must come back, so the loaded drawing opens in
    // paper space.
    EXPECT_EQ(back->currentSpaceId(), back->paperSpaceId());
}

}  // namespace

}  // namespace test_dxf_file
