#pragma once
// Fixture builders for the device library: the demo library built by
// scripts/build-demo-library.sh, and small SQLite files made from SQL text.
#include <QString>

#include <string>

namespace dolvi::testlib {

// "<home>/Library/Application Support/DOLVI/Databases".
QString libraryFolder(const QString& home);
// The library folder of this test process's HOME.
QString libraryFolder();

// Runs scripts/build-demo-library.sh into home; false (with the script's output
// in *log) when it fails.
bool buildDemoLibrary(const QString& home, QString* log = nullptr);

// Empties this process's library folder and fills it with the demo library. The
// script runs once per process; later calls copy its files.
bool installDemoLibrary();

// Removes this process's library folder with everything in it.
void removeLibraryFolder();

// Creates (or extends) an SQLite file by running sql; false on any error.
bool runSql(const QString& path, const std::string& sql);

// SQL that makes the table named, whose rows are stored already, the table
// `definition` describes (its columns then those added), as ALTER TABLE ADD
// COLUMN does: the schema's text changes, the rows stay as stored and read
// the added columns' defaults. Thousands of ALTER statements would take a
// test minutes. Run it last in the file's SQL.
std::string addColumnsToStoredRows(const std::string& table, const std::string& definition);

// Writes bytes to path, replacing it (for files that are not databases).
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace dolvi::testlib
