// Listeners told about objects closed after a write.
#include <hostsdk/changes.h>

#include <map>

namespace hostsdk {
namespace {

struct Listeners {
    std::map<int, ObjectChangeListener> byKey;
    int nextKey = 1;
};

Listeners& listeners()
{
    static Listeners l;
    return l;
}

}  // namespace

int addObjectChangeListener(ObjectChangeListener listener)
{
    const int key = listeners().nextKey++;
    listeners().byKey.emplace(key, std::move(listener));
    return key;
}

void removeObjectChangeListener(int key) { listeners().byKey.erase(key); }

namespace detail {

void notifyObjectChanged(AcDbDatabase* db, AcDbObjectId id)
{
    if (listeners().byKey.empty()) return;
    // A copy: a listener may remove itself.
    const auto current = listeners().byKey;
    for (const auto& [key, listener] : current) listener(db, id);
}

}  // namespace detail
}  // namespace hostsdk
