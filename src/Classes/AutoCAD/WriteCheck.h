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
    // Notes an object the edit will open for write; what names it for the user
    // ("the block of \"AMP1\""). An object noted twice is checked once.
    void Add(const AcDbObjectId& id, const QString& what);
    bool IsEmpty() const { return objects_.empty(); }
    int Count() const { return static_cast<int>(objects_.size()); }

    // Opens every noted object for write and closes it again unchanged. The
    // message for the user when one or more refuse, naming each and why; empty
    // when all can be written. The caller holds the document lock.
    QString Refusal() const;

    // Why the host refuses a write open, in the user's words.
    static QString Reason(Acad::ErrorStatus status);

private:
    struct Noted {
        AcDbObjectId id;
        QString what;
    };
    std::vector<Noted> objects_;
    std::unordered_set<Adesk::IntDbId> noted_;  // old ids of objects_
};
