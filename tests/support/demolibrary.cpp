/*
 * Builds and installs SQLite fixtures for tests that read the device library. The demo library is
 * made by a shell script, run only the first time a process needs it, into a temporary home. It is
 * then copied into the library folder under the test process's HOME. A function-static keeps the
 * built folder alive, so later installs only copy files. Separate helpers run SQL text against an
 * SQLite file (including a schema rewrite that adds columns without touching stored rows) and
 * write plain files.
 */
#include "demolibrary.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include "testpaths.h"

namespace dolvi::testlib {

QString libraryFolder(const QString& home)
{
    return home + QStringLiteral("/Library/Application Support/DOLVI/Databases");
}

QString libraryFolder()
{
    return libraryFolder(testenv::home());
}

bool buildDemoLibrary(const QString& home, QString* log)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(DOLVI_SOURCE_DIR "/scripts/build-demo-library.sh"), home});
    // The script gets 60 s (60000 ms); on a timeout `finished` is false and the build counts as
    // failed, with whatever output was read so far in *log.
    const bool finished = process.waitForFinished(60000);
    if (log)
        *log = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void removeLibraryFolder()
{
    QDir(testenv::home() + QStringLiteral("/Library")).removeRecursively();
}

bool installDemoLibrary()
{
    // Set only after a successful build, so a failed build is tried again on the next call; the
    // folder lives until the process ends.
    static std::unique_ptr<QTemporaryDir> built;
    if (!built) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid() || !buildDemoLibrary(dir->path()))
            return false;
        built = std::move(dir);
    }
    // The target is emptied first because QFile::copy does not overwrite an existing file, and
    // stale databases from an earlier test must not survive.
    removeLibraryFolder();
    const QString target = libraryFolder();
    if (!QDir().mkpath(target))
        return false;
    const QDir source(libraryFolder(built->path()));
    // Only regular files at the top of the built folder are copied; the first failed copy aborts
    // with false.
    for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
        if (!QFile::copy(file.absoluteFilePath(), target + QLatin1Char('/') + file.fileName()))
            return false;
    }
    return true;
}

bool runSql(const QString& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // sqlite3_open can hand back a handle even when it fails, so it is closed here too.
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // The error text is discarded; sqlite3_free accepts null when the statement succeeded.
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

std::string addColumnsToStoredRows(const std::string& table, const std::string& definition)
{
    std::string quoted;
    // Doubling each single quote lets the CREATE statement sit inside the SQL string literal
    // below; for example DEFAULT 'x' becomes DEFAULT ''x''.
    for (char c : "CREATE TABLE " + table + " (" + definition + ")")
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // A new schema version makes every connection read the schema anew.
    return "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '" + quoted + "' WHERE type = 'table' AND "
           "name = '" + table + "'; PRAGMA writable_schema = OFF; PRAGMA schema_version = 1000;";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure.
    return file.write(bytes) == bytes.size();
}

}  // namespace dolvi::testlib
