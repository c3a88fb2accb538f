#pragma once
// Fixture drawings: device, patch-panel, termination-panel and rack-view blocks
// with the geometry and tags the real builders draw, kept as data (lines,
// multiline texts, attribute definitions, in append order) and turned into the
// drawing by one small routine. Inspection, picking and list readers are tested
// against these; the real block builders' tests can compare their output with
// the same data.
//
// Links the SDK stand-in and Qt only (not the plug-in), so the block specs below
// are written out here rather than produced by plug-in code.
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace dolvi::fixtures {

enum class Align { Left, Center, Right };

struct LineSpec {
    AcGePoint3d start;
    AcGePoint3d end;
    QString layer;
};

struct MTextSpec {
    AcGePoint3d location;  // top-left corner (the host's default attachment)
    QString contents;
    double height = 0;
    QString layer;
    double width = 0;  // 0: no wrapping
    AcDbMText::AttachmentPoint attachment = AcDbMText::kTopLeft;
};

struct AttDefSpec {
    QString tag;
    QString text;       // default value (or the constant text)
    AcGePoint3d point;  // Left: the position; Center/Right: the alignment point
    Align align = Align::Center;
    double height = 0;
    QString layer;
    bool constant = false;
    bool verifiable = false;
    bool invisible = false;
    bool lockPosition = false;
    bool currentTextStyle = false;  // the drawing's current text style
};

using Piece = std::variant<LineSpec, MTextSpec, AttDefSpec>;

// One block definition as data: its base name and its pieces in append order.
struct BlockSpec {
    QString baseName;  // the record is named baseName + "_" + the first free n from 1
    std::vector<Piece> pieces;

    std::vector<LineSpec> lines() const;
    std::vector<MTextSpec> texts() const;
    std::vector<AttDefSpec> definitions() const;
    // The first definition with this tag (null when none).
    const AttDefSpec* definition(const QString& tag) const;
    // Drops every definition with this tag (a block that lacks an attribute).
    BlockSpec& removeDefinition(const QString& tag);
};

// ---- devices (the device block of the device library)

struct FixtureConnector {
    QString type;   // signal type: the layer stem
    QString name;   // connector name: the type text
    QString label;  // description
    int count = 1;
    bool spacer = false;  // an empty row
};

struct DeviceFixture {
    QString manuf = "Acme";
    QString mod = "MX-4";
    QString sysname = "SW";
    QString location;
    QString ip;
    QString user;
    double power = 12.5;  // the device's power plus its hard options'
    QStringList hardOptions;
    QStringList softOptions;
    std::vector<FixtureConnector> inputs;
    std::vector<FixtureConnector> outputs;
    double blockWidth = 16;   // setting BlockWidth (half the width)
    double spaceHeight = 4;   // setting SpaceHeight (row pitch)
    bool addFirstLastSpace = false;
};

// A device with two HDMI inputs and one XLR output: Acme MX-4,
// VideoD:2_HDMI(In), AudioA:1_XLR(Out), 12.5 W.
DeviceFixture hdmiInXlrOutDevice();
// A device named `sysname` at `location` with one HDMI input and one HDMI
// output: VideoD:1_HDMI(In), VideoD:1_HDMI(Out).
DeviceFixture hdmiDevice(const QString& sysname, const QString& manuf, const QString& mod,
                         const QString& location = QStringLiteral("Hall"));
BlockSpec deviceBlock(const DeviceFixture& device);
// The border height H of a device block.
int deviceHeight(const DeviceFixture& device);

// ---- patch and termination panels (one block per row)

struct PatchRowFixture {
    QString sysname = "PP1";
    int number = 1;
    QString connectorType = "RJ45";
    QString directionA;  // empty: "A"
    QString directionB;  // empty: "B"
    QString system = "Metric";
    QString depth = "10";
    QString width = "19";
    QString height = "1";
    QString quantity = "24";
    double rowWidth = 14;  // setting PatchPanelWidth
};
BlockSpec patchRowBlock(const PatchRowFixture& row);

struct TermRowFixture {
    QString kind = "TermPanel";  // or "SinglePole"
    QString sysname = "TP1";
    int number = 1;
    QStringList connectors = {"HDMI", "HDMI", "BNC"};
    int index = 0;  // the row: connectors[index] is its TYPE
    QString directionA;
    QString directionB;
    QString system = "Metric";
    QString depth = "10";
    QString width = "19";
    QString height = "1";
    double rowWidth = 14;  // setting TerminationPanelWidth (SinglePole: always 14)
};
BlockSpec termRowBlock(const TermRowFixture& row);

// ---- rack views

struct RackFixture {
    QString side = "Front";  // "Front", "Rear", "Side"
    QString name = "R1";
    QString units = "42";
    QString width = "19";
    QString depth = "600";
    QString system = "Metric";
};
BlockSpec rackViewBlock(const RackFixture& rack);

// ---- turning data into the drawing

// Creates the layers the pieces name that the drawing lacks.
void ensureLayers(AcDbDatabase* db, const BlockSpec& spec);
// A new block definition holding the pieces (all objects closed again); the
// null id when the host refuses it. createLayers first makes the layers.
AcDbObjectId buildBlock(AcDbDatabase* db, const BlockSpec& spec, bool createLayers = true);
// A reference of the block in model space at `at` with the given scale, with one
// attribute per non-constant definition of spec, in definition order; `values`
// replaces default texts by tag. Returns the reference's id (closed).
AcDbObjectId insertBlock(AcDbDatabase* db, AcDbObjectId block, const BlockSpec& spec, const AcGePoint3d& at,
                         const QMap<QString, QString>& values = {}, const AcGeScale3d& scale = AcGeScale3d());
// buildBlock + insertBlock.
AcDbObjectId placeBlock(AcDbDatabase* db, const BlockSpec& spec, const AcGePoint3d& at,
                        const QMap<QString, QString>& values = {}, const AcGeScale3d& scale = AcGeScale3d());

// Small helpers for tests.
AcDbObjectId addLine(AcDbDatabase* db, const AcGePoint3d& start, const AcGePoint3d& end);
AcDbObjectId addMText(AcDbDatabase* db, const AcGePoint3d& at, const QString& contents);
int modelSpaceCount(AcDbDatabase* db);  // entities of model space, erased ones left out
std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase* db);

// A fresh stand-in with one blank current document per test; after the test
// nothing may be left open, locked or selected, and the SDK must not have been
// misused (an object closed twice, a document unlocked at depth zero, ...).
class BlankDrawingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    hostsdk::ScriptedInput& input() { return hostsdk::testing::input(); }
    QString transcript() const { return hostsdk::testing::transcript(); }

    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
    AcDbDatabase* db = nullptr;
};

// A drawing test of code that the host runs inside a command: the test lock is
// held for the whole test, as the command's own lock would be.
class CommandDrawingTest : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        commandLock_.emplace(doc);
    }
    void TearDown() override
    {
        commandLock_.reset();
        BlankDrawingTest::TearDown();
    }

private:
    std::optional<hostsdk::testing::TestLock> commandLock_;
};

}  // namespace dolvi::fixtures
