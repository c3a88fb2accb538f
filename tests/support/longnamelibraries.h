#pragma once
// Library files whose model names are 27,000 characters long, made at test
// time: a Model column added with a long default after the rows were stored
// reads that text in every row while the file holds it once. Every search key
// the tests type ("a", "ab", "abc") is in the names' first 256 characters.
#include <string>

namespace dolvi::testlib {

// 27,000 characters: "abcdefghij" again and again.
inline const std::string& longModelName()
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < 27000)
            t += "abcdefghij";
        return t;
    }();
    return text;
}

// A second name that begins as the long one for 300 characters: a list that
// shows the first 256 shows its row as the long one's rows.
inline std::string secondLongModelName()
{
    return longModelName().substr(0, 300) + "-TWO";
}

// The rows of every long-name library.
constexpr int kLongNameRows = 2300;

inline std::string longNameOptionTables()
{
    return "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
           "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
           " OptName TEXT);";
}

inline std::string longNameDeviceColumns()
{
    return "Manufacturer TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT, Power TEXT, Options TEXT, "
           "Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT";
}

// "WITH RECURSIVE c(x) ..." counting 1 to count.
inline std::string countTo(int count)
{
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(count) + ")";
}

// SQL of a maker whose device table holds kLongNameRows devices (Mod LC-MANY,
// "one of many") stored before their Model column was added with the long
// default, then one of the second name (Mod LC-TWO, "the second"); and a
// group "Short" of one short name.
inline std::string searchedLongNameLibrary(const std::string& maker)
{
    return longNameOptionTables() + "CREATE TABLE Full_Table (" + longNameDeviceColumns() + ");" +
           countTo(kLongNameRows) + " INSERT INTO Full_Table SELECT '" + maker + "', '" + maker +
           "', 'LC-MANY', 'LC', '', '', '5', '', '', '', '', 'one of many' FROM c;"
           "ALTER TABLE Full_Table ADD COLUMN Model TEXT DEFAULT '" + longModelName() + "';"
           "INSERT INTO Full_Table VALUES ('" + maker + "', '" + maker + "', 'LC-TWO', 'LC', 'LAN:1_RJ45(Net)', '',"
           " '5', '', '', '', '', 'the second', '" + secondLongModelName() + "');"
           "CREATE TABLE Short (Model TEXT); INSERT INTO Short VALUES ('S-1');";
}

// SQL of the maker "Groupco" whose group "Cameras" holds kLongNameRows models
// stored before the group's Model column was added with the long default,
// then the second name; its device table has one row of each name (Mod
// GC-MANY, "one of many"; GC-TWO, "the second").
inline std::string groupLongNameLibrary()
{
    return longNameOptionTables() + "CREATE TABLE Full_Table (" + longNameDeviceColumns() + ", Model TEXT);"
           "INSERT INTO Full_Table VALUES ('Groupco', 'Groupco', 'GC-MANY', 'GC', '', '', '5', '', '', '', '',"
           " 'one of many', '" + longModelName() + "');"
           "INSERT INTO Full_Table VALUES ('Groupco', 'Groupco', 'GC-TWO', 'GC', 'LAN:1_RJ45(Net)', '', '5', '', '',"
           " '', '', 'the second', '" + secondLongModelName() + "');"
           "CREATE TABLE Cameras (n INTEGER);" + countTo(kLongNameRows) + " INSERT INTO Cameras SELECT x FROM c;"
           "ALTER TABLE Cameras ADD COLUMN Model TEXT DEFAULT '" + longModelName() + "';"
           "INSERT INTO Cameras VALUES (0, '" + secondLongModelName() + "');";
}

}  // namespace dolvi::testlib
