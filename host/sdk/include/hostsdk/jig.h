#pragma once
// The host's drag jig. drag() asks the input source for samples; the protocol
// (moves, the click, Escape, Enter, keywords; the Qt event loop processed between
// samples) is described in hostsdk/input.h.
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>
#include <hostsdk/rxobject.h>

class AcDbEntity;
class AcDbObjectId;
class AcDbDimData;
using AcDbDimDataPtrArray = AcArray<AcDbDimData*>;

class AcEdJig : public AcRxObject {
public:
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
        kAcceptMouseUpAsPoint = 0x0100,
        kAnyBlankTerminatesInput = 0x0200,
        kInitialBlankTerminatesInput = 0x0400,
        kAcceptOtherInputString = 0x0800,
        kGovernedByUCSDetect = 0x1000,
        kNoZDirectionOrtho = 0x2000,
        kImpliedFaceForUCSChange = 0x4000,
        kUseBasePointElevation = 0x8000,
        kDisableDirectDistanceInput = 0x10000,
    };
    enum DragStatus {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1, kKW2, kKW3, kKW4, kKW5, kKW6, kKW7, kKW8, kKW9,
    };
    enum CursorType {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox,
        kRotatedCrosshair,
        kCrosshairNoRotate,
        kInvisible,
        kEntitySelect,
        kParallelogram,
        kEntitySelectNoPersp,
        kPkfirstOrGrips,
        kCrosshairDashed,
    };

    AcEdJig();
    ~AcEdJig() override;

    // Runs the drag until the click, Escape, Enter or a keyword.
    DragStatus drag();
    virtual DragStatus sampler() = 0;
    virtual Adesk::Boolean update() = 0;
    virtual AcDbEntity* entity() const = 0;
    // Appends entity() to the working database's current space (model space) and
    // closes it; the null id when that fails (the entity then stays the caller's).
    AcDbObjectId append();

    // One sample. Without kAccept3dCoordinates the point is put on the plane z = 0.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
    // The distance from the base point (the origin without one) to the sample.
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const AcGePoint3d& basePoint);
    // The angle in the XY plane from the base point to the sample, radians in [0, 2pi).
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);

    // Printed once when drag() starts.
    const ACHAR* dispPrompt() const { return prompt_.c_str(); }
    void setDispPrompt(const ACHAR* format, ...);
    // Keywords separated by blanks; a Text answer naming one gives kKW1...
    const ACHAR* keywordList() const { return keywords_.c_str(); }
    void setKeywordList(const ACHAR* keywords);
    UserInputControls userInputControls() const { return controls_; }
    void setUserInputControls(UserInputControls controls) { controls_ = controls; }
    CursorType specialCursorType() const { return cursor_; }
    void setSpecialCursorType(CursorType t) { cursor_ = t; }

    // No dimensions in the stand-in.
    virtual AcDbDimDataPtrArray* dimData(const double dimScale);
    virtual Acad::ErrorStatus setDimValue(const AcDbDimData* dimData, const double dimValue);
    virtual Adesk::Boolean updateDimData() { return true; }

private:
    enum class Ended { No, Click, Escape, Enter, Keyword };
    DragStatus acquire(AcGePoint3d& point, const AcGePoint3d* base);

    std::wstring prompt_, keywords_;
    UserInputControls controls_ = static_cast<UserInputControls>(0);
    CursorType cursor_ = kNoSpecialCursor;
    bool acquired_ = false;  // the sampler asked for a sample
    Ended ended_ = Ended::No;
};
