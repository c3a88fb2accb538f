#pragma once
// The one reading of the naming dialog's number and quantity texts, used by the
// dialog when "Ok" is pressed and by the placement before it names the copies,
// so both always agree on how many copies there are and what they are called.
#include <QString>
#include <QStringList>

#include <optional>

struct DeviceNaming {
    QString error;        // empty when the texts are usable; else what is wrong, for the user
    int copies = 0;       // how many copies to place (0 or more)
    bool numbered = false;  // false: every copy carries the system name alone (one copy at most)
    int start = 0;        // the first number when numbered
    QString number;       // the number text after the rules (may have become "1")

    bool ok() const { return error.isEmpty(); }
    // The name of copy i (from 0, below copies).
    QString name(const QString& sysname, int i) const;
    // The names of all copies in order.
    QStringList names(const QString& sysname) const;

    // Quantity: a whole number of 0 or more (an empty text is 1). Number: empty or
    // a whole number; when empty and more than one copy is asked for, the copies
    // are numbered from 1 so that no two share a name. Texts with anything besides
    // the digits (surrounding blanks aside) and numbers whose copies would pass
    // the largest int are refused.
    static DeviceNaming Read(const QString& numberText, const QString& quantityText);
};

// One more than the highest counter among the texts that are exactly prefix,
// decimal digits (any count, leading zeros allowed) and suffix, compared
// case-sensitively; 1 when none is. Counters past `limit` are left out (nobody
// can make them, so they never conflict); nothing when the highest counter is
// the limit itself. The count never wraps.
std::optional<qint64> NextFreeCounter(const QStringList& texts, const QString& prefix, const QString& suffix,
                                      qint64 limit);

// The number "Get First Available" proposes for a system name: one more than the
// highest number that follows the name exactly in the given names, 1 when none;
// nothing when that would pass the largest number the dialog accepts (INT_MAX).
std::optional<int> NextFreeNumber(const QString& sysname, const QStringList& existingNames);
