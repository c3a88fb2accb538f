// The system registry, the dynamic linker and the command stack.
#include <hostsdk/rx.h>

#include "svc_internal.h"

HOSTSDK_DEFINE_RX(AcEdCommandStack, AcRxObject, L"")
HOSTSDK_DEFINE_RX(AcRxDynamicLinker, AcRxObject, L"")
HOSTSDK_DEFINE_RX(AcRxDictionary, AcRxObject, L"")

using hostsdk::detail::equalNoCase;

// Null names are kept as empty strings; no check is made here, because addCommand validates before
// constructing.
AcEdCommand::AcEdCommand(const ACHAR* group, const ACHAR* global, const ACHAR* local, Adesk::Int32 flags,
                         AcRxFunctionPtr fn, AcEdUIContext* ui, int fcode)
    : group_(group ? group : L""), global_(global ? global : L""), local_(local ? local : L""),
      flags_(flags), fn_(fn), ui_(ui), fcode_(fcode)
{
}

AcEdCommandStack::AcEdCommandStack() = default;
AcEdCommandStack::~AcEdCommandStack() = default;

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* group, const ACHAR* global, const ACHAR* local,
                                               Adesk::Int32 flags, AcRxFunctionPtr fn, AcEdUIContext* ui,
                                               int fcode, AcRxResourceInstance, AcEdCommand** cmdPtrRet)
{
    // Cleared first, so every failure return leaves the caller's pointer null.
    if (cmdPtrRet) *cmdPtrRet = nullptr;
    if (!group || !*group || !global || !*global || !fn) return Acad::eInvalidInput;
    // The local name falls back to the global name when it is null or empty.
    const std::wstring localName = local && *local ? local : global;
    for (const auto& c : cmds_) {
        // Global names are compared with global names, and local with local, both
        // case-insensitively. With "LINE" registered, adding "line" fails with eDuplicateKey.
        if (equalNoCase(c->globalName(), global) || equalNoCase(c->localName(), localName))
            return Acad::eDuplicateKey;
    }
    // The stack owns each command; the pointer handed back stays valid until the command is
    // removed or the stack cleared.
    cmds_.push_back(std::make_unique<AcEdCommand>(group, global, localName.c_str(), flags, fn, ui, fcode));
    if (cmdPtrRet) *cmdPtrRet = cmds_.back().get();
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* group)
{
    const std::wstring g = group ? group : L"";
    // Nothing removed gives eKeyNotFound. A null group becomes empty and so matches nothing, since
    // addCommand refuses empty groups.
    const auto before = cmds_.size();
    cmds_.erase(std::remove_if(cmds_.begin(), cmds_.end(),
                               [&](const auto& c) { return equalNoCase(c->groupName(), g); }),
                cmds_.end());
    return cmds_.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* group, const ACHAR* global)
{
    const std::wstring g = group ? group : L"", n = global ? global : L"";
    for (auto it = cmds_.begin(); it != cmds_.end(); ++it) {
        if (equalNoCase((*it)->groupName(), g) && equalNoCase((*it)->globalName(), n)) {
            cmds_.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* name) { return lookupCmd(name, true); }
AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* name) { return lookupCmd(name, false); }

// The two trailing flags are ignored. The first match in insertion order is returned.
AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name, bool globalFlag, bool, bool)
{
    const std::wstring n = name ? name : L"";
    for (const auto& c : cmds_)
        if (equalNoCase(globalFlag ? c->globalName() : c->localName(), n)) return c.get();
    return nullptr;
}

AcEdCommand* AcEdCommandStack::findCommand(const ACHAR* name)
{
    AcEdCommand* c = lookupGlobalCmd(name);
    // A global-name match wins over a local-name match for the same text.
    return c ? c : lookupLocalCmd(name);
}

AcEdCommandIterator* AcEdCommandStack::iterator()
{
    std::vector<const AcEdCommand*> v;
    for (const auto& c : cmds_) v.push_back(c.get());
    // The sort is stable, so commands keep insertion order within a group. Groups b, A, b give A,
    // then both b commands in the order added.
    std::stable_sort(v.begin(), v.end(), [](const AcEdCommand* a, const AcEdCommand* b) {
        return QString::fromWCharArray(a->groupName()).compare(QString::fromWCharArray(b->groupName()), Qt::CaseInsensitive) < 0;
    });
    // The iterator is made with new and handed to the caller to delete.
    return new AcEdCommandIterator(std::move(v));
}

void AcEdCommandStack::clear() { cmds_.clear(); }

// Each call appends the id, so repeated calls record it again. lockApplication records nothing.
bool AcRxDynamicLinker::unlockApplication(void* appId) { unlocked_.push_back(appId); return true; }
bool AcRxDynamicLinker::registerAppMDIAware(void* appId) { mdiAware_.push_back(appId); return true; }
bool AcRxDynamicLinker::lockApplication(void*) { return true; }

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    // A null key is looked up as the empty key.
    auto it = entries_.find(key ? key : L"");
    return it == entries_.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* obj)
{
    // operator[] creates a null slot for a new key, so the previous value returned is null then.
    AcRxObject*& slot = entries_[key ? key : L""];
    AcRxObject* old = slot;
    slot = obj;
    return old;
}

AcRxDictionary* acrxSysRegistry()
{
    static AcRxDynamicLinker linker;
    static AcEdCommandStack commands;
    // Built once on first call; the registry's two entries point at the function-local linker and
    // command stack, which live to program end.
    static AcRxDictionary* registry = [] {
        static AcRxDictionary d;
        d.atPut(ACRX_DYNAMIC_LINKER, &linker);
        d.atPut(ACRX_COMMAND_DOCK, &commands);
        return &d;
    }();
    return registry;
}

namespace hostsdk::detail {
void resetCommands()
{
    // Empties the command stack and the linker's records together, as reset() promises.
    acedRegCmds->clear();
    acrxDynamicLinker->clear();
}
}  // namespace hostsdk::detail
