#pragma once
// An edit that must change all of its objects or none first gathers them here,
// each with what it is to the user, and asks whether the host lets every one
// be opened for write; only when all can be does it write any. A device, its
// other blocks, its labels and its cable ends then never disagree because one
// of them refused.
#include "hostsdk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_set>
#include <vector>

class WriteCheck {
public:
    // What an edit does to one noted object once every object has passed, the
    // object open for write; false when the object refused it.
    using Change = std::function<bool(AcDbEntity&)>;
    // The changes of the edits that erase: the object goes; a block reference
    // also has its graphics marked as changed.
    static Change Erase();
    static Change EraseBlock();

    // Notes an object the edit will open for write; what names it for the user
    // ("the block of \"AMP1\""). An object noted twice is checked once, and
    // keeps what it was first noted with (its change too).
    void Add(const AcDbObjectId& id, const QString& what);
    // The same, with the change the edit makes to it (see ApplyNoted).
    void Add(const AcDbObjectId& id, const QString& what, Change change);
    // Notes why the edit cannot be made whatever the host allows (a string too
    // long for the record it goes into): Refusal then gives it before anything
    // else. The same reason noted twice is given once.
    void Refuse(const QString& why);
    bool IsEmpty() const { return objects_.empty(); }
    int Count() const { return static_cast<int>(objects_.size()); }

    // Opens every noted object for write and closes it again unchanged. The
    // message for the user when one or more refuse, naming each and why; empty
    // when all can be written. With reasons noted by Refuse, the message gives
    // those and no object is opened. Each object or reason is on a line of its
    // own: "Nothing was changed: the drawing refuses to change", then "The
    // block of \"AMP1\": it is in use elsewhere". The caller holds the
    // document lock.
    QString Refusal() const;
    // The same check: one line per refusing object, what it is and why
    // ("the block of \"AMP1\": it is in use elsewhere"); none when all can be
    // written.
    QStringList Refusals() const;

    // Makes the changes noted with the objects, in the order noted, each object
    // opened for write once; objects noted without a change stay as they are.
    // An edit that has found its objects and their changes and then passed
    // Refusal under the same document lock makes them here without looking for
    // them again. False when an object could not be opened or refused its
    // change; the others are changed all the same. The caller holds the
    // document lock.
    bool ApplyNoted() const;

    // Why the host refuses a write open, in the user's words.
    static QString Reason(Acad::ErrorStatus status);

private:
    struct Noted {
        AcDbObjectId id;
        QString what;
        Change change;
    };
    std::vector<Noted> objects_;
    QStringList reasons_;
    std::unordered_set<Adesk::IntDbId> noted_;  // old ids of objects_
};
