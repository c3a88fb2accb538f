#pragma once
// Entities of the stand-in: lines, polylines, circles, texts, attribute
// definitions, attributes, multiline texts and block references.
//
// Decisions of the stand-in (the real host's behaviour is a choice here):
// - Text sizes follow the one rule of hostsdk/textmetrics.h.
// - getGeomExtents: lines and polylines span their vertices (bulges are not
//   bowed out); circles span centre +- radius in X and Y; texts, attributes
//   and attribute definitions the box of textmetrics.h; multiline texts the box
//   of actualWidth x actualHeight placed by the attachment; block references
//   the definition's entities (constant attribute definitions included, other
//   attribute definitions not: the reference's attributes stand for them) under
//   blockTransform(), plus the reference's own attributes that are shown (not
//   erased, not isInvisible(), visibility kVisible). Empty geometry gives
//   eInvalidExtents.
// - boundingBoxIntersectWith(other, ...): the points where the XY rectangle of
//   this entity's extents meets the other entity (its segments for lines and
//   polylines, otherwise the edges of its own extents rectangle), ordered along
//   the other entity from its start (for a box: from its min corner,
//   counter-clockwise), duplicates removed.
// - intersectWith: straight segments of lines and polylines only (bulges are
//   treated as straight); points ordered along this entity.
// - layer(), textString(), tag(), prompt(), contents(): malloc'ed copies; free
//   them with acutDelString() (or free()).
#include <hostsdk/database.h>

class AcDbObjectIterator;
class AcDbAttribute;
class AcDbAttributeDefinition;

class AcDbEntity : public AcDbObject {
    HOSTSDK_DECLARE_RX(AcDbEntity)
public:
    AcDbEntity() = default;

    AcDbObjectId blockId() const { return ownerId(); }

    // Layer by name: an unknown name gives eKeyNotFound and keeps the layer. An
    // entity not in a database resolves the name in the working database.
    Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true, bool allowHiddenLayer = false);
    ACHAR* layer() const;        // caller frees with acutDelString
    AcDbObjectId layerId() const;
    const std::wstring& layerName() const { return layer_; }  // stand-in convenience

    AcCmColor color() const { assertReadEnabled(); return color_; }
    Acad::ErrorStatus setColor(const AcCmColor& c, bool doSubents = true);
    Adesk::UInt16 colorIndex() const { assertReadEnabled(); return color_.colorIndex(); }
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 i, bool doSubents = true);
    AcDb::LineWeight lineWeight() const { assertReadEnabled(); return lineWeight_; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight w, bool doSubents = true);
    AcDb::Visibility visibility() const { assertReadEnabled(); return visibility_; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility v, bool doSubents = true);
    ACHAR* linetype() const;     // caller frees with acutDelString
    Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
    double linetypeScale() const { assertReadEnabled(); return linetypeScale_; }
    Acad::ErrorStatus setLinetypeScale(double s, bool doSubents = true);
    // Layer, colour, line weight, line type and visibility of another entity.
    void setPropertiesFrom(const AcDbEntity* other, bool doSubents = true);

    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const;
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& m);
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const;
    // New, non-database pieces; the caller deletes them.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& pieces) const;
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                    Adesk::GsMarker thisGsMarker = 0, Adesk::GsMarker otherGsMarker = 0) const;
    Acad::ErrorStatus boundingBoxIntersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                               Adesk::GsMarker thisGsMarker = 0, Adesk::GsMarker otherGsMarker = 0) const;
    void recordGraphicsModified(bool = true) {}
    Acad::ErrorStatus draw() { return Acad::eOk; }
    void list() const {}

    // Stand-in internals: the entity's outline as straight segments (pairs of
    // points), used by intersections; empty for entities without one.
    virtual std::vector<AcGePoint3d> outline() const { return {}; }

protected:
    AcDbEntity(const AcDbEntity&) = default;

private:
    friend class hostsdk::DbAccess;
    std::wstring layer_ = L"0";
    AcCmColor color_;
    AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLayer;
    AcDb::Visibility visibility_ = AcDb::kVisible;
    std::wstring linetype_ = L"ByLayer";
    double linetypeScale_ = 1.0;
};

class AcDbCurve : public AcDbEntity {
    HOSTSDK_DECLARE_RX(AcDbCurve)
public:
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const = 0;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const = 0;
    virtual bool isClosed() const { return false; }

protected:
    AcDbCurve() = default;
    AcDbCurve(const AcDbCurve&) = default;
};

class AcDbLine : public AcDbCurve {
    HOSTSDK_DECLARE_RX(AcDbLine)
public:
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
    AcGePoint3d startPoint() const { assertReadEnabled(); return start_; }
    AcGePoint3d endPoint() const { assertReadEnabled(); return end_; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
    AcGeVector3d normal() const { assertReadEnabled(); return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override { assertReadEnabled(); p = start_; return Acad::eOk; }
    Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override { assertReadEnabled(); p = end_; return Acad::eOk; }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    AcDbObject* clone() const override { return new AcDbLine(*this); }
    std::vector<AcGePoint3d> outline() const override { return {start_, end_}; }

private:
    AcGePoint3d start_, end_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A lightweight polyline in the XY plane at an elevation. Widths below zero in
// addVertexAt mean "the constant width" (0 unless set).
class AcDbPolyline : public AcDbCurve {
    HOSTSDK_DECLARE_RX(AcDbPolyline)
public:
    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int numVerts) { verts_.reserve(numVerts); }
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    unsigned int numVerts() const { assertReadEnabled(); return static_cast<unsigned int>(verts_.size()); }
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    Acad::ErrorStatus setConstantWidth(double w);
    Acad::ErrorStatus getConstantWidth(double& w) const;
    void setClosed(bool closed);
    bool isClosed() const override { assertReadEnabled(); return closed_; }
    bool closed() const { assertReadEnabled(); return closed_; }
    double elevation() const { assertReadEnabled(); return elevation_; }
    void setElevation(double e);
    AcGeVector3d normal() const { return AcGeVector3d::kZAxis; }
    Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;  // the last vertex (first when closed)
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;  // keeps the XY plane
    Acad::ErrorStatus explode(AcDbVoidPtrArray& pieces) const override;  // one line per segment
    AcDbObject* clone() const override { return new AcDbPolyline(*this); }
    std::vector<AcGePoint3d> outline() const override;

private:
    struct Vertex {
        AcGePoint2d pt;
        double bulge = 0, startWidth = 0, endWidth = 0;
    };
    bool validIndex(unsigned int i) const { return i < verts_.size(); }
    std::vector<Vertex> verts_;
    bool closed_ = false;
    double elevation_ = 0, constantWidth_ = 0;
};

class AcDbCircle : public AcDbCurve {
    HOSTSDK_DECLARE_RX(AcDbCircle)
public:
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
        : center_(center), normal_(normal), radius_(radius) {}
    AcGePoint3d center() const { assertReadEnabled(); return center_; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& c);
    double radius() const { assertReadEnabled(); return radius_; }
    Acad::ErrorStatus setRadius(double r);
    AcGeVector3d normal() const { assertReadEnabled(); return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override { assertReadEnabled(); p = center_ + AcGeVector3d(radius_, 0, 0); return Acad::eOk; }
    Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override { return getStartPoint(p); }
    bool isClosed() const override { return true; }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;  // radius scaled by m.scale()
    AcDbObject* clone() const override { return new AcDbCircle(*this); }

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double radius_ = 0;
};

// Single-line text. position() follows textmetrics.h: for centred (kTextCenter,
// kTextMid) and right-aligned text it is derived from alignmentPoint() after
// every change; for left, aligned and fitted text it is set directly and the
// alignment point is kept as given.
class AcDbText : public AcDbEntity {
    HOSTSDK_DECLARE_RX(AcDbText)
public:
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0, double rotation = 0);

    AcGePoint3d position() const { assertReadEnabled(); return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGePoint3d alignmentPoint() const { assertReadEnabled(); return alignment_; }
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
    bool isDefaultAlignment() const { assertReadEnabled(); return horz_ == AcDb::kTextLeft && vert_ == AcDb::kTextBase; }
    AcDb::TextHorzMode horizontalMode() const { assertReadEnabled(); return horz_; }
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode m);
    AcDb::TextVertMode verticalMode() const { assertReadEnabled(); return vert_; }
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode m);  // stored; does not move the text
    double height() const { assertReadEnabled(); return height_; }
    Acad::ErrorStatus setHeight(double h);
    double widthFactor() const { assertReadEnabled(); return widthFactor_; }
    Acad::ErrorStatus setWidthFactor(double f);
    double rotation() const { assertReadEnabled(); return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    double oblique() const { assertReadEnabled(); return oblique_; }
    Acad::ErrorStatus setOblique(double o);
    AcGeVector3d normal() const { return AcGeVector3d::kZAxis; }
    ACHAR* textString() const;  // caller frees with acutDelString
    const ACHAR* textStringConst() const { assertReadEnabled(); return text_.c_str(); }
    Acad::ErrorStatus setTextString(const ACHAR* s);
    AcDbObjectId textStyle() const { assertReadEnabled(); return style_; }
    Acad::ErrorStatus setTextStyle(AcDbObjectId id);
    // Recomputes position() from the alignment point (done after every change anyway).
    Acad::ErrorStatus adjustAlignment(const AcDbDatabase* db = nullptr);
    // Stand-in: the advance width of the text under textmetrics.h.
    double textWidth() const;

    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    AcDbObject* clone() const override { return new AcDbText(*this); }

protected:
    AcDbText(const AcDbText&) = default;
    void copyTextFrom(const AcDbText& other);  // geometry, modes, text and style
    void realign();

private:
    AcGePoint3d position_, alignment_;
    AcDb::TextHorzMode horz_ = AcDb::kTextLeft;
    AcDb::TextVertMode vert_ = AcDb::kTextBase;
    double height_ = 0.2, widthFactor_ = 1.0, rotation_ = 0, oblique_ = 0;
    std::wstring text_;
    AcDbObjectId style_;
};

// Attribute flags shared by definitions and attributes.
struct HostsdkAttributeFlags {
    bool invisible = false, constant = false, verifiable = false, preset = false, lockPosition = false;
};

class AcDbAttributeDefinition : public AcDbText {
    HOSTSDK_DECLARE_RX(AcDbAttributeDefinition)
public:
    AcDbAttributeDefinition() = default;
    AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                            const ACHAR* prompt, AcDbObjectId style = AcDbObjectId::kNull);
    ACHAR* tag() const;  // caller frees with acutDelString
    const ACHAR* tagConst() const { assertReadEnabled(); return tag_.c_str(); }
    Acad::ErrorStatus setTag(const ACHAR* t);  // blanks and the empty tag are accepted
    ACHAR* prompt() const;
    const ACHAR* promptConst() const { assertReadEnabled(); return prompt_.c_str(); }
    Acad::ErrorStatus setPrompt(const ACHAR* p);
    bool isInvisible() const { assertReadEnabled(); return flags_.invisible; }
    Acad::ErrorStatus setInvisible(bool v);
    bool isConstant() const { assertReadEnabled(); return flags_.constant; }
    Acad::ErrorStatus setConstant(bool v);
    bool isVerifiable() const { assertReadEnabled(); return flags_.verifiable; }
    Acad::ErrorStatus setVerifiable(bool v);
    bool isPreset() const { assertReadEnabled(); return flags_.preset; }
    Acad::ErrorStatus setPreset(bool v);
    bool lockPositionInBlock() const { assertReadEnabled(); return flags_.lockPosition; }
    Acad::ErrorStatus setLockPositionInBlock(bool v);
    bool isMTextAttributeDefinition() const { return false; }
    AcDbObject* clone() const override { return new AcDbAttributeDefinition(*this); }

private:
    friend class AcDbAttribute;
    std::wstring tag_, prompt_;
    HostsdkAttributeFlags flags_;
};

class AcDbAttribute : public AcDbText {
    HOSTSDK_DECLARE_RX(AcDbAttribute)
public:
    AcDbAttribute() = default;
    AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                  AcDbObjectId style = AcDbObjectId::kNull);
    ACHAR* tag() const;  // caller frees with acutDelString
    const ACHAR* tagConst() const { assertReadEnabled(); return tag_.c_str(); }
    Acad::ErrorStatus setTag(const ACHAR* t);
    bool isInvisible() const { assertReadEnabled(); return flags_.invisible; }
    Acad::ErrorStatus setInvisible(bool v);
    bool isConstant() const { assertReadEnabled(); return flags_.constant; }
    Acad::ErrorStatus setConstant(bool v);
    bool isVerifiable() const { assertReadEnabled(); return flags_.verifiable; }
    Acad::ErrorStatus setVerifiable(bool v);
    bool isPreset() const { assertReadEnabled(); return flags_.preset; }
    Acad::ErrorStatus setPreset(bool v);
    bool lockPositionInBlock() const { assertReadEnabled(); return flags_.lockPosition; }
    Acad::ErrorStatus setLockPositionInBlock(bool v);
    bool isMTextAttribute() const { return false; }
    // Copies tag, text, height, width factor, rotation, modes, style, flags,
    // layer, colour, line weight and visibility from the definition; position
    // and alignment point are the definition's transformed by `blockTransform`
    // (height scaled by its scale, rotation turned by its rotation).
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& blockTransform);
    AcDbObject* clone() const override { return new AcDbAttribute(*this); }

private:
    std::wstring tag_;
    HostsdkAttributeFlags flags_;
};

class AcDbMText : public AcDbEntity {
    HOSTSDK_DECLARE_RX(AcDbMText)
public:
    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
        kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
        kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9,
        kBaseLeft = 10, kBaseCenter = 11, kBaseRight = 12,
        kBaseAlign = 13, kBottomAlign = 14, kMiddleAlign = 15, kTopAlign = 16,
        kBaseFit = 17, kBottomFit = 18, kMiddleFit = 19, kTopFit = 20,
        kBaseMid = 21, kBottomMid = 22, kMiddleMid = 23, kTopMid = 24,
    };
    AcDbMText() = default;
    AcGePoint3d location() const { assertReadEnabled(); return location_; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& p);
    ACHAR* contents() const;  // the raw contents, format codes included; caller frees
    const ACHAR* contentsConst() const { assertReadEnabled(); return contents_.c_str(); }  // stand-in convenience
    int setContents(const ACHAR* s);
    double textHeight() const { assertReadEnabled(); return textHeight_; }
    Acad::ErrorStatus setTextHeight(double h);
    double width() const { assertReadEnabled(); return width_; }
    Acad::ErrorStatus setWidth(double w);
    AttachmentPoint attachment() const { assertReadEnabled(); return attachment_; }
    Acad::ErrorStatus setAttachment(AttachmentPoint a);
    double rotation() const { assertReadEnabled(); return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    AcGeVector3d normal() const { return AcGeVector3d::kZAxis; }
    AcDbObjectId textStyle() const { assertReadEnabled(); return style_; }
    Acad::ErrorStatus setTextStyle(AcDbObjectId id);
    double actualWidth() const;   // textmetrics.h
    double actualHeight() const;  // textmetrics.h
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    AcDbObject* clone() const override { return new AcDbMText(*this); }

private:
    AcGePoint3d location_;
    std::wstring contents_;
    double textHeight_ = 0.2, width_ = 0, rotation_ = 0;
    AttachmentPoint attachment_ = kTopLeft;
    AcDbObjectId style_;
};

// Iterates the attributes of a block reference in append order, skipping
// erased ones. entity() gives null for database-resident attributes: open them
// through objectId().
class AcDbObjectIterator {
public:
    void start(bool atEnd = false);
    bool done() const;
    void step(bool backwards = false, bool skipDeleted = true);
    AcDbObjectId objectId() const;
    AcDbEntity* entity();
    void setPosition(AcDbObjectId id);

private:
    friend class AcDbBlockReference;
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : ids_(std::move(ids)) {}
    void skipErased(bool backwards);
    std::vector<AcDbObjectId> ids_;
    int index_ = 0;
};

class AcDbBlockReference : public AcDbEntity {
    HOSTSDK_DECLARE_RX(AcDbBlockReference)
public:
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
        : position_(position), block_(blockTableRecord) {}
    ~AcDbBlockReference() override;

    AcDbObjectId blockTableRecord() const { assertReadEnabled(); return block_; }
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    AcGePoint3d position() const { assertReadEnabled(); return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGeScale3d scaleFactors() const { assertReadEnabled(); return scale_; }
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& s);
    double rotation() const { assertReadEnabled(); return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    AcGeVector3d normal() const { return AcGeVector3d::kZAxis; }
    Acad::ErrorStatus setNormal(const AcGeVector3d&) { return Acad::eOk; }
    // translation(position) x rotation(rotation about Z) x scaling(scale) x
    // translation(-definition origin).
    AcGeMatrix3d blockTransform() const;
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& m);  // from a translation x rotation x scale matrix

    // The caller deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;
    // The reference must be database-resident (else eNoDatabase) and open for
    // write. The attribute becomes resident, owned by the reference, open for
    // write; the caller closes it.
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attr);
    Acad::ErrorStatus appendAttribute(AcDbAttribute* attr);

    Acad::ErrorStatus explode(AcDbVoidPtrArray& pieces) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& ext) const override;
    // Moves the reference and its attributes.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    AcDbObject* clone() const override;  // without attributes

    // Stand-in internals: attribute ids in append order (erased ones included).
    const std::vector<AcDbObjectId>& attributeIds() const { return attributes_; }

private:
    friend class hostsdk::DbAccess;
    AcGePoint3d position_;
    AcDbObjectId block_;
    AcGeScale3d scale_;
    double rotation_ = 0;
    std::vector<AcDbObjectId> attributes_;
};

using AcDbEntityPointer = AcDbObjectPointer<AcDbEntity>;
using AcDbBlockReferencePointer = AcDbObjectPointer<AcDbBlockReference>;
using AcDbBlockTableRecordPointer = AcDbObjectPointer<AcDbBlockTableRecord>;
using AcDbLayerTableRecordPointer = AcDbObjectPointer<AcDbLayerTableRecord>;
using AcDbAttributePointer = AcDbObjectPointer<AcDbAttribute>;
using AcDbAttributeDefinitionPointer = AcDbObjectPointer<AcDbAttributeDefinition>;
using AcDbTextPointer = AcDbObjectPointer<AcDbText>;
using AcDbMTextPointer = AcDbObjectPointer<AcDbMText>;
using AcDbLinePointer = AcDbObjectPointer<AcDbLine>;
using AcDbCirclePointer = AcDbObjectPointer<AcDbCircle>;
using AcDbPolylinePointer = AcDbObjectPointer<AcDbPolyline>;
