#pragma once
// The one reading of the naming dialog's number and quantity texts, used by the
// dialog when "Ok" is pressed and by the placement before it names the copies,
// so both always agree on how many copies there are and what they are called.
#include <QString>
#include <QStringList>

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

// "^" + the escaped system name + "([0-9]+)$" over the given names: one more than the
// highest number that follows the system name exactly (case-sensitive); 1 when none.
qint64 NextFreeNumber(const QString& sysname, const QStringList& existingNames);
