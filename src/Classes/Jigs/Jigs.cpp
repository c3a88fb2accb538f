/*
 * DeviceJig lets the user drag a reference to one block definition under the cursor and, once a
 * point is accepted, adds it to model space. The constructor builds a reference that is not in any
 * drawing. doIt runs the drag, which calls sampler for each cursor point and update to move the
 * reference. appendToModelSpace hands the reference to model space. InsertBlockWithJig performs
 * these steps in this order.
 */
#include "Classes/Jigs/Jigs.h"

#include "Classes/AutoCAD/DrawingScopes.h"

DeviceJig::DeviceJig(const AcDbObjectId& id) : blockId(id), position(AcGePoint3d::kOrigin)
{
    // With a null id no reference exists, so doIt cancels and update returns false.
    if (!blockId.isNull())
        ref = new AcDbBlockReference(position, blockId);
}

DeviceJig::~DeviceJig()
{
    // Never added to the drawing: the reference is ours to discard.
    delete ref;
    ref = nullptr;
}

AcEdJig::DragStatus DeviceJig::sampler()
{
    setUserInputControls(static_cast<UserInputControls>(kAccept3dCoordinates | kNullResponseAccepted));
    AcGePoint3d point = AcGePoint3d::kOrigin;
    const DragStatus status = acquirePoint(point, position);
    // An unchanged point returns kNoChange, which spares an update and redraw.
    if (point.isEqualTo(position))
        return kNoChange;
    position = point;
    return status;
}

Adesk::Boolean DeviceJig::update()
{
    if (!ref)
        return false;
    ref->setPosition(position);
    return true;
}

AcDbEntity* DeviceJig::entity() const
{
    return ref;
}

AcEdJig::DragStatus DeviceJig::doIt(AcGePoint3d& point)
{
    // With no reference there is nothing to drag, so the status is kCancel.
    const DragStatus status = ref ? drag() : kCancel;
    point = position;
    return status;
}

AcDbEntity* DeviceJig::getEntity() const
{
    return ref;
}

AcDbBlockReference* DeviceJig::appendToModelSpace()
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
    if (!space)
        return nullptr;
    // The last sample is where the user clicked; make sure the reference is there.
    ref->setPosition(position);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, ref) != Acad::eOk)
        return nullptr;  // still ours: the destructor discards it once
    AcDbBlockReference* inserted = ref;
    // The database now owns the reference; clearing ref keeps the destructor from deleting it.
    ref = nullptr;
    return inserted;
}

AcDbBlockReference* DeviceJig::InsertBlockWithJig(AcDbObjectId blockId)
{
    AcGePoint3d ignored;
    return InsertBlockWithJig(blockId, ignored);
}

AcDbBlockReference* DeviceJig::InsertBlockWithJig(AcDbObjectId blockId, AcGePoint3d& point)
{
    DeviceJig jig(blockId);
    AcGePoint3d chosen;
    // On any status but kNormal, point stays untouched and the jig's destructor deletes the unused
    // reference.
    if (jig.doIt(chosen) != kNormal)
        return nullptr;
    point = chosen;
    return jig.appendToModelSpace();
}
