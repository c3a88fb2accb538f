#pragma once
// The host's editor input: selection sets, points, corners, keywords, strings
// and numbers. Every prompt is answered by the input source (hostsdk/input.h,
// which documents the answers that fit) and its prompt text is printed to the
// command line first. Results: RTNORM; RTNONE for Enter; RTCAN for Escape (and
// for an answer that is missing or does not fit, after the failure is reported);
// RTKWORD when a keyword set by acedInitGet was given (read it with acedGetInput).
//
// acedSSGet(mode, pt1, pt2, filter, ss), the modes the stand-in knows:
//   nullptr or ""  standard selection: picks and windows until Enter; the prompt
//                  "\nSelect objects: " before each
//   "_:S"          one pick or one window, prompt "\nSelect objects: "
//   "_+.:S:$"      one pick by point (no window); pt1 is const ACHAR* prompts[2],
//                  prompts[0] printed (the default prompt when pt1 is null)
//   "_C" / "_W"    no prompt: a crossing / inside window from pt1 to pt2 (ads_point)
//   "_X"           no prompt: every entity of model space
// The leading "_" is optional. Windows are geometric, in plan (x and y),
// borders included. A window takes an entity whose getGeomExtents box lies
// wholly inside it; an entity without extents is never in one. A crossing
// window takes an entity whose geometry touches it or lies inside it: a line or
// polyline when one of its segments does (the arc of a bulged segment, not its
// chord), a circle by its curve (a window wholly inside it takes nothing), a
// block reference when one of its definition's entities does, placed as the
// reference places it, or one of its shown attributes; a text, and any other
// entity, by its getGeomExtents box.
// Windows and "_X" take the entities of the working database's model space, in
// their order; picks take the picked entities in the order given. Erased
// entities, objects that are not entities and ids of other databases are never
// selected; an entity is not selected twice.
// Filter: items of group 0 (restype 0 or RTDXF0) give DXF names, several
// separated by ",", with the wildcards "*" and "?", compared without case (an
// entity's name is its class's dxfName()); items of group 8 give layer names
// the same way. Several items must all match. Other groups are ignored, and the
// logical operators of group -4 are not supported (counted as misuse).
// The result is RTNORM with a new set; RTCAN on Escape; RTERROR when nothing
// was selected or nothing matched the filter, or without a working database.
// Sets live until acedSSFree; the live ones are counted (hostsdk/testing.h).
#include <hostsdk/core.h>
#include <hostsdk/resbuf.h>
#include <hostsdk/rxobject.h>

int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSFree(const ads_name ss);
int acedSSLength(const ads_name ss, Adesk::Int32* len);
// The entity name of item i (from 0); RTERROR out of range or for a freed set.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
// Adds an entity to a set (ss null: a new set); result names the set.
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
int acedSSDel(const ads_name ename, const ads_name ss);
// RTNORM when the entity is in the set, else RTERROR.
int acedSSMemb(const ads_name ename, const ads_name ss);

// Points: the answer's point; base (nullable for acedGetPoint) is only shown.
int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result);
int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result);

// Flags of acedInitGet.
#define RSG_NONULL 0x0001
#define RSG_NOZERO 0x0002
#define RSG_NONEG 0x0004
#define RSG_NOLIM 0x0008
#define RSG_GETZ 0x0010
#define RSG_DASH 0x0020
#define RSG_2D 0x0040
#define RSG_OTHER 0x0080

// Sets the keywords (separated by blanks; a "_" part of global names is
// dropped) and flags for the next prompt only. With RSG_NONULL, Enter does not
// fit; RSG_NOZERO and RSG_NONEG refuse such numbers (the answer does not fit).
int acedInitGet(int val, const ACHAR* kwl);
// A keyword of the list (RTNORM, result the keyword as listed); Enter RTNONE.
int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen);
// The keyword of the last RTKWORD answer.
int acedGetInput(ACHAR* str, size_t bufLen);
// A text; with cronly 0 a blank ends it (the answer is cut at its first blank).
// Enter gives RTNORM with an empty string, as on the host; a text longer than
// the buffer is cut and gives RTINPUTTRUNCATED.
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);
int acedGetInt(const ACHAR* prompt, int* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);

template <size_t N>
int acedGetKword(const ACHAR* prompt, ACHAR (&result)[N]) { return acedGetKword(prompt, result, N); }
template <size_t N>
int acedGetInput(ACHAR (&str)[N]) { return acedGetInput(str, N); }
template <size_t N>
int acedGetString(int cronly, const ACHAR* prompt, ACHAR (&result)[N]) { return acedGetString(cronly, prompt, result, N); }

// The user's break key: never pressed in the stand-in.
int acedUsrBrk();

// ---- editor notifications
// A reactor of the editor's events; the stand-in raises saveComplete only:
// after a successful Save or Save As of a drawing (not after a copy saved
// elsewhere), with the file actually written. Reactors are called in the
// order added; one added twice is called once.
class AcDbDatabase;

class AcRxEventReactor : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcRxEventReactor)
};

class AcEditorReactor : public AcRxEventReactor {
    HOSTSDK_DECLARE_RX(AcEditorReactor)
public:
    virtual void saveComplete(AcDbDatabase* /*pDwg*/, const ACHAR* /*pActualName*/) {}
};

class AcEditor : public AcRxObject {
public:
    // A reactor that is not an AcEditorReactor is kept but never called.
    void addReactor(AcRxEventReactor* reactor);
    void removeReactor(AcRxEventReactor* reactor);
};

AcEditor* acedEditorPtr();
#define acedEditor acedEditorPtr()
