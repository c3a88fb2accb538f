#pragma once
// Shared pieces of the equipment-list tests: the demo library in the test HOME,
// blocks made of bare attributes, in-rack copies, assignments and cable records
// on drawing objects, and attribute texts read back straight from the stand-in.
#include "demolibrary.h"
#include "drawingbuilders.h"

#include <hostsdk/testing.h>
#include "hostsdk.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "GUI/listrecords/assignment.h"

#include <QMap>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace equipmenttest {

using dolvi::fixtures::AttDefSpec;
using dolvi::fixtures::BlockSpec;
using dolvi::fixtures::LineSpec;

using Tags = std::vector<std::pair<QString, QString>>;

// A device with one HDMI input.
inline dolvi::fixtures::DeviceFixture DeviceOf(const QString& sysname, const QString& manuf, const QString& mod)
{
    dolvi::fixtures::DeviceFixture d;
    d.sysname = sysname;
    d.manuf = manuf;
    d.mod = mod;
    d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
    return d;
}

inline AttDefSpec Definition(const QString& tag, const QString& text)
{
    AttDefSpec d;
    d.tag = tag;
    d.text = text;
    d.height = 2;
    d.layer = "0";
    return d;
}

// A block holding one line and one attribute per (tag, text), in that order.
inline BlockSpec PlainBlock(const Tags& tags)
{
    BlockSpec spec;
    spec.baseName = "Plain";
    spec.pieces.push_back(LineSpec{{0, 0, 0}, {10, 0, 0}, "0"});
    for (const auto& [tag, text] : tags)
        spec.pieces.push_back(Definition(tag, text));
    return spec;
}

// The same block drawn inside a rack elevation: it carries an empty "RACK".
inline BlockSpec InRack(BlockSpec spec)
{
    spec.pieces.push_back(Definition("RACK", ""));
    return spec;
}

// Text of the first attribute tagged exactly tag; "<none>" when there is none.
inline QString TagText(const AcDbObjectId& id, const wchar_t* tag)
{
    AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead, true);
    if (ref.openStatus() != Acad::eOk)
        return "<unreadable>";
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
        if (att.openStatus() == Acad::eOk && std::wstring(att->tagConst()) == tag)
            return QString::fromStdWString(att->textStringConst());
    }
    return "<none>";
}

inline bool IsErased(const AcDbObjectId& id)
{
    return id.isErased();
}

// Attaches assignment records to an entity as the assignment writer stores them.
inline void Assign(AcApDocument* doc, const AcDbObjectId& id, const std::vector<Assignment>& rows)
{
    DrawingScopes::DocumentLock lock(doc);
    ASSERT_EQ(XDataClass().SetAssignments(rows, id), Acad::eOk);
}

inline AcString W(const QString& text)
{
    return AcString(text.toStdWString());
}

// A cable as cable marking leaves it: a number text with the report record at
// each end and a label "<sysname> <port>" with the advanced cabling record.
struct Cable {
    QString number;
    QString outName, outPort, outLocation, outModel;
    QString inName, inPort, inLocation, inModel;
};

inline QString EndText(const QString& name, const QString& port, const QString& location, const QString& model)
{
    return name + "|HDMI|" + port + "||" + location + "|" + model;
}

inline void DrawCable(AcApDocument* doc, AcDbDatabase* db, const Cable& c, double y)
{
    DrawingScopes::DocumentLock lock(doc);
    const QString out = EndText(c.outName, c.outPort, c.outLocation, c.outModel);
    const QString in = EndText(c.inName, c.inPort, c.inLocation, c.inModel);
    XDataClass x;
    for (double xPos : {0.0, 100.0}) {
        const AcDbObjectId number = dolvi::fixtures::addMText(db, {xPos, y, 0}, c.number);
        ASSERT_EQ(x.AttachXDataToObject(number, W(c.number), W(out), W(in), XDataClass::kCableReportApp), Acad::eOk);
    }
    const AcDbObjectId outLabel = dolvi::fixtures::addMText(db, {0, y - 5, 0}, c.outName + " " + c.outPort);
    ASSERT_EQ(x.AttachXDataToObjectAdvancedCabling(outLabel, W(c.number)), Acad::eOk);
    const AcDbObjectId inLabel = dolvi::fixtures::addMText(db, {100, y - 5, 0}, c.inName + " " + c.inPort);
    ASSERT_EQ(x.AttachXDataToObjectAdvancedCabling(inLabel, W(c.number)), Acad::eOk);
}

// Puts the entity (a block, a text) on a layer of its own ("Locked") and locks
// that layer, as a user does to keep it from changing.
inline void LockLayerOf(AcApDocument* doc, AcDbDatabase* db, const AcDbObjectId& entity)
{
    DrawingScopes::DocumentLock lock(doc);
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(L"Locked");
    ASSERT_EQ(table->add(layer), Acad::eOk);
    table->close();
    {
        AcDbObjectPointer<AcDbEntity> placed(entity, AcDb::kForWrite);
        ASSERT_EQ(placed.openStatus(), Acad::eOk);
        ASSERT_EQ(placed->setLayer(L"Locked"), Acad::eOk);
    }
    layer->setIsLocked(true);
    layer->close();
}

// Locks the layer of that name, as a user does to keep what lies on it from
// changing.
inline void LockLayerNamed(AcApDocument* doc, AcDbDatabase* db, const wchar_t* name)
{
    DrawingScopes::DocumentLock lock(doc);
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* layer = nullptr;
    const Acad::ErrorStatus status = table->getAt(name, layer, AcDb::kForWrite);
    table->close();
    ASSERT_EQ(status, Acad::eOk);
    layer->setIsLocked(true);
    layer->close();
}

// The first attribute of the block reference tagged exactly tag; null when none.
inline AcDbObjectId AttributeTagged(const AcDbObjectId& block, const wchar_t* tag)
{
    AcDbObjectPointer<AcDbBlockReference> ref(block, AcDb::kForRead);
    if (ref.openStatus() != Acad::eOk)
        return AcDbObjectId::kNull;
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
        if (att.openStatus() == Acad::eOk && std::wstring(att->tagConst()) == tag)
            return it->objectId();
    }
    return AcDbObjectId::kNull;
}

// The layer an entity lies on.
inline std::wstring LayerOfEntity(const AcDbObjectId& id)
{
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.openStatus() != Acad::eOk)
        return std::wstring();
    ACHAR* name = entity->layer();
    const std::wstring layer = name ? name : L"";
    acutDelString(name);
    return layer;
}

// Contents of every live multiline text of model space, in drawing order.
inline QStringList MTexts(AcDbDatabase* db)
{
    QStringList out;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
        if (text.openStatus() == Acad::eOk)
            out << QString::fromStdWString(text->contentsConst());
    }
    return out;
}

// A drawing per test with the demo library installed in the test HOME.
class LibraryDrawingTest : public dolvi::fixtures::BlankDrawingTest {
protected:
    void SetUp() override
    {
        dolvi::fixtures::BlankDrawingTest::SetUp();
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    }
};

}  // namespace equipmenttest
