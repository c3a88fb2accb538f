/*
 * Builds a plain-text listing of a drawing, one line per object that forEachObject visits and
 * describe() recognises, with that object's XData items on an indented second line. describe()
 * picks the first matching class and prints its kind keyword, its handle in hexadecimal, the owner
 * and the common entity properties, then the fields of that class. Numbers pass through num() and
 * strings through quoted(), so equal drawings give equal text and each field reads as key=value.
 */
#include "DrawingDump.h"

#include <hostsdk/dbinternal.h>
#include <hostsdk/entities.h>

#include <QStringList>
#include <cmath>

namespace dolvihost {
namespace {

using hostsdk::dbinternal::peek;

QString num(double v)
{
    // Rounding to nine decimal places hides binary noise: 0.1 + 0.2 (0.30000000000000004) becomes
    // 0.3. A value of -1e-12 rounds to -0, which the next line turns into 0.
    double r = std::round(v * 1e9) / 1e9;
    if (r == 0) r = 0;  // no "-0"
    return QString::number(r, 'g', 15);
}

QString pt(const AcGePoint3d& p) { return QStringLiteral("(%1,%2,%3)").arg(num(p.x), num(p.y), num(p.z)); }

// The handle value in uppercase hexadecimal; 255 gives "FF".
QString hex(AcDbObjectId id) { return QString::number(id.handle().value(), 16).toUpper(); }

QString quoted(const std::wstring& s)
{
    QString q = QString::fromStdWString(s);
    // Backslashes are doubled first, so the backslashes added for quotes and newlines are not
    // doubled again: a"b gives "a\"b".
    q.replace('\\', QLatin1String("\\\\")).replace('"', QLatin1String("\\\"")).replace('\n', QLatin1String("\\n"));
    return '"' + q + '"';
}

QString name(AcDbObjectId id)
{
    auto* rec = AcDbSymbolTableRecord::cast(peek(id));
    // An id whose object is not a symbol table record prints as "-" without quotes, so a missing
    // name differs from an empty one ("").
    return rec ? quoted(rec->nameRef()) : QStringLiteral("-");
}

QString color(const AcCmColor& c)
{
    // ByLayer and ByBlock are checked before true colour; anything else prints as its colour
    // index.
    if (c.isByLayer()) return QStringLiteral("bylayer");
    if (c.isByBlock()) return QStringLiteral("byblock");
    if (c.isByColor()) return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    return QString::number(c.colorIndex());
}

QString xdata(AcDbObjectId id)
{
    // Each item prints as its group code, "=", and a value formatted by kind; an unknown kind
    // shows "?" so the code still appears. The chain is released once the text is built.
    resbuf* chain = hostsdk::dbinternal::rawXData(id);
    QStringList items;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        QString v;
        switch (hostsdk::resbufKind(rb->restype)) {
        case hostsdk::RbKind::String:
        case hostsdk::RbKind::Handle: v = quoted(rb->resval.rstring ? rb->resval.rstring : L""); break;
        case hostsdk::RbKind::Point:
            v = pt(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
            break;
        case hostsdk::RbKind::Real: v = num(rb->resval.rreal); break;
        case hostsdk::RbKind::Short: v = QString::number(rb->resval.rint); break;
        case hostsdk::RbKind::Long: v = QString::number(rb->resval.rlong); break;
        case hostsdk::RbKind::Binary:
            v = QString::fromLatin1(QByteArray(rb->resval.rbinary.buf, rb->resval.rbinary.clen).toHex().toUpper());
            break;
        default: v = QStringLiteral("?"); break;
        }
        items << QStringLiteral("%1=%2").arg(rb->restype).arg(v);
    }
    acutRelRb(chain);
    // With no items the result is empty, so the object's line gets no xdata part at all.
    return items.isEmpty() ? QString() : QStringLiteral("\n    xdata: ") + items.join(' ');
}

QString entityCommon(const AcDbEntity* e)
{
    // linetype() returns a string that is freed with acutDelString once the text is formatted.
    ACHAR* lt = e->linetype();
    QString s = QStringLiteral(" layer=%1 color=%2 linetype=%3 lineweight=%4 ltscale=%5%6")
                    .arg(quoted(e->layerName()), color(e->color()), QString::fromWCharArray(lt))
                    .arg(e->lineWeight())
                    .arg(num(e->linetypeScale()))
                    .arg(e->visibility() == AcDb::kInvisible ? QStringLiteral(" invisible") : QString());
    acutDelString(lt);
    return s;
}

QString textCommon(const AcDbText* t)
{
    return QStringLiteral(" position=%1 align=%2/%3 alignpoint=%4 height=%5 widthfactor=%6 rotation=%7 oblique=%8 "
                          "style=%9 text=%10")
        .arg(pt(t->position()))
        .arg(t->horizontalMode())
        .arg(t->verticalMode())
        .arg(t->isDefaultAlignment() ? QStringLiteral("-") : pt(t->alignmentPoint()))
        .arg(num(t->height()), num(t->widthFactor()), num(t->rotation()), num(t->oblique()), name(t->textStyle()))
        .arg(quoted(t->textStringConst()));
}

QString attributeFlags(bool invisible, bool constant, bool verifiable, bool preset, bool lock)
{
    QStringList f;
    if (invisible) f << "invisible";
    if (constant) f << "constant";
    if (verifiable) f << "verifiable";
    if (preset) f << "preset";
    if (lock) f << "lockposition";
    // Flags are listed in a fixed order and joined by commas; with none set the result is "-".
    return f.isEmpty() ? QStringLiteral("-") : f.join(',');
}

QString describe(const hostsdk::dbinternal::ObjectInfo& info)
{
    const AcDbObject* o = info.object;
    const QString h = hex(info.id);
    // Table records are tried first; any other object that is not an entity yields an empty line,
    // which dumpDrawing drops.
    if (auto* l = AcDbLayerTableRecord::cast(o))
        return QStringLiteral("LAYER %1 name=%2 color=%3 lineweight=%4 off=%5 frozen=%6 locked=%7 plottable=%8")
            .arg(h, quoted(l->nameRef()), color(l->color()))
            .arg(l->lineWeight())
            .arg(l->isOff())
            .arg(l->isFrozen())
            .arg(l->isLocked())
            .arg(l->isPlottable());
    if (auto* s = AcDbTextStyleTableRecord::cast(o)) {
        const ACHAR* file = nullptr;
        s->fileName(file);
        return QStringLiteral("STYLE %1 name=%2 size=%3 xscale=%4 file=%5")
            .arg(h, quoted(s->nameRef()), num(s->textSize()), num(s->xScale()), quoted(file ? file : L""));
    }
    if (auto* a = AcDbRegAppTableRecord::cast(o)) return QStringLiteral("APPID %1 name=%2").arg(h, quoted(a->nameRef()));
    if (auto* b = AcDbBlockTableRecord::cast(o))
        return QStringLiteral("BLOCK %1 name=%2 origin=%3").arg(h, quoted(b->nameRef()), pt(b->origin()));
    auto* e = AcDbEntity::cast(o);
    if (!e) return {};
    // An entity owned by a block reference, such as an attribute, names that reference by handle;
    // any other entity names its owning block record by its quoted name.
    const QString owner = AcDbBlockReference::cast(peek(info.ownerId)) ? QStringLiteral("reference=") + hex(info.ownerId)
                                                                         : QStringLiteral("block=") + name(info.ownerId);
    const QString head = QStringLiteral(" %1 %2").arg(h, owner) + entityCommon(e);
    if (auto* l = AcDbLine::cast(e))
        return QStringLiteral("LINE") + head + QStringLiteral(" start=%1 end=%2").arg(pt(l->startPoint()), pt(l->endPoint()));
    if (auto* c = AcDbCircle::cast(e))
        return QStringLiteral("CIRCLE") + head + QStringLiteral(" center=%1 radius=%2").arg(pt(c->center()), num(c->radius()));
    if (auto* p = AcDbPolyline::cast(e)) {
        double cw = 0;
        // A polyline without constant width prints "-" in that field; each vertex then lists its
        // point, bulge and start/end widths.
        const bool constant = p->getConstantWidth(cw) == Acad::eOk;
        QString s = QStringLiteral("POLYLINE") + head +
                    QStringLiteral(" closed=%1 elevation=%2 constantwidth=%3 vertices=%4")
                        .arg(p->isClosed())
                        .arg(num(p->elevation()), constant ? num(cw) : QStringLiteral("-"))
                        .arg(p->numVerts());
        for (unsigned k = 0; k < p->numVerts(); ++k) {
            AcGePoint2d v;
            double bulge = 0, sw = 0, ew = 0;
            p->getPointAt(k, v);
            p->getBulgeAt(k, bulge);
            p->getWidthsAt(k, sw, ew);
            s += QStringLiteral(" [%1,%2 bulge=%3 width=%4/%5]").arg(num(v.x), num(v.y), num(bulge), num(sw), num(ew));
        }
        return s;
    }
    // Attribute definitions and attributes are tested before plain text because both are passed to
    // textCommon as AcDbText, so a text test placed first would list them as TEXT.
    if (auto* d = AcDbAttributeDefinition::cast(e))
        return QStringLiteral("ATTDEF") + head + QStringLiteral(" tag=%1 prompt=%2 flags=%3")
                                                     .arg(quoted(d->tagConst()), quoted(d->promptConst()),
                                                          attributeFlags(d->isInvisible(), d->isConstant(), d->isVerifiable(),
                                                                         d->isPreset(), d->lockPositionInBlock())) +
               textCommon(d);
    if (auto* a = AcDbAttribute::cast(e))
        return QStringLiteral("ATTRIB") + head + QStringLiteral(" tag=%1 flags=%2")
                                                     .arg(quoted(a->tagConst()),
                                                          attributeFlags(a->isInvisible(), a->isConstant(), a->isVerifiable(),
                                                                         a->isPreset(), a->lockPositionInBlock())) +
               textCommon(a);
    if (auto* t = AcDbText::cast(e)) return QStringLiteral("TEXT") + head + textCommon(t);
    if (auto* m = AcDbMText::cast(e))
        return QStringLiteral("MTEXT") + head +
               QStringLiteral(" location=%1 height=%2 width=%3 attachment=%4 rotation=%5 style=%6 contents=%7")
                   .arg(pt(m->location()), num(m->textHeight()), num(m->width()))
                   .arg(m->attachment())
                   .arg(num(m->rotation()), name(m->textStyle()), quoted(m->contentsConst()));
    if (auto* r = AcDbBlockReference::cast(e)) {
        const AcGeScale3d s = r->scaleFactors();
        return QStringLiteral("INSERT") + head +
               QStringLiteral(" name=%1 position=%2 scale=(%3,%4,%5) rotation=%6")
                   .arg(name(r->blockTableRecord()), pt(r->position()), num(s.sx), num(s.sy), num(s.sz), num(r->rotation()));
    }
    // Any other entity class prints under its runtime class name with only the common fields.
    return QStringLiteral("%1").arg(QString::fromWCharArray(e->isA()->name())) + head;
}

}  // namespace

QString dumpDrawing(const AcDbDatabase* db)
{
    QString out = QStringLiteral(
        "# drawing dump: kinds, handles, layers, geometry, block names, attribute tags, texts and flags, XData chains\n");
    // The dump reads objects nobody opened: no open-state checks.
    hostsdk::dbinternal::InternalAccess unchecked;
    hostsdk::dbinternal::forEachObject(db, [&](const hostsdk::dbinternal::ObjectInfo& info) {
        const QString line = describe(info);
        if (line.isEmpty()) return;
        // Each kept line ends with a newline, after its XData part if there is one.
        out += line + xdata(info.id) + '\n';
    });
    return out;
}

}  // namespace dolvihost
