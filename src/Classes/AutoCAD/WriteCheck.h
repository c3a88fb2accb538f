#pragma once
// An edit that must change all of its objects or none first gathers them here,
// each with what it is to the user, and asks whether the host lets every one
// be opened for write; only when all can be does it write any. A device, its
// other blocks, its labels and its cable ends then never disagree because one
// of them refused.
#include "hostsdk.h"

#include <QString>
#include <QStringList>

#include <unordered_set>
#include <vector>

class WriteCheck {
public:
    // What erasing a noted object involves besides the erase.
    enum class OnErase {
        EraseOnly,
        RedrawToo,  // a block reference also has its graphics marked as changed
    };

    // Notes an object the edit will open for write; what names it for the user
    // ("the block of \"AMP1\""). An object noted twice is checked once, and
    // keeps what it was first noted with.
    void Add(const AcDbObjectId& id, const QString& what, OnErase onErase = OnErase::EraseOnly);
    bool IsEmpty() const { return objects_.empty(); }
    int Count() const { return static_cast<int>(objects_.size()); }

    // Opens every noted object for write and closes it again unchanged. The
    // message for the user when one or more refuse, naming each and why; empty
    // when all can be written. The caller holds the document lock.
    QString Refusal() const;

    // For an edit that erases every object it noted: erases them in the order
    // noted, each opened for write once. An edit that has found its objects and
    // then passed Refusal under the same document lock erases them here without
    // looking for them again. False when one could not be opened or erased; the
    // others are erased all the same. The caller holds the document lock.
    bool EraseNoted() const;

    // Why the host refuses a write open, in the user's words.
    static QString Reason(Acad::ErrorStatus status);

private:
    struct Noted {
        AcDbObjectId id;
        QString what;
        OnErase onErase;
    };
    std::vector<Noted> objects_;
    std::unordered_set<Adesk::IntDbId> noted_;  // old ids of objects_
};
