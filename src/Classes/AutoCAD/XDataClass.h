#pragma once
// The writer of the system's three XData records on drawing entities:
//   "DOLVIEquipmentAssignment"  Family, Description, Quantity per assignment
//   "KUVOMarkCablesReport"      cable number, out-end text, in-end text
//   "KUVOAdvancedCabling"       the cable number
// Each record is a group-1001 item with the application name followed by
// group-1000 strings only. Writing replaces the application's earlier record on
// the entity and leaves other applications' data alone; a record with no strings
// removes it. The caller holds the document lock.
#include "hostsdk.h"

#include "GUI/listrecords/assignment.h"

#include <vector>

class XDataClass {
public:
    // The equipment assignments of an entity, in order; an empty list removes them.
    Acad::ErrorStatus SetAssignments(const std::vector<Assignment>& assignments, const AcDbObjectId& id);
    // A record of three strings for the given application (the cable report:
    // number, out end, in end, "KUVOMarkCablesReport").
    Acad::ErrorStatus AttachXDataToObject(const AcDbObjectId& id, const AcString& first, const AcString& second,
                                          const AcString& third, const AcString& application);
    // The "KUVOAdvancedCabling" record: the cable number.
    Acad::ErrorStatus AttachXDataToObjectAdvancedCabling(const AcDbObjectId& id, const AcString& cableNumber);

    static constexpr const wchar_t* kAssignmentApp = L"DOLVIEquipmentAssignment";
    static constexpr const wchar_t* kCableReportApp = L"KUVOMarkCablesReport";
    static constexpr const wchar_t* kAdvancedCablingApp = L"KUVOAdvancedCabling";

    // The same record set on an object the caller holds open for write.
    static Acad::ErrorStatus WriteRecordTo(AcDbObject& object, const AcString& application,
                                           const std::vector<AcString>& strings);

private:
    // Opens the entity for write, registers the application, sets the chain of
    // the name and the strings, releases the chain and closes the entity.
    static Acad::ErrorStatus WriteRecord(const AcDbObjectId& id, const AcString& application,
                                         const std::vector<AcString>& strings);
};
