/*
 * Keeps each setting under a fixed key in one QSettings store and returns a built-in default
 * whenever that key has never been written. Nothing is cached: every getter reads the store and
 * every setter writes to it, so a value set through one AppSettings object is seen by the next
 * read through any other. addConnector and removeConnector read the whole connector list, change
 * it and write it back, comparing types without regard to letter case. The update time limit is
 * clamped when it is read, so an out-of-range stored value never reaches the caller.
 */
#include "GUI/appsettings.h"

#include <QStringList>

namespace {

// A function-local static, so the default list is built once, on first use, and shared by every
// Connectors() call that finds no stored list.
const QList<QString>& defaultConnectors()
{
    static const QList<QString> list{"HDMI", "DVI", "BNC", "X3M", "X3F", "RJ45", "USB-A", "USB-B", "USB-C"};
    return list;
}

// Index of the first entry equal to type when both are lower-cased, or -1.
int indexOfType(const QList<QString>& list, const QString& type)
{
    // The type is lower-cased once, outside the loop; for example "usb-a" matches the stored
    // "USB-A" of the default list at index 6.
    const QString wanted = type.toLower();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toLower() == wanted)
            return i;
    }
    // An empty list also gives -1, which both callers read as "not found".
    return -1;
}

}  // namespace

// Every instance opens the same store under the same two names, which is what lets separate
// AppSettings objects share their values.
AppSettings::AppSettings() : settings_("KUVO", "DOLVI") {}

AppSettings::~AppSettings() = default;

// This returns a plain int, not AppTheme; with no stored value it is 0, the value of
// AppTheme::Light.
int AppSettings::theme() const { return settings_.value("Theme", 0).toInt(); }
void AppSettings::setTheme(AppTheme theme) { settings_.setValue("Theme", static_cast<int>(theme)); }

QString AppSettings::attribute1() const { return settings_.value("Attribute1", "Sysname").toString(); }
void AppSettings::setAttribute1(const QString& value) { settings_.setValue("Attribute1", value); }
bool AppSettings::attribute1Visible() const { return settings_.value("Attribute1Visible", false).toBool(); }
void AppSettings::setAttribute1Visible(bool hidden) { settings_.setValue("Attribute1Visible", hidden); }

QString AppSettings::comm1() const { return settings_.value("Comm1", "Power").toString(); }
void AppSettings::setComm1(const QString& value) { settings_.setValue("Comm1", value); }
bool AppSettings::comm1Visible() const { return settings_.value("Comm1Visible", false).toBool(); }
void AppSettings::setComm1Visible(bool hidden) { settings_.setValue("Comm1Visible", hidden); }

QString AppSettings::comm2() const { return settings_.value("Comm2", "Location").toString(); }
void AppSettings::setComm2(const QString& value) { settings_.setValue("Comm2", value); }
bool AppSettings::comm2Visible() const { return settings_.value("Comm2Visible", false).toBool(); }
void AppSettings::setComm2Visible(bool hidden) { settings_.setValue("Comm2Visible", hidden); }

QString AppSettings::comm3() const { return settings_.value("Comm3", "IP Address").toString(); }
void AppSettings::setComm3(const QString& value) { settings_.setValue("Comm3", value); }
bool AppSettings::comm3Visible() const { return settings_.value("Comm3Visible", false).toBool(); }
void AppSettings::setComm3Visible(bool hidden) { settings_.setValue("Comm3Visible", hidden); }

bool AppSettings::addFirstLastSpace() const { return settings_.value("AddFirstLastSpace", false).toBool(); }
void AppSettings::setAddFirstLastSpace(bool value) { settings_.setValue("AddFirstLastSpace", value); }
double AppSettings::blockWidth() const { return settings_.value("BlockWidth", 16.0).toDouble(); }
void AppSettings::setBlockWidth(double value) { settings_.setValue("BlockWidth", value); }
double AppSettings::spaceHeight() const { return settings_.value("SpaceHeight", 4.0).toDouble(); }
void AppSettings::setSpaceHeight(double value) { settings_.setValue("SpaceHeight", value); }

QList<QString> AppSettings::Connectors() const
{
    // The default is wrapped as a QStringList to match the type that is stored; with no stored
    // list this returns the nine defaults.
    return settings_.value("Connectors", QStringList(defaultConnectors())).toStringList();
}

void AppSettings::setConnectors(const QList<QString>& connectors)
{
    // This replaces the stored list as a whole, keeping the given order.
    settings_.setValue("Connectors", QStringList(connectors));
}

void AppSettings::addConnector(const QString& type)
{
    // A type already present in any letter case is not added again; for example, adding "hdmi"
    // leaves the default list unchanged.
    QList<QString> list = Connectors();
    if (indexOfType(list, type) >= 0)
        return;
    list.append(type);
    setConnectors(list);
}

void AppSettings::removeConnector(const QString& type)
{
    QList<QString> list = Connectors();
    const int index = indexOfType(list, type);
    if (index < 0)
        return;
    // Only the first case-insensitive match is removed, because indexOfType stops there;
    // duplicates written through setConnectors stay in the list.
    list.removeAt(index);
    setConnectors(list);
}

bool AppSettings::useMillimeters() const { return settings_.value("UseMillimeters", true).toBool(); }
void AppSettings::setUseMillimeters(bool value) { settings_.setValue("UseMillimeters", value); }

QString AppSettings::alignType() const { return settings_.value("AlignType", "Horizontal").toString(); }
void AppSettings::setAlignType(const QString& value) { settings_.setValue("AlignType", value); }
double AppSettings::alignDistance() const { return settings_.value("AlignDistance", 20.0).toDouble(); }
void AppSettings::setAlignDistance(double value) { settings_.setValue("AlignDistance", value); }

double AppSettings::FeatherHeight() const { return settings_.value("FeatherHeight", 6.4).toDouble(); }
void AppSettings::setFeatherHeight(double value) { settings_.setValue("FeatherHeight", value); }
double AppSettings::FeatherLegWidth() const { return settings_.value("FeatherLegWidth", 25).toDouble(); }
void AppSettings::setFeatherLegWidth(double value) { settings_.setValue("FeatherLegWidth", value); }
bool AppSettings::TwoLinesInText() const { return settings_.value("TwoLinesInText", false).toBool(); }
void AppSettings::setTwoLinesInText(bool value) { settings_.setValue("TwoLinesInText", value); }

double AppSettings::PatchPanelWidth() const { return settings_.value("PatchPanelWidth", 14.0).toDouble(); }
void AppSettings::setPatchPanelWidth(double value) { settings_.setValue("PatchPanelWidth", value); }
double AppSettings::TerminationPanelWidth() const { return settings_.value("TerminationPanelWidth", 14.0).toDouble(); }
void AppSettings::setTerminationPanelWidth(double value) { settings_.setValue("TerminationPanelWidth", value); }

// The version is compiled in rather than stored, so no setting can change the version that the
// update check compares against.
QString AppSettings::versionNumber() const { return QStringLiteral("0.9.6"); }

QString AppSettings::updateUrl() const
{
    // The built-in address is used only until UpdateUrl has been written.
    return settings_.value("UpdateUrl", "https://updates.dolvi-av.com/mac/mac_version.txt").toString();
}
void AppSettings::setUpdateUrl(const QString& value) { settings_.setValue("UpdateUrl", value); }
QString AppSettings::downloadUrl() const
{
    return settings_.value("DownloadUrl", "https://www.dolvi-av.com/download").toString();
}
void AppSettings::setDownloadUrl(const QString& value) { settings_.setValue("DownloadUrl", value); }
QString AppSettings::updateCaFile() const { return settings_.value("UpdateCaFile", QString()).toString(); }
void AppSettings::setUpdateCaFile(const QString& value) { settings_.setValue("UpdateCaFile", value); }
long AppSettings::updateTimeLimitMs() const
{
    // ok stays false when the stored value is not a number, so "abc" falls back to 5000 just as 0,
    // -1 or 9000 do, while 3000 is returned as it is.
    bool ok = false;
    const long long value = settings_.value("UpdateTimeLimitMs", 5000).toLongLong(&ok);
    // The check blocks the host: never longer than five seconds, never unlimited.
    if (!ok || value <= 0 || value > 5000)
        return 5000;
    // The value is at most 5000 here, so narrowing it to long cannot overflow even where long is
    // 32 bits.
    return static_cast<long>(value);
}
// The value is stored as qlonglong to match the toLongLong read; values outside 1 to 5000 stay in
// the store but are replaced when read.
void AppSettings::setUpdateTimeLimitMs(long value) { settings_.setValue("UpdateTimeLimitMs", static_cast<qlonglong>(value)); }
