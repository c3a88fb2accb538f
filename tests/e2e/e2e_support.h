// Runs the stand-in host program the way the end-to-end tests need it:
// headless, with the test's HOME (settings and library folder), on a script
// written into the test's folder; and reads what ezdxf reports of the saved
// drawing.
#pragma once

#include "demolibrary.h"
#include "ezdxf.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <hostsdk/testing.h>
#include "hostsdk.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <sys/resource.h>
#include "testpaths.h"

namespace dolvi::e2e {

// Runs dolvi-host in `workDir` on the script file `scriptPath` with `args`
// (the drawing, module and save options). True when the host ran the whole
// script and exited with 0; `output` holds what it printed either way.
// addressSpaceKiB, when not 0, caps the host's address space (RLIMIT_AS): a run
// that would take gigabytes then fails inside the host instead of taking the
// machine's memory from everything else running on it.
inline bool runHostOnScriptFile(const QString& workDir, const QString& scriptPath, const QStringList& args,
                                QString& output, int limitMs = dolvi::testenv::readerWaitMs(),
                                long addressSpaceKiB = 0)
{
    QProcess host;
    if (addressSpaceKiB > 0)
        host.setChildProcessModifier([addressSpaceKiB] {
            const rlim_t bytes = static_cast<rlim_t>(addressSpaceKiB) * 1024;
            const struct rlimit cap {bytes, bytes};
            setrlimit(RLIMIT_AS, &cap);
        });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dolvi::testenv::home());
    env.insert("XDG_CONFIG_HOME", dolvi::testenv::home() + "/.config");
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(workDir);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-host"),
               args + QStringList{"--script", scriptPath, "--timeout", "20000"});
    const bool finished = host.waitForFinished(limitMs);
    output = QString::fromUtf8(host.readAll());
    return finished && host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0;
}

// The bound on the host's peak resident size in the bad-input runs, in KiB:
// 512 MiB, and four times that in an address-sanitizer build, whose shadow
// memory and quarantine of freed blocks add to every allocation.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kHostPeakBoundKiB = 4L * 512 * 1024;
#else
inline constexpr long kHostPeakBoundKiB = 512L * 1024;
#endif

// The largest peak resident size of this test's children reaped so far, in
// KiB: an upper bound for the host's own after a run.
inline long ChildrenPeakKiB()
{
    struct rusage usage {};
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : -1;
}

// The processor time (user and system) of this test's children reaped so far,
// in milliseconds: the difference over one run is the host's own, whatever
// else the machine is doing.
inline long long ChildrenCpuMs()
{
    struct rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Writes `script` as `dir/scriptName` and runs dolvi-host on it in that folder.
inline bool runHost(const QTemporaryDir& dir, const QString& scriptName, const QString& script,
                    const QStringList& args, QString& output, long addressSpaceKiB = 0)
{
    QFile file(dir.filePath(scriptName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(script.toUtf8());
    file.close();
    return runHostOnScriptFile(dir.path(), file.fileName(), args, output, dolvi::testenv::readerWaitMs(),
                               addressSpaceKiB);
}

// A test with a folder of its own for its scripts and drawings.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
};

// A test whose host reads the demo library (installed in the test's HOME), on a
// stand-in with nothing left of earlier tests.
class DemoLibraryTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HostTest::SetUp());
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        hostsdk::testing::reset();
    }
};

// The handle of an object as the script's "pick" and ezdxf write it.
inline QString Hex(const AcDbObjectId& id)
{
    return QString::number(static_cast<qulonglong>(id.asOldId()), 16).toUpper();
}

// Reads `file` with ezdxf into `doc`; a failure when ezdxf cannot read it or
// its audit finds errors.
inline ::testing::AssertionResult InspectSaved(const QString& file, QJsonObject& doc)
{
    QString problem;
    doc = dolvi::fixtures::inspectWithEzdxf(file, problem);
    if (doc.isEmpty())
        return ::testing::AssertionFailure() << "ezdxf could not read " << file.toStdString() << ": "
                                             << problem.toStdString();
    const QJsonArray audit = doc["audit_errors"].toArray();
    if (!audit.isEmpty())
        return ::testing::AssertionFailure() << "ezdxf audit of " << file.toStdString() << ": "
                                             << QJsonDocument(audit).toJson().toStdString();
    return ::testing::AssertionSuccess();
}

// The first reference of `block` in ezdxf's model space; empty when there is none.
inline QJsonObject InsertOf(const QJsonArray& modelspace, const QString& block)
{
    for (const QJsonValue& v : modelspace) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() == "INSERT" && e["block"].toString() == block)
            return e;
    }
    return {};
}

// The attributes of a reference read by ezdxf, text by tag.
inline QMap<QString, QString> Attribs(const QJsonObject& insert)
{
    QMap<QString, QString> out;
    for (const QJsonValue& v : insert["attribs"].toArray())
        out.insert(v.toObject()["tag"].toString(), v.toObject()["text"].toString());
    return out;
}

// The records (extended data) of an entity read by ezdxf, each as
// "application:values".
inline QStringList RecordsOf(const QJsonObject& entity)
{
    QStringList records;
    const QJsonObject xdata = entity["xdata"].toObject();
    for (auto app = xdata.begin(); app != xdata.end(); ++app)
        records << app.key() + ":" +
                       QString::fromUtf8(QJsonDocument(app.value().toArray()).toJson(QJsonDocument::Compact));
    return records;
}

// What a saved drawing holds, each list sorted: every attribute of every block
// reference as "block TAG=text", the system names on the blocks, the
// multiline texts (number texts and labels) and the records of every entity
// as "application:values".
struct SavedDrawing {
    QStringList attributes, names, texts, records;
};

inline ::testing::AssertionResult ReadSaved(const QString& file, SavedDrawing& saved)
{
    QJsonObject drawing;
    if (::testing::AssertionResult read = InspectSaved(file, drawing); !read)
        return read;
    saved = {};
    for (const auto& v : drawing["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "INSERT") {
            for (const auto& a : e["attribs"].toArray()) {
                const QJsonObject attribute = a.toObject();
                saved.attributes << e["block"].toString() + " " + attribute["tag"].toString() + "=" +
                                        attribute["text"].toString();
                if (attribute["tag"] == "SYSNAME")
                    saved.names << attribute["text"].toString();
            }
        } else if (e["type"] == "MTEXT") {
            saved.texts << e["text"].toString();
        }
        saved.records << RecordsOf(e);
    }
    saved.attributes.sort();
    saved.names.sort();
    saved.texts.sort();
    saved.records.sort();
    return ::testing::AssertionSuccess();
}

// The lengths of the horizontal border lines of a block definition read by
// ezdxf (its top and bottom: the block's width), in drawing order.
inline QList<double> BorderWidths(const QJsonObject& doc, const QString& block)
{
    QList<double> widths;
    for (const QJsonValue& v : doc["blocks"].toObject()[block].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "LINE" && e["layer"] == "Device_Border" && e["start"].toArray()[1] == e["end"].toArray()[1])
            widths << std::fabs(e["end"].toArray()[0].toDouble() - e["start"].toArray()[0].toDouble());
    }
    return widths;
}

// The block references of a saved drawing by what they are, each as one line:
// rack views ("block rack view size"), devices drawn into a rack ("block
// sysname location"), patch panels ("block name type quantity") and the other
// devices ("sysname location"), in drawing order.
struct ReferencesByKind {
    QStringList rackViews, inRack, patchPanels, devices;
};

inline ReferencesByKind SortReferences(const QJsonArray& modelspace)
{
    ReferencesByKind out;
    for (const QJsonValue& v : modelspace) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() != "INSERT")
            continue;
        const QMap<QString, QString> a = Attribs(e);
        const QString block = e["block"].toString();
        if (a.contains("RACKNAME"))
            out.rackViews << block + " " + a["RACKNAME"] + " " + a["RACKVIEW"] + " " + a["SIZE"];
        else if (a.contains("RACK"))
            out.inRack << block + " " + a["SYSNAME"] + " " + a["LOCATION"];
        else if (a.contains("PATCHNAME"))
            out.patchPanels << block + " " + a["PATCHNAME"] + " " + a["TYPE"] + " " + a["QUANTITY"];
        else if (a.contains("SYSNAME"))
            out.devices << a["SYSNAME"] + " " + a["LOCATION"];
    }
    return out;
}

// The project database beside a drawing in `folder`, as the schemes manager
// makes it, with one project attribute ("Room") valued for the devices of
// `rooms`: each row is the system name, manufacturer, model and value.
inline ::testing::AssertionResult WriteRooms(const QTemporaryDir& folder,
                                             const std::vector<std::array<std::string, 4>>& rooms)
{
    const std::string project = folder.filePath("DolviParameters.sqlite3").toStdString();
    if (!SqliteMethods::RunQuery(
            project, "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter "
                     "VARCHAR(200)); CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "sysname STRING, manufacturer STRING, model STRING, value STRING, parameter INTEGER, FOREIGN "
                     "KEY(parameter) REFERENCES Parameters(id));") ||
        !SqliteMethods::RunQuery(project, "INSERT INTO Parameters(parameter) VALUES ('Room')"))
        return ::testing::AssertionFailure() << "the project database " << project << " cannot be made";
    for (const auto& [sysname, manufacturer, model, value] : rooms)
        if (!SqliteMethods::RunQuery(
                project,
                "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, 1)",
                {sysname, manufacturer, model, value}))
            return ::testing::AssertionFailure() << "the room of " << sysname << " cannot be written";
    return ::testing::AssertionSuccess();
}

// The rows of a workbook's sheet as openpyxl reads them, each cell by its
// column's header; an empty cell reads as "".
inline QList<QMap<QString, QString>> RowsByHeader(const QJsonObject& book, const QString& sheet)
{
    QList<QMap<QString, QString>> rows;
    const QJsonArray all = book["sheet"].toObject()[sheet].toObject()["rows"].toArray();
    if (all.isEmpty())
        return rows;
    const QJsonArray header = all[0].toArray();
    for (int r = 1; r < all.size(); ++r) {
        QMap<QString, QString> row;
        const QJsonArray cells = all[r].toArray();
        for (int c = 0; c < header.size() && c < cells.size(); ++c) {
            const QJsonValue value = cells[c].toObject()["value"];
            row[header[c].toObject()["value"].toString()] = value.isDouble() ? QString::number(value.toDouble())
                                                                               : value.toString();
        }
        rows << row;
    }
    return rows;
}

// Chosen columns of every row, joined by "|".
inline QStringList Columns(const QList<QMap<QString, QString>>& rows, const QStringList& columns)
{
    QStringList out;
    for (const auto& row : rows) {
        QStringList cells;
        for (const QString& c : columns)
            cells << row.value(c);
        out << cells.join('|');
    }
    return out;
}

// An exported equipment list's "Equipment" sheet, read by openpyxl, as
// "Sysname=Room", sorted.
inline ::testing::AssertionResult ExportedRooms(const QString& book, QStringList& rooms)
{
    QString problem;
    const QJsonObject workbook = dolvi::fixtures::inspectWithOpenpyxl(book, problem);
    if (workbook.isEmpty())
        return ::testing::AssertionFailure() << "openpyxl: " << problem.toStdString();
    const QJsonArray rows = workbook["sheet"].toObject()["Equipment"].toObject()["rows"].toArray();
    if (rows.isEmpty())
        return ::testing::AssertionFailure() << "no rows in " << book.toStdString();
    QStringList header;
    for (const auto& cell : rows[0].toArray())
        header << cell.toObject()["value"].toString();
    const qsizetype sysname = header.indexOf("Sysname"), room = header.indexOf("Room");
    if (sysname < 0 || room < 0)
        return ::testing::AssertionFailure() << "columns: " << header.join("|").toStdString();
    rooms.clear();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QJsonArray cells = rows[i].toArray();
        rooms << cells[sysname].toObject()["value"].toString() + "=" + cells[room].toObject()["value"].toString();
    }
    rooms.sort();
    return ::testing::AssertionSuccess();
}

// The rows of a project database as "Sysname=Room", sorted; none when the
// file is not there.
inline QStringList ProjectRooms(const QString& database)
{
    if (!QFileInfo::exists(database))
        return {};
    QStringList rooms;
    for (const std::string& row : SqliteMethods::ReturnList(
             database.toStdString(), "SELECT sysname || '=' || value AS r FROM Devices", "r"))
        rooms << QString::fromStdString(row);
    rooms.sort();
    return rooms;
}

}  // namespace dolvi::e2e
