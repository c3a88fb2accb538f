// The smaller readers of stored texts, one chosen by the input's first byte:
// the panels window's connector-name file, a library number column, the
// library file of a manufacturer's name, the settings file and the
// next-free-number functions.
#include "fuzz_target.h"

#include "Classes/AutoCAD/DeviceNaming.h"
#include "Classes/Cables/CableNumbers.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/blockcalculations.h"
#include "GUI/panels/panels.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <climits>
#include <cmath>

namespace fuzz_texts {

// Reads the bytes as UTF-8 text, so any byte sequence becomes some string for the readers below.
QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Puts the bytes in a scratch file and reads it as the connector-name file.
void connectorFile(const uint8_t* data, size_t size)
{
    const QString path = dolvi::fuzz::scratchFile(QStringLiteral("connectors.txt"));
    if (!dolvi::fuzz::writeFile(path, data, size))
        return;
    const ConnectorFile file = ReadConnectorFile(path);
    // Holds only when ok is true exactly when error is empty: ok with no error passes, not ok with
    // a reason passes, and ok with a reason or refused without one fails.
    dolvi::fuzz::check(file.ok != !file.error.isEmpty(), "a file is read or refused with a reason");
    for (const QString& name : file.names)
        dolvi::fuzz::check(!name.isEmpty() && name == name.trimmed(), "names are trimmed and not empty");
}

void numberColumn(const uint8_t* data, size_t size)
{
    const std::string column(reinterpret_cast<const char*>(data), size);
    // The default of -7.5 is what a column that is not a number reads as; the check fails only
    // when some text, such as an infinity or not-a-number spelling, gets through as a non-finite
    // value.
    const double value = SqliteMethods::GetDouble(column, -7.5);
    dolvi::fuzz::check(std::isfinite(value), "a number column reads as a finite number or the default");
}

void libraryPath(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string path = SqliteMethods::GetDatabasePath(name);
    // An empty path is the name refused, and nothing more is checked.
    if (path.empty())
        return;
    const QString folder = QString::fromStdString(SqliteMethods::LibraryFolder());
    const QFileInfo file(QString::fromStdString(path));
    // Both tests must hold: the file sits directly in the library folder, and the path is exactly
    // folder, slash, name and ".xml". A name such as "../x" fails the first, since its file's
    // folder is the library folder's parent.
    dolvi::fuzz::check(file.absolutePath() == QFileInfo(folder).absoluteFilePath() &&
                           path == SqliteMethods::LibraryFolder() + "/" + name + ".xml",
                       "the library path of \"" + name + "\" stays in its folder: " + path);
}

void settingsFile(const uint8_t* data, size_t size)
{
    // Writes the input over the file QSettings uses for these names; setUp points HOME and
    // XDG_CONFIG_HOME at the scratch folder, so this file lies there.
    const QString path = QSettings(QStringLiteral("KUVO"), QStringLiteral("DOLVI")).fileName();
    if (!dolvi::fuzz::writeFile(path, data, size))
        return;
    AppSettings settings;
    // Each getter is called for its parsing alone; the values are not checked, only that reading
    // them does not crash.
    settings.theme();
    settings.attribute1();
    settings.comm1();
    settings.comm2();
    settings.comm3();
    settings.attribute1Visible();
    settings.addFirstLastSpace();
    settings.blockWidth();
    settings.Connectors();
    settings.useMillimeters();
    settings.alignType();
    settings.alignDistance();
    settings.FeatherHeight();
    settings.FeatherLegWidth();
    settings.TwoLinesInText();
    settings.PatchPanelWidth();
    settings.TerminationPanelWidth();
    BlockCalculations::GetBlockHeight(settings, {}, {});
}

// Lines: the prefix, the suffix, then the names in the drawing. The proposal
// lies in 1..limit and no name holds it.
void nextFreeNumbers(const uint8_t* data, size_t size)
{
    // Missing lines read as empty through value(), so an empty input gives an empty prefix and
    // suffix and no names.
    QStringList lines = text(data, size).split(QLatin1Char('\n'));
    const QString prefix = lines.value(0);
    const QString suffix = lines.value(1);
    const QStringList names = lines.mid(2);
    // Judges whether a number is taken without the code under test: the part between prefix and
    // suffix must be all decimal digits whose value equals the number, leading zeros allowed, so
    // "007" counts as 7.
    const auto inUse = [&](qint64 number) {
        for (const QString& name : names) {
            // The size test keeps prefix and suffix from overlapping: prefix "AB" and suffix "BC"
            // match "ABC", but its 3 characters are fewer than 4, so it is skipped.
            if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() < prefix.size() + suffix.size())
                continue;
            const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
            qint64 value = 0;
            bool decimal = !digits.isEmpty();
            for (const QChar c : digits) {
                // Once value exceeds number, more digits only make it larger, so reading stops,
                // which also keeps long digit runs from overflowing qint64.
                if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > number) {
                    decimal = false;
                    break;
                }
                value = value * 10 + (c.unicode() - '0');
            }
            if (decimal && value == number)
                return true;
        }
        return false;
    };
    if (const std::optional<int> next = NextFreeNumber(prefix, names)) {
        dolvi::fuzz::check(*next >= 1, "a system name's number is 1 or more");
        // This NextFreeNumber is given no suffix, so freeness is checked only when the suffix is
        // empty.
        dolvi::fuzz::check(suffix.isEmpty() ? !inUse(*next) : true, "the proposed number is free");
    }
    // One cable per name, with only its number set.
    QList<CableItem> cables;
    for (const QString& name : names) {
        CableItem cable;
        cable.CableNumber = name;
        cables << cable;
    }
    if (const std::optional<qlonglong> next = CableNumbers::NextFreeNumber(cables, prefix, suffix)) {
        dolvi::fuzz::check(*next >= 1 && *next <= CableNumbers::kMaxStartNumber,
                           "a cable number lies between 1 and the window's largest");
        dolvi::fuzz::check(!inUse(*next), "the proposed cable number is free");
    }
}

}  // namespace fuzz_texts

DOLVI_FUZZ_TARGET(texts)
{
    using namespace fuzz_texts;
    // An empty input has no selector byte and is ignored.
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    // The first byte picks the reader and the rest is its input: a first byte of 7 gives 7 % 5 =
    // 2, the library path.
    switch (data[0] % 5) {
    case 0: connectorFile(rest, length); break;
    case 1: numberColumn(rest, length); break;
    case 2: libraryPath(rest, length); break;
    case 3: settingsFile(rest, length); break;
    default: nextFreeNumbers(rest, length); break;
    }
    return 0;
}
