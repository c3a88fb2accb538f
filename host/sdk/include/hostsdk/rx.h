#pragma once
// Application messages, the system registry, the dynamic linker and the command
// stack of the host SDK.
//
// acrxSysRegistry() holds two entries, as the host's does: "DynamicLinker"
// (ACRX_DYNAMIC_LINKER) and "ACAD_REGISTERED_COMMANDS" (ACRX_COMMAND_DOCK).
// Commands are looked up without regard to case, by global or local name.
#include <hostsdk/core.h>
#include <hostsdk/rxobject.h>

#include <map>
#include <memory>

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
    kInitTabGroupMsg = 17,
    kEndTabGroupMsg = 18,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

using AcRxFunctionPtr = void (*)();

// Command flags of addCommand (the SDK's values).
#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_PLOTONLY 0x00000080
#define ACRX_CMD_NOOEM 0x00000100
#define ACRX_CMD_UNDEFINED 0x00000200
#define ACRX_CMD_INPROGRESS 0x00000400
#define ACRX_CMD_DEFUN 0x00000800
#define ACRX_CMD_NONEWSTACK 0x00010000
#define ACRX_CMD_NOINTERNALLOCK 0x00020000
#define ACRX_CMD_DOCREADLOCK 0x00080000
#define ACRX_CMD_DOCEXCLUSIVELOCK 0x00100000
#define ACRX_CMD_SESSION 0x00200000
#define ACRX_CMD_INTERRUPTIBLE 0x00400000
#define ACRX_CMD_NOHISTORY 0x00800000
#define ACRX_CMD_NO_UNDO_MARKER 0x01000000
#define ACRX_CMD_NOBEDIT 0x02000000

#define ACRX_DYNAMIC_LINKER L"DynamicLinker"
#define ACRX_COMMAND_DOCK L"ACAD_REGISTERED_COMMANDS"

class AcEdUIContext;

// The resource instance of a command (its help and icon resources); the
// stand-in keeps no resources.
class AcRxResourceInstance {
public:
    static AcRxResourceInstance empty() { return AcRxResourceInstance(); }
    bool isEmpty() const { return true; }
};

// One registered command.
class AcEdCommand : public AcRxObject {
public:
    AcEdCommand(const ACHAR* group, const ACHAR* global, const ACHAR* local, Adesk::Int32 flags,
                AcRxFunctionPtr fn, AcEdUIContext* ui, int fcode);
    const ACHAR* globalName() const { return global_.c_str(); }
    const ACHAR* localName() const { return local_.c_str(); }
    const ACHAR* groupName() const { return group_.c_str(); }
    Adesk::Int32 commandFlags() const { return flags_; }
    AcRxFunctionPtr functionAddr() const { return fn_; }
    AcEdUIContext* UIContext() const { return ui_; }
    int functionCode() const { return fcode_; }

private:
    std::wstring group_, global_, local_;
    Adesk::Int32 flags_;
    AcRxFunctionPtr fn_;
    AcEdUIContext* ui_;
    int fcode_;
};

// Walks the registered commands, group by group, in registration order.
class AcEdCommandIterator {
public:
    explicit AcEdCommandIterator(std::vector<const AcEdCommand*> cmds) : cmds_(std::move(cmds)) {}
    bool done() const { return i_ >= cmds_.size(); }
    bool next() { ++i_; return !done(); }
    const AcEdCommand* command() const { return done() ? nullptr : cmds_[i_]; }
    const ACHAR* commandGroup() const { return done() ? nullptr : cmds_[i_]->groupName(); }

private:
    std::vector<const AcEdCommand*> cmds_;
    size_t i_ = 0;
};

class AcEdCommandStack : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcEdCommandStack)
public:
    AcEdCommandStack();
    ~AcEdCommandStack() override;

    // Registers a command. A global or local name already registered (in any
    // group, compared without case) is refused with eDuplicateKey; an empty or
    // null name or a null function with eInvalidInput.
    Acad::ErrorStatus addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                                 const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                                 AcRxFunctionPtr functionAddr, AcEdUIContext* UIContext = nullptr,
                                 int fcode = -1,
                                 AcRxResourceInstance hResourceHandle = AcRxResourceInstance::empty(),
                                 AcEdCommand** cmdPtrRet = nullptr);
    // Removes every command of the group (compared without case); eKeyNotFound
    // when the group has none.
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);
    Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);

    // Look-ups, without case, over all groups.
    AcEdCommand* lookupGlobalCmd(const ACHAR* name);
    AcEdCommand* lookupLocalCmd(const ACHAR* name);
    AcEdCommand* lookupCmd(const ACHAR* name, bool globalFlag, bool allGroupsFlag = false,
                           bool skipUndefed = false);
    // Stand-in helper: a global name, else a local one (the host's command line).
    AcEdCommand* findCommand(const ACHAR* name);
    // Caller deletes the iterator.
    AcEdCommandIterator* iterator();

    int commandCount() const { return static_cast<int>(cmds_.size()); }  // stand-in helper
    void clear();                                                          // stand-in helper

private:
    std::vector<std::unique_ptr<AcEdCommand>> cmds_;
};

class AcRxDynamicLinker : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcRxDynamicLinker)
public:
    // Both record the call and return true.
    bool unlockApplication(void* appId);
    bool registerAppMDIAware(void* appId);
    bool lockApplication(void* appId);

    // Stand-in records: the application ids passed, in call order.
    const std::vector<void*>& unlockedApplications() const { return unlocked_; }
    const std::vector<void*>& mdiAwareApplications() const { return mdiAware_; }
    void clear() { unlocked_.clear(); mdiAware_.clear(); }

private:
    std::vector<void*> unlocked_, mdiAware_;
};

// The system registry: a dictionary of named objects.
class AcRxDictionary : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcRxDictionary)
public:
    // Null for a name not held (names compared exactly, as the host does).
    AcRxObject* at(const ACHAR* key) const;
    AcRxObject* atPut(const ACHAR* key, AcRxObject* obj);  // does not take ownership
    bool has(const ACHAR* key) const { return at(key) != nullptr; }

private:
    std::map<std::wstring, AcRxObject*> entries_;
};

AcRxDictionary* acrxSysRegistry();

#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))
#define acedRegCmds AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK))
