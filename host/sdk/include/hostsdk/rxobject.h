#pragma once
// Run-time class information of the host SDK: AcRxClass and AcRxObject.
//
// Each class of the stand-in declares itself with HOSTSDK_DECLARE_RX (in its
// class body) and HOSTSDK_DEFINE_RX (in one .cpp). A subclass that declares
// nothing inherits isA() of its nearest declared base (AcRxObject at least),
// so plain AcRxObject subclasses of the services half need no macro.
#include <hostsdk/core.h>

class AcRxObject;

class AcRxClass {
public:
    AcRxClass(const ACHAR* name, const ACHAR* dxfName, AcRxClass* parent);
    const ACHAR* name() const { return name_.c_str(); }
    const ACHAR* dxfName() const { return dxfName_.c_str(); }
    AcRxClass* myParent() const { return parent_; }
    AcRxClass* parent() const { return parent_; }
    bool isDerivedFrom(const AcRxClass* other) const;

private:
    std::wstring name_, dxfName_;
    AcRxClass* parent_;
};

class AcRxObject {
public:
    AcRxObject() = default;
    virtual ~AcRxObject() = default;
    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* p) { return const_cast<AcRxObject*>(p); }
    virtual AcRxClass* isA() const { return desc(); }
    bool isKindOf(const AcRxClass* c) const { return isA()->isDerivedFrom(c); }
};

// In a class body: the class's desc(), cast() and isA().
#define HOSTSDK_DECLARE_RX(Class)                                                          \
public:                                                                                    \
    static AcRxClass* desc();                                                              \
    static Class* cast(const AcRxObject* p) {                                              \
        return (p && p->isKindOf(Class::desc())) ? static_cast<Class*>(const_cast<AcRxObject*>(p)) : nullptr; \
    }                                                                                      \
    AcRxClass* isA() const override { return Class::desc(); }                              \
                                                                                           \
private:

// In one source file: the class's descriptor, its parent and its DXF name.
#define HOSTSDK_DEFINE_RX(Class, Parent, DxfName)                                          \
    AcRxClass* Class::desc() {                                                             \
        static AcRxClass c(L## #Class, DxfName, Parent::desc());                           \
        return &c;                                                                         \
    }
