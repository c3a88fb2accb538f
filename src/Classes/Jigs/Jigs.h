#pragma once
// The drag jig that places a block: a live reference of a block definition
// follows the cursor, and a click adds it to model space.
#include "hostsdk.h"

class DeviceJig : public AcEdJig {
public:
    explicit DeviceJig(const AcDbObjectId& blockId);
    ~DeviceJig() override;

    DragStatus sampler() override;
    Adesk::Boolean update() override;
    AcDbEntity* entity() const override;

    // Runs the drag (cancel at once without a reference); point = the last sample.
    DragStatus doIt(AcGePoint3d& point);
    AcDbEntity* getEntity() const;

    // The inserted reference, appended to model space and still open for write
    // (the caller closes it); null when the drag ended without a click or the
    // append failed, and then the drawing is unchanged.
    static AcDbBlockReference* InsertBlockWithJig(AcDbObjectId blockId);
    // The same; on a click the point is also written to `point` (before the
    // append is tried). Any other end leaves `point` as it was.
    static AcDbBlockReference* InsertBlockWithJig(AcDbObjectId blockId, AcGePoint3d& point);

    DeviceJig(const DeviceJig&) = delete;
    DeviceJig& operator=(const DeviceJig&) = delete;

private:
    // Appends the reference to model space and hands it over; null on failure.
    AcDbBlockReference* appendToModelSpace();

    AcDbObjectId blockId;
    AcDbBlockReference* ref = nullptr;  // owned until handed to the caller
    AcGePoint3d position;
};
