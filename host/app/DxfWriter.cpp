// Writes a drawing as DXF R2000: the file structure by hand (so that every
// object keeps its own handle and owner), the group pairs through dxflib's
// ASCII writer.
#include "DxfFile.h"
#include "DxfText.h"

#include <hostsdk/dbinternal.h>
#include <hostsdk/entities.h>

#include <dxflib/dl_writer_ascii.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <cstring>

namespace dolvihost::dxf {
namespace {

using hostsdk::dbinternal::peek;
using Handle = Adesk::UInt64;

// Handles go into the file as uppercase hex without leading zeros, e.g. 255 as "FF" and 0 as "0".
std::string hex(Handle h)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    return buf;
}

// Degrees per radian, for the angles that TEXT, ATTDEF, ATTRIB and INSERT are written with in
// degrees.
constexpr double kRadToDeg = 57.29577951308232;

// A drawing that cannot be written as it is; the old file stays.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Short calls per value kind. w passes wide text through dxftext::encode, r rejects or reformats
// unsafe reals, h remembers the current object's handle for error messages, and record and table
// write the fixed heads of symbol table entries.
class Out : public DL_WriterA {
public:
    explicit Out(const std::string& file) : DL_WriterA(file.c_str(), DL_VERSION_2000) {}
    void s(int gc, const std::string& v) const { dxfString(gc, v); }
    void w(int gc, const std::wstring& v) const { dxfString(gc, dxftext::encode(v)); }
    // Negative zero compares equal to 0.0 and is written as a plain 0.
    void r(int gc, double v) const
    {
        // "nan" or "inf" in the file would make it one that no reader, this
        // host's included, loads again.
        if (!std::isfinite(v))
            throw WriteError("the object with handle " + hex(object_) + " holds a number that is not finite (group " +
                             std::to_string(gc) + ")");
        // dxflib prints a real in fixed notation into a buffer of 256 bytes,
        // which a value of some 1e238 overruns; large values go in exponent
        // form instead (in fixed form their last digits carry nothing anyway).
        if (std::fabs(v) >= 1e15)
            dxfString(gc, QByteArray::number(v, 'g', 17).toStdString());
        else
            dxfReal(gc, v == 0.0 ? 0.0 : v);
    }
    void i(int gc, int v) const { dxfInt(gc, v); }
    void h(int gc, Handle v) const
    {
        if (gc == 5 || gc == 105) object_ = v;  // the object being written, for messages
        dxfString(gc, hex(v));
    }
    // A point takes three groups with codes gc, gc+10 and gc+20, e.g. 10/20/30 for a start point
    // and 11/21/31 for an end point.
    void pt(int gc, const AcGePoint3d& p) const { r(gc, p.x); r(gc + 10, p.y); r(gc + 20, p.z); }
    void record(const char* type, Handle h, Handle owner, const char* subclass) const
    {
        s(0, type);
        // DIMSTYLE records carry their own handle under group 105 instead of 5; h still records it
        // as the current object.
        this->h(type == std::string("DIMSTYLE") ? 105 : 5, h);
        this->h(330, owner);
        s(100, "AcDbSymbolTableRecord");
        s(100, subclass);
    }
    void table(const char* name, Handle h, int count) const
    {
        s(0, "TABLE");
        s(2, name);
        this->h(5, h);
        // Tables are owned by no object, written as handle 0.
        this->h(330, 0);
        s(100, "AcDbSymbolTable");
        i(70, count);
    }

private:
    mutable Handle object_ = 0;
};

std::wstring recordName(AcDbObjectId id)
{
    auto* rec = AcDbSymbolTableRecord::cast(peek(id));
    return rec ? rec->nameRef() : std::wstring();
}

// Everything R2000 cannot hold for one object, as items of the host's own XData.
struct HostExtras {
    // Set from a colour given by RGB, which the colour index in group 62 cannot hold.
    bool trueColor = false;
    Adesk::UInt8 r = 0, g = 0, b = 0;
    // Set only for attribute definitions and attributes, in entity().
    bool lockPosition = false;
    // With neither item set, hostXData writes nothing, not even the application name.
    bool any() const { return trueColor || lockPosition; }
};

// Only a colour given by RGB yields extras; any other colour is carried by group 62 alone.
HostExtras extrasOf(const AcCmColor& c)
{
    HostExtras x;
    if (c.isByColor()) {
        x.trueColor = true;
        x.r = c.red();
        x.g = c.green();
        x.b = c.blue();
    }
    return x;
}

// Writes one database in a single call to write(). collect() runs first, since it fixes the live
// records and hands out, through extra(), handles from the database's seed upward for the objects
// the database does not hold: table heads, block begin and end markers, fixed records and
// dictionaries.
class Writer {
public:
    Writer(const AcDbDatabase* db, Out& out) : db_(db), out_(out) {}

    void write()
    {
        collect();
        header();
        // The CLASSES section stays empty.
        out_.s(0, "SECTION");
        out_.s(2, "CLASSES");
        out_.s(0, "ENDSEC");
        tables();
        blocks();
        entitiesSection();
        objects();
        out_.dxfEOF();
    }

private:
    // Each call takes the next unused handle. header() writes seed_ before the SEQENDs take
    // theirs, so those later calls must be counted in advance.
    Handle extra() { return seed_++; }

    void collect()
    {
        seed_ = hostsdk::dbinternal::handleSeed(db_);
        // Erased records are dropped here once, so the table counts written later come from the
        // same lists the records are written from.
        auto ids = [](AcDbObjectId tableId) {
            std::vector<AcDbObjectId> live;
            if (auto* t = AcDbSymbolTable::cast(peek(tableId)))
                for (AcDbObjectId id : t->recordIds())
                    if (!hostsdk::dbinternal::isErased(id)) live.push_back(id);
            return live;
        };
        layers_ = ids(db_->layerTableId());
        styles_ = ids(db_->textStyleTableId());
        apps_ = ids(db_->regAppTableId());
        blocks_ = ids(db_->blockTableId());
        // Two handles per block: one for its BLOCK and one for its ENDBLK entity.
        for (AcDbObjectId id : blocks_) {
            blockBegin_[id] = extra();
            blockEnd_[id] = extra();
        }
        hVportTable_ = extra();
        hVport_ = extra();
        hLtypeTable_ = extra();
        // One handle each for ByBlock, ByLayer and Continuous, in that order.
        for (Handle& h : hLtypes_) h = extra();
        hViewTable_ = extra();
        hUcsTable_ = extra();
        hDimTable_ = extra();
        hDim_ = extra();
        hBlockRecordTable_ = extra();
        hRootDict_ = extra();
        hGroupDict_ = extra();
        // The host's application name is compared without regard to case. Only when the drawing
        // lacks it does the writer add an APPID record with a handle of its own.
        hostAppRegistered_ = false;
        for (AcDbObjectId id : apps_)
            if (QString::fromStdWString(recordName(id)).compare(kHostApp, Qt::CaseInsensitive) == 0)
                hostAppRegistered_ = true;
        if (!hostAppRegistered_) hHostApp_ = extra();
        // SEQEND handles are taken as the references are written; the seed in
        // the header must lie past them, so count them now.
        seqEnds_ = 0;
        // Counts one SEQEND per live INSERT with at least one live attribute, the same test
        // entity() applies before taking a SEQEND handle.
        for (AcDbObjectId b : blocks_)
            if (auto* btr = AcDbBlockTableRecord::cast(peek(b)))
                for (AcDbObjectId e : btr->entityIds())
                    if (auto* ref = AcDbBlockReference::cast(peek(e)); ref && !hostsdk::dbinternal::isErased(e) && hasAttributes(ref))
                        ++seqEnds_;
    }

    // True if any attribute is not erased. An INSERT whose attributes are all erased is written
    // without the 66 flag and without a SEQEND.
    static bool hasAttributes(const AcDbBlockReference* ref)
    {
        for (AcDbObjectId a : ref->attributeIds())
            if (!hostsdk::dbinternal::isErased(a)) return true;
        return false;
    }

    // The header carries only these variables. The code page is declared as 1252, while w() writes
    // every character above 0x7E as an escape.
    void header()
    {
        out_.s(999, "dolvi-host DXF R2000");
        out_.s(0, "SECTION");
        out_.s(2, "HEADER");
        out_.s(9, "$ACADVER");
        out_.s(1, "AC1015");
        out_.s(9, "$DWGCODEPAGE");
        out_.s(3, "ANSI_1252");
        out_.s(9, "$TILEMODE");
        out_.i(70, db_->tilemode() ? 1 : 0);
        out_.s(9, "$HANDSEED");
        // seed_ already lies past every handle collect() took. Adding the SEQEND count keeps it
        // past the ones entity() takes later, e.g. a seed of 0x200 with three attributed INSERTs
        // is written as 203.
        out_.h(5, seed_ + static_cast<Handle>(seqEnds_));
        out_.s(9, "$CLAYER");
        out_.w(8, recordName(db_->clayer()));
        out_.s(9, "$TEXTSTYLE");
        out_.w(7, recordName(db_->textstyle()));
        out_.s(0, "ENDSEC");
    }

    void hostXData(const HostExtras& x) const
    {
        if (!x.any()) return;
        out_.s(1001, kHostApp);
        if (x.trueColor) {
            out_.s(1000, "TRUECOLOR");
            // RGB is packed into one integer, red highest: 255, 128, 0 becomes 0xFF8000, 16744448.
            out_.i(1071, (x.r << 16) | (x.g << 8) | x.b);
        }
        if (x.lockPosition) {
            out_.s(1000, "LOCKPOSITION");
            out_.i(1070, 1);
        }
    }

    // The object's XData chains, then the host's own items.
    void xdata(AcDbObjectId id, const HostExtras& extras) const
    {
        // The chain is released through acutRelRb when the pointer goes out of scope, also when
        // r() throws for a non-finite value.
        const std::unique_ptr<resbuf, int (*)(resbuf*)> chain(hostsdk::dbinternal::rawXData(id), acutRelRb);
        for (const resbuf* rb = chain.get(); rb; rb = rb->rbnext) {
            const int code = rb->restype;
            switch (hostsdk::resbufKind(code)) {
            case hostsdk::RbKind::String:
            case hostsdk::RbKind::Handle:
                // String and handle items go through encode like other text; a null string is
                // written as empty.
                out_.w(code, rb->resval.rstring ? rb->resval.rstring : L"");
                break;
            case hostsdk::RbKind::Point:
                out_.r(code, rb->resval.rpoint[0]);
                out_.r(code + 10, rb->resval.rpoint[1]);
                out_.r(code + 20, rb->resval.rpoint[2]);
                break;
            case hostsdk::RbKind::Real: out_.r(code, rb->resval.rreal); break;
            case hostsdk::RbKind::Short: out_.i(code, rb->resval.rint); break;
            case hostsdk::RbKind::Long: out_.i(code, rb->resval.rlong); break;
            case hostsdk::RbKind::Binary: {
                std::string hexBytes;
                char buf[4];
                // Binary chunks become two uppercase hex digits per byte, e.g. bytes 0x0A 0xFF as
                // "0AFF".
                for (int k = 0; k < rb->resval.rbinary.clen; ++k) {
                    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(rb->resval.rbinary.buf[k]));
                    hexBytes += buf;
                }
                out_.s(code, hexBytes);
                break;
            }
            // Items of any other kind are dropped from the output.
            default: break;
            }
        }
        // The host's own items follow the object's chains, so they come after those of any other
        // application.
        hostXData(extras);
    }

    void tables()
    {
        out_.s(0, "SECTION");
        out_.s(2, "TABLES");

        // A single *Active viewport with fixed view values.
        out_.table("VPORT", hVportTable_, 1);
        out_.record("VPORT", hVport_, hVportTable_, "AcDbViewportTableRecord");
        out_.s(2, "*Active");
        out_.i(70, 0);
        out_.r(10, 0); out_.r(20, 0); out_.r(11, 1); out_.r(21, 1);
        out_.r(12, 0); out_.r(22, 0); out_.r(40, 100); out_.r(41, 1.5);
        out_.s(0, "ENDTAB");

        // Three fixed linetypes. Every layer is written with Continuous, and entities name theirs
        // in group 6.
        out_.table("LTYPE", hLtypeTable_, 3);
        const char* ltypes[3] = {"ByBlock", "ByLayer", "Continuous"};
        for (int k = 0; k < 3; ++k) {
            out_.record("LTYPE", hLtypes_[k], hLtypeTable_, "AcDbLinetypeTableRecord");
            out_.s(2, ltypes[k]);
            out_.i(70, 0);
            out_.s(3, k == 2 ? "Solid line" : "");
            out_.i(72, 65);
            out_.i(73, 0);
            out_.r(40, 0);
        }
        out_.s(0, "ENDTAB");

        // Layers keep their own handles, and their table keeps its handle from the database.
        out_.table("LAYER", db_->layerTableId().handle(), static_cast<int>(layers_.size()));
        for (AcDbObjectId id : layers_) {
            auto* l = AcDbLayerTableRecord::cast(peek(id));
            if (!l) continue;
            out_.record("LAYER", id.handle(), db_->layerTableId().handle(), "AcDbLayerTableRecord");
            out_.w(2, l->nameRef());
            // Flag 1 marks a frozen layer, 4 a locked one.
            out_.i(70, (l->isFrozen() ? 1 : 0) | (l->isLocked() ? 4 : 0));
            // An RGB colour has no index here and falls back to 7, with the exact colour going
            // into the XData below. An index outside 1..255 also becomes 7.
            int color = l->color().isByColor() ? 7 : l->color().colorIndex();
            if (color <= 0 || color > 255) color = 7;
            // A negative colour marks a layer that is off, e.g. index 3 on a hidden layer is
            // written as -3.
            out_.i(62, l->isOff() ? -color : color);
            out_.s(6, "Continuous");
            out_.i(290, l->isPlottable() ? 1 : 0);
            out_.i(370, l->lineWeight());
            xdata(id, extrasOf(l->color()));
        }
        out_.s(0, "ENDTAB");

        // Style fields with no counterpart read from the database are written as fixed values.
        out_.table("STYLE", db_->textStyleTableId().handle(), static_cast<int>(styles_.size()));
        for (AcDbObjectId id : styles_) {
            auto* st = AcDbTextStyleTableRecord::cast(peek(id));
            if (!st) continue;
            out_.record("STYLE", id.handle(), db_->textStyleTableId().handle(), "AcDbTextStyleTableRecord");
            out_.w(2, st->nameRef());
            out_.i(70, 0);
            out_.r(40, st->textSize());
            out_.r(41, st->xScale());
            out_.r(50, 0);
            out_.i(71, 0);
            out_.r(42, 2.5);
            // A style without a font file name gets an empty group 3.
            const ACHAR* file = nullptr;
            st->fileName(file);
            out_.w(3, file ? file : L"");
            out_.s(4, "");
            // Text styles, application records and block records carry only their XData chains,
            // with no host extras.
            xdata(id, {});
        }
        out_.s(0, "ENDTAB");

        out_.table("VIEW", hViewTable_, 0);
        out_.s(0, "ENDTAB");
        out_.table("UCS", hUcsTable_, 0);
        out_.s(0, "ENDTAB");

        const Handle appTable = db_->regAppTableId().handle();
        // The count includes one more record when the host's own application name has to be added.
        out_.table("APPID", appTable, static_cast<int>(apps_.size()) + (hostAppRegistered_ ? 0 : 1));
        for (AcDbObjectId id : apps_) {
            out_.record("APPID", id.handle(), appTable, "AcDbRegAppTableRecord");
            out_.w(2, recordName(id));
            out_.i(70, 0);
            xdata(id, {});
        }
        if (!hostAppRegistered_) {
            out_.record("APPID", hHostApp_, appTable, "AcDbRegAppTableRecord");
            out_.s(2, kHostApp);
            out_.i(70, 0);
        }
        out_.s(0, "ENDTAB");

        // Only a Standard dimension style is written, with handles from extra().
        out_.table("DIMSTYLE", hDimTable_, 1);
        out_.s(100, "AcDbDimStyleTable");
        out_.record("DIMSTYLE", hDim_, hDimTable_, "AcDbDimStyleTableRecord");
        out_.s(2, "Standard");
        out_.i(70, 0);
        out_.s(0, "ENDTAB");

        // Block records keep the database's handles, and the BLOCK and ENDBLK entities point at
        // them as owner.
        out_.table("BLOCK_RECORD", hBlockRecordTable_, static_cast<int>(blocks_.size()));
        for (AcDbObjectId id : blocks_) {
            out_.record("BLOCK_RECORD", id.handle(), hBlockRecordTable_, "AcDbBlockTableRecord");
            out_.w(2, recordName(id));
            xdata(id, {});
        }
        out_.s(0, "ENDTAB");
        out_.s(0, "ENDSEC");
    }

    // Layout names are compared without regard to case.
    static bool isPaperSpace(const std::wstring& name)
    {
        return QString::fromStdWString(name).compare(QStringLiteral("*Paper_Space"), Qt::CaseInsensitive) == 0;
    }
    static bool isModelSpace(const std::wstring& name)
    {
        return QString::fromStdWString(name).compare(QStringLiteral("*Model_Space"), Qt::CaseInsensitive) == 0;
    }

    void blocks()
    {
        out_.s(0, "SECTION");
        out_.s(2, "BLOCKS");
        for (AcDbObjectId id : blocks_) {
            auto* btr = AcDbBlockTableRecord::cast(peek(id));
            if (!btr) continue;
            const std::wstring name = btr->nameRef();
            const bool paper = isPaperSpace(name);
            out_.s(0, "BLOCK");
            out_.h(5, blockBegin_[id]);
            out_.h(330, id.handle());
            out_.s(100, "AcDbEntity");
            // Group 67 marks the paper-space block's BLOCK and ENDBLK, as it does its entities.
            if (paper) out_.i(67, 1);
            out_.s(8, "0");
            out_.s(100, "AcDbBlockBegin");
            out_.w(2, name);
            int flags = 0;
            // Flag 1 marks an anonymous block, 2 a block that holds attribute definitions.
            if (btr->isAnonymous()) flags |= 1;
            if (btr->hasAttributeDefinitions()) flags |= 2;
            out_.i(70, flags);
            out_.pt(10, btr->origin());
            out_.w(3, name);
            out_.s(1, "");
            // The layouts' entities go to the ENTITIES section.
            if (!btr->isLayout())
                entitiesOf(btr, false);
            out_.s(0, "ENDBLK");
            out_.h(5, blockEnd_[id]);
            out_.h(330, id.handle());
            out_.s(100, "AcDbEntity");
            if (paper) out_.i(67, 1);
            out_.s(8, "0");
            out_.s(100, "AcDbBlockEnd");
        }
        out_.s(0, "ENDSEC");
    }

    // Model space entities come first, then paper space ones with their 67 flag.
    void entitiesSection()
    {
        out_.s(0, "SECTION");
        out_.s(2, "ENTITIES");
        for (AcDbObjectId id : blocks_)
            if (auto* btr = AcDbBlockTableRecord::cast(peek(id)); btr && isModelSpace(btr->nameRef()))
                entitiesOf(btr, false);
        for (AcDbObjectId id : blocks_)
            if (auto* btr = AcDbBlockTableRecord::cast(peek(id)); btr && isPaperSpace(btr->nameRef()))
                entitiesOf(btr, true);
        out_.s(0, "ENDSEC");
    }

    // A root dictionary owned by nothing, holding just an ACAD_GROUP entry that points at an empty
    // group dictionary. Both handles come from collect().
    void objects()
    {
        out_.s(0, "SECTION");
        out_.s(2, "OBJECTS");
        out_.s(0, "DICTIONARY");
        out_.h(5, hRootDict_);
        out_.h(330, 0);
        out_.s(100, "AcDbDictionary");
        out_.i(281, 1);
        out_.s(3, "ACAD_GROUP");
        out_.h(350, hGroupDict_);
        out_.s(0, "DICTIONARY");
        out_.h(5, hGroupDict_);
        out_.h(330, hRootDict_);
        out_.s(100, "AcDbDictionary");
        out_.i(281, 1);
        out_.s(0, "ENDSEC");
    }

    // Erased entities and objects that are not entities are skipped. The owner written is the
    // block record's handle.
    void entitiesOf(const AcDbBlockTableRecord* btr, bool paper)
    {
        for (AcDbObjectId id : btr->entityIds()) {
            if (hostsdk::dbinternal::isErased(id)) continue;
            if (auto* e = AcDbEntity::cast(peek(id)))
                entity(id, e, btr->objectId().handle(), paper);
        }
    }

    // Groups common to every entity. Each optional group is written only when it differs from
    // ByLayer, a scale of 1.0 or visible, e.g. no 62 for a colour by layer.
    void entityHead(const char* type, AcDbObjectId id, const AcDbEntity* e, Handle owner, bool paper) const
    {
        out_.s(0, type);
        out_.h(5, id.handle());
        out_.h(330, owner);
        out_.s(100, "AcDbEntity");
        if (paper) out_.i(67, 1);
        out_.w(8, e->layerName());
        // The name is released with acutDelString after the comparison in every case.
        ACHAR* lt = e->linetype();
        if (lt && QString::fromWCharArray(lt).compare(QStringLiteral("ByLayer"), Qt::CaseInsensitive) != 0)
            out_.w(6, lt);
        acutDelString(lt);
        const AcCmColor c = e->color();
        // An RGB colour is written as index 7 here; its exact value goes into the host XData.
        if (!c.isByLayer()) out_.i(62, c.isByColor() ? 7 : c.colorIndex());
        if (e->lineWeight() != AcDb::kLnWtByLayer) out_.i(370, e->lineWeight());
        if (e->linetypeScale() != 1.0) out_.r(48, e->linetypeScale());
        if (e->visibility() == AcDb::kInvisible) out_.i(60, 1);
    }

    // The groups of AcDbText shared by TEXT, ATTDEF and ATTRIB, up to the
    // second subclass marker.
    void textBody(const AcDbText* t) const
    {
        out_.s(100, "AcDbText");
        out_.pt(10, t->position());
        out_.r(40, t->height());
        out_.w(1, t->textStringConst());
        // Angles held in radians are written in degrees.
        if (t->rotation() != 0) out_.r(50, t->rotation() * kRadToDeg);
        if (t->widthFactor() != 1.0) out_.r(41, t->widthFactor());
        if (t->oblique() != 0) out_.r(51, t->oblique() * kRadToDeg);
        // A text without a style is left so: readers take "Standard" for it.
        if (!t->textStyle().isNull()) out_.w(7, recordName(t->textStyle()));
        if (t->horizontalMode() != AcDb::kTextLeft) out_.i(72, t->horizontalMode());
        if (!t->isDefaultAlignment()) out_.pt(11, t->alignmentPoint());
    }

    // Writes one entity by kind. XData goes last, after the kind's own groups, except for INSERT,
    // which writes it before its attributes and returns.
    void entity(AcDbObjectId id, const AcDbEntity* e, Handle owner, bool paper)
    {
        // Starts from the entity's colour; ATTDEF adds its lock-position flag below.
        HostExtras extras = extrasOf(e->color());
        if (auto* line = AcDbLine::cast(e)) {
            entityHead("LINE", id, e, owner, paper);
            out_.s(100, "AcDbLine");
            out_.pt(10, line->startPoint());
            out_.pt(11, line->endPoint());
        } else if (auto* pl = AcDbPolyline::cast(e)) {
            entityHead("LWPOLYLINE", id, e, owner, paper);
            out_.s(100, "AcDbPolyline");
            out_.i(90, static_cast<int>(pl->numVerts()));
            out_.i(70, pl->isClosed() ? 1 : 0);
            double cw = 0;
            // A constant width is written only when getConstantWidth reports one.
            if (pl->getConstantWidth(cw) == Acad::eOk) out_.r(43, cw);
            if (pl->elevation() != 0) out_.r(38, pl->elevation());
            // Each vertex carries x, y, start width, end width and bulge, in that order.
            for (unsigned k = 0; k < pl->numVerts(); ++k) {
                AcGePoint2d p;
                double bulge = 0, sw = 0, ew = 0;
                pl->getPointAt(k, p);
                pl->getBulgeAt(k, bulge);
                pl->getWidthsAt(k, sw, ew);
                out_.r(10, p.x);
                out_.r(20, p.y);
                out_.r(40, sw);
                out_.r(41, ew);
                out_.r(42, bulge);
            }
        } else if (auto* c = AcDbCircle::cast(e)) {
            entityHead("CIRCLE", id, e, owner, paper);
            out_.s(100, "AcDbCircle");
            out_.pt(10, c->center());
            out_.r(40, c->radius());
        } else if (auto* def = AcDbAttributeDefinition::cast(e)) {
            // Attribute definitions are tested before plain text, so one that the TEXT test would
            // also match is still written as ATTDEF.
            entityHead("ATTDEF", id, e, owner, paper);
            textBody(def);
            out_.s(100, "AcDbAttributeDefinition");
            out_.w(3, def->promptConst());
            out_.w(2, def->tagConst());
            // Flags: 1 invisible, 2 constant, 4 verifiable, 8 preset.
            out_.i(70, (def->isInvisible() ? 1 : 0) | (def->isConstant() ? 2 : 0) | (def->isVerifiable() ? 4 : 0) |
                           (def->isPreset() ? 8 : 0));
            if (def->verticalMode() != AcDb::kTextBase) out_.i(74, def->verticalMode());
            extras.lockPosition = def->lockPositionInBlock();
        } else if (auto* t = AcDbText::cast(e); t && !AcDbAttribute::cast(e)) {
            // Attributes are excluded from this branch; they are written under their INSERT.
            entityHead("TEXT", id, e, owner, paper);
            textBody(t);
            out_.s(100, "AcDbText");
            if (t->verticalMode() != AcDb::kTextBase) out_.i(73, t->verticalMode());
        } else if (auto* m = AcDbMText::cast(e)) {
            entityHead("MTEXT", id, e, owner, paper);
            out_.s(100, "AcDbMText");
            out_.pt(10, m->location());
            out_.r(40, m->textHeight());
            out_.r(41, m->width());
            out_.i(71, m->attachment());
            out_.i(72, 1);
            // Contents in chunks of at most 250 bytes, never splitting a \U+XXXX.
            const std::string all = dxftext::encode(m->contentsConst());
            // Split example: with an escape starting at byte 247, 247 + 7 exceeds 250, so the
            // chunk is cut at 247 and the escape opens the next one. Leading chunks go in group 3,
            // the remainder in group 1.
            size_t pos = 0;
            while (all.size() - pos > 250) {
                size_t len = 250;
                const size_t esc = all.rfind("\\U+", pos + len);
                if (esc != std::string::npos && esc >= pos && esc + 7 > pos + len) len = esc - pos;
                if (len > 0 && all[pos + len - 1] == '^') --len;  // keep a caret pair together
                out_.s(3, all.substr(pos, len));
                pos += len;
            }
            out_.s(1, all.substr(pos));
            if (!m->textStyle().isNull()) out_.w(7, recordName(m->textStyle()));
            if (m->rotation() != 0) out_.r(50, m->rotation());  // radians for MTEXT
        } else if (auto* ref = AcDbBlockReference::cast(e)) {
            // Group 66 tells readers that ATTRIB entities and a SEQEND follow.
            const bool attribs = hasAttributes(ref);
            entityHead("INSERT", id, e, owner, paper);
            out_.s(100, "AcDbBlockReference");
            if (attribs) out_.i(66, 1);
            out_.w(2, recordName(ref->blockTableRecord()));
            out_.pt(10, ref->position());
            const AcGeScale3d sc = ref->scaleFactors();
            if (sc.sx != 1) out_.r(41, sc.sx);
            if (sc.sy != 1) out_.r(42, sc.sy);
            if (sc.sz != 1) out_.r(43, sc.sz);
            if (ref->rotation() != 0) out_.r(50, ref->rotation() * kRadToDeg);
            // The INSERT's XData is written before its ATTRIBs, since those start new entities.
            xdata(id, extras);
            if (attribs) {
                for (AcDbObjectId aid : ref->attributeIds()) {
                    if (hostsdk::dbinternal::isErased(aid)) continue;
                    auto* a = AcDbAttribute::cast(peek(aid));
                    if (!a) continue;
                    // Each ATTRIB is owned by its INSERT, not by the block record.
                    entityHead("ATTRIB", aid, a, id.handle(), paper);
                    textBody(a);
                    out_.s(100, "AcDbAttribute");
                    out_.w(2, a->tagConst());
                    out_.i(70, (a->isInvisible() ? 1 : 0) | (a->isConstant() ? 2 : 0) |
                                   (a->isVerifiable() ? 4 : 0) | (a->isPreset() ? 8 : 0));
                    if (a->verticalMode() != AcDb::kTextBase) out_.i(74, a->verticalMode());
                    // Attributes carry their own colour and lock-position extras.
                    HostExtras ax = extrasOf(a->color());
                    ax.lockPosition = a->lockPositionInBlock();
                    xdata(aid, ax);
                }
                out_.s(0, "SEQEND");
                // This handle is one of those counted by collect(), so it lies below the seed
                // written in the header.
                out_.h(5, extra());
                out_.h(330, id.handle());
                out_.s(100, "AcDbEntity");
                if (paper) out_.i(67, 1);
                out_.w(8, e->layerName());
            }
            // Returns so that the XData is not written a second time below.
            return;
        } else {
            // A kind this file format writer does not know is left out, and said so.
            std::fprintf(stderr, "dolvi-host: %ls %s not written to DXF\n", e->isA()->name(), hex(id.handle()).c_str());
            // Nothing of an unknown entity, not even its head, reaches the file.
            return;
        }
        xdata(id, extras);
    }

    const AcDbDatabase* db_;
    Out& out_;
    // Next free handle, starting at the database's seed.
    Handle seed_ = 0;
    // Number of SEQENDs entity() will write, added to the seed in the header.
    int seqEnds_ = 0;
    std::vector<AcDbObjectId> layers_, styles_, apps_, blocks_;
    // Handles for the BLOCK and ENDBLK entities of each block record.
    std::map<AcDbObjectId, Handle> blockBegin_, blockEnd_;
    Handle hVportTable_ = 0, hVport_ = 0, hLtypeTable_ = 0, hLtypes_[3] = {0, 0, 0}, hViewTable_ = 0,
           hUcsTable_ = 0, hDimTable_ = 0, hDim_ = 0, hBlockRecordTable_ = 0, hRootDict_ = 0, hGroupDict_ = 0,
           hHostApp_ = 0;
    bool hostAppRegistered_ = false;
};

bool endsWithEof(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened, is shorter than five bytes or cannot be seeked counts as not
    // ending in EOF.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 5 || !f.seek(f.size() - 5)) return false;
    return f.read(5) == "\nEOF\n";
}

}  // namespace

// Turns the errno of a failed open into a message that names the folder when the cause lies there.
// An ENOENT whose folder exists gets the plain message.
QString writeFailure(const QString& path, int error)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENOENT:
        if (!QFileInfo(folder).exists())
            return QStringLiteral("cannot write %1: the folder %2 does not exist (%3)").arg(path, folder, reason);
        break;
    case ENOTDIR: return QStringLiteral("cannot write %1: %2 is not a folder (%3)").arg(path, folder, reason);
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("cannot write %1: the folder %2 cannot be written (%3)").arg(path, folder, reason);
    default: break;
    }
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

// Returns an empty string on success and a message otherwise. The drawing goes first to a hidden
// temporary file beside the target, which replaces the target only once it is known to end in EOF.
QString save(const AcDbDatabase* db, const QString& path)
{
    if (!db) return QStringLiteral("no drawing to save");
    if (path.isEmpty()) return QStringLiteral("the drawing has no file name");
    const QFileInfo target(path);
    // E.g. /d/plan.dxf is written as /d/.plan.dxf.saving, in the same folder so that rename stays
    // within one file system.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".saving");
    {
        // errno is cleared so a value left over from earlier calls is not reported; with none set,
        // EIO is reported.
        errno = 0;
        Out out(QFile::encodeName(temp).toStdString());
        if (out.openFailed())
            return writeFailure(path, errno != 0 ? errno : EIO);
        try {
            // The host writes objects nobody opened: no open-state checks.
            hostsdk::dbinternal::InternalAccess unchecked;
            // InternalAccess lives only inside the try block, around this one call.
            Writer(db, out).write();
        } catch (const std::exception& e) {
            // On any exception the partial file is closed and removed, and the old file is
            // untouched.
            out.close();
            QFile::remove(temp);
            return QStringLiteral("cannot save %1: %2").arg(path, QString::fromStdString(e.what()));
        }
        // The inner scope ends the writer before the file is checked.
        out.close();
    }
    // dxflib's stream does not report failed writes (a full disk, a size
    // limit); a file that lost its end must not replace the old one.
    if (!endsWithEof(temp)) {
        QFile::remove(temp);
        return QStringLiteral("writing %1 failed: the file could not be written to its end").arg(path);
    }
    // Replace the old file only now that the new one is whole.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        return QStringLiteral("cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

}  // namespace dolvihost::dxf
