#pragma once
// Notice of changed database objects, for a host that shows the drawing. Not
// part of the SDK surface (sdk.h does not include it).
//
// An object counts as changed when it was open for write and is closed (or
// downgraded to read): new objects (appended open for write), erased ones
// (erasing needs an open for write) and changed ones alike. The listener gets
// the database and the id after the object is closed; it may only note the id,
// never open objects or change the drawing from inside the call.
#include <hostsdk/database.h>

#include <functional>

namespace hostsdk {

using ObjectChangeListener = std::function<void(AcDbDatabase* db, AcDbObjectId id)>;
// Returns a key for removeObjectChangeListener.
int addObjectChangeListener(ObjectChangeListener listener);
void removeObjectChangeListener(int key);

namespace detail {
void notifyObjectChanged(AcDbDatabase* db, AcDbObjectId id);
}  // namespace detail

}  // namespace hostsdk
