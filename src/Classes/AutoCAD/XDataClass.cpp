/*
 * Builds an XData chain made of the application name followed by string items, and sets it on an
 * object. WriteRecord opens the object by id and hands it to WriteRecordTo, which works on an
 * object the caller already holds open for write. The public writers only turn their inputs into a
 * list of strings.
 */
#include "Classes/AutoCAD/XDataClass.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"

#include <QDebug>
#include <memory>

namespace {

using Chain = DrawingScopes::ResultChain;

// One string item; it owns its own copy of the text.
resbuf* NewStringItem(int type, const AcString& text)
{
    // acutNewString gives the item its own copy of the text. A failed allocation returns null, and
    // callers treat that as out of memory.
    resbuf* item = acutNewRb(type);
    if (item)
        acutNewString(text.kwszPtr(), item->resval.rstring);
    return item;
}

}  // namespace

Acad::ErrorStatus XDataClass::WriteRecord(const AcDbObjectId& id, const AcString& application,
                                          const std::vector<AcString>& strings)
{
    AcDbObject* raw = nullptr;
    const Acad::ErrorStatus openStatus = acdbOpenObject(raw, id, AcDb::kForWrite);
    if (openStatus != Acad::eOk)
        return openStatus;
    // The wrapper closes the object when WriteRecord returns, whatever WriteRecordTo reports.
    DrawingScopes::OpenedObject<AcDbObject> object(raw);
    return WriteRecordTo(*object, application, strings);
}

Acad::ErrorStatus XDataClass::WriteRecordTo(AcDbObject& object, const AcString& application,
                                            const std::vector<AcString>& strings)
{
    // A name the table refuses makes setXData fail below, and that status is returned.
    acdbRegApp(application.kwszPtr());

    // The chain owns every item linked into it, so an early out-of-memory return releases the
    // items already built.
    Chain chain(NewStringItem(AcDb::kDxfRegAppName, application));
    if (!chain)
        return Acad::eOutOfMemory;
    resbuf* tail = chain.get();
    for (const AcString& text : strings) {
        // Each string is appended at the tail, which keeps the strings in the order given.
        tail->rbnext = NewStringItem(AcDb::kDxfXdAsciiString, text);
        if (!tail->rbnext)
            return Acad::eOutOfMemory;
        tail = tail->rbnext;
    }
    // With no strings the chain holds only the name item.
    return object.setXData(chain.get());
}

Acad::ErrorStatus XDataClass::SetAssignments(const std::vector<Assignment>& assignments, const AcDbObjectId& id)
{
    std::vector<AcString> strings;
    // Each assignment adds Family, Description and Quantity in that order, so two assignments give
    // six strings.
    strings.reserve(assignments.size() * 3);
    for (const Assignment& assignment : assignments) {
        qDebug() << "Family:" << assignment.Family;
        qDebug() << "Description:" << assignment.Description;
        qDebug() << "Quantity:" << assignment.Quantity;
        strings.push_back(CommonMethods::formatQStringToAcString(assignment.Family));
        strings.push_back(CommonMethods::formatQStringToAcString(assignment.Description));
        strings.push_back(CommonMethods::formatQStringToAcString(assignment.Quantity));
    }
    return WriteRecord(id, kAssignmentApp, strings);
}

Acad::ErrorStatus XDataClass::AttachXDataToObject(const AcDbObjectId& id, const AcString& first,
                                                  const AcString& second, const AcString& third,
                                                  const AcString& application)
{
    return WriteRecord(id, application, {first, second, third});
}

Acad::ErrorStatus XDataClass::AttachXDataToObjectAdvancedCabling(const AcDbObjectId& id,
                                                                 const AcString& cableNumber)
{
    return WriteRecord(id, kAdvancedCablingApp, {cableNumber});
}
