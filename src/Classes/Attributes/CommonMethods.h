#pragma once
// Helpers over the drawing database that every drawing operation uses: attribute
// definitions, model space, uniquely named block records, attributes from a block
// definition, the connector-end text of the cable report, the string conversions
// between the three string families, and the interactive selections.
//
// Writers here take no document lock: the operation that calls them holds it.
#include "hostsdk.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CommonMethods {
public:
    // Passed where a new system name (or cable number) is expected: leave the name
    // as it is and write only the other fields.
    static constexpr const char* kNameNotChanged = "dolvi_sysname_not_changed";

    // A new centred attribute definition, position locked in the block, not yet in
    // any database: the caller appends it to a block definition or deletes it.
    // The three texts are UTF-8 (std::range_error on bytes that are not).
    static AcDbAttributeDefinition* AttributeAdd(const AcGePoint3d& point, const std::string& layer,
                                                 const std::string& tag, const std::string& text,
                                                 double height, bool invisible);
    // As AttributeAdd, but right-aligned and with the position not locked.
    static AcDbAttributeDefinition* AttributeAddRight(const AcGePoint3d& point, const std::string& layer,
                                                      const std::string& tag, const std::string& text,
                                                      double height, bool invisible);

    // Opens "*Model_Space" of db in the given mode into out (set only on success).
    // The caller closes the record.
    static Acad::ErrorStatus GetModelSpace(AcDbBlockTableRecord*& out, AcDbDatabase* db, AcDb::OpenMode mode);

    // A new block record named base + "_" + n (the smallest n from 1 the table does
    // not hold), added to table (open for write) and returned open for write; the
    // caller closes the record and the table. When the host refuses the record
    // (a name with characters it forbids, a table not open for write) the result
    // is null, the record is gone, the table has been CLOSED here and the caller
    // must neither use nor close it; status (when given) tells why.
    static AcDbBlockTableRecord* CreateUniqueBlock(AcDbDatabase* db, QString base, AcDbBlockTable* table,
                                                   Acad::ErrorStatus* status = nullptr);
    // The same with the table in a holder, so that there is one owner on every
    // path: on failure the holder is emptied (the table closed once), on success it
    // still holds the open table.
    static AcDbBlockTableRecord* CreateUniqueBlock(AcDbDatabase* db, QString base,
                                                   DrawingScopes::OpenedObject<AcDbBlockTable>& table,
                                                   Acad::ErrorStatus* status = nullptr);

    // Gives the reference one attribute per attribute definition of blockDefinition
    // whose tag is in tags (exact), in the definition's order. The reference is
    // upgraded to write and stays open for the caller. space is not used.
    static Acad::ErrorStatus UpdateAttributes(std::vector<std::wstring> tags, AcDbBlockReference* reference,
                                              AcDbBlockTableRecord* space, AcDbObjectId blockDefinition);

    // The connector-end text of the cable report: name|connector|port||location|model.
    static AcString MakeXDataString(const ConnectorInfo& info);

    // UTF-8 to UTF-16 code units, one per wide character; std::range_error on
    // bytes that are not valid UTF-8.
    static std::wstring Utf8ToWstring(const std::string& text);
    // Each UTF-16 code unit widened to one wide character (surrogates not paired).
    static AcString formatQStringToAcString(const QString& text);
    // Prints the text on the host's command line as it stands (messages start
    // with their own "\n").
    static void PrintLine(const QString& text);
    // The strings concatenated without separator, then widened as above.
    static AcString formatStringToAcString(const QList<QString>& parts);
    // Each code unit widened, then a terminating zero: for host calls taking const wchar_t*.
    static std::vector<wchar_t> QStringToWCharBuffer(const QString& text);
    // Drawing text back to a Qt string. Texts this program writes hold UTF-16 code
    // units widened one by one; texts from elsewhere hold whole code points. Both
    // come back as the same Qt string, and no value makes the reader throw.
    static QString WideToQString(const std::wstring& wide);
    static QString WideToQString(const ACHAR* wide);
    static QString WideToQString(std::wstring_view wide);

    // Drawing texts read back once per operation and shared by every value that
    // reads the same (a room, a port, a model): the rows of a long list then
    // hold one copy of each, and copying a row touches memory already at hand.
    // Texts that are unique anyway (numbers, names) gain nothing here.
    class SharedTexts {
    public:
        // WideToQString(wide), the same text for the same characters.
        QString Get(std::wstring_view wide);

    private:
        QString buffer_;  // the text looked up, converted without allocating
        QSet<QString> texts_;
    };

    // The first eight UTF-16 code units of text as one number, the first in the
    // highest bits and missing ones as zero. A smaller key means a text that
    // comes first by QString's ordering (code units compared one by one, a text
    // before the longer ones it begins); equal keys leave the order to the whole
    // texts. Sorting long lists by it keeps most comparisons out of the texts'
    // memory.
    static unsigned __int128 OrderKey(const QString& text);

    // Asks the system to back the array's memory with huge pages, before any of
    // it is written. The rows of a list of a hundred thousand blocks fill tens
    // of megabytes that the C library maps afresh for every build; taken 4 KB
    // at a time, each page costs a trap into the system on its first write,
    // which on a virtual machine costs more than filling the page. Arrays under
    // the C library's largest mapping threshold (32 MB) come from memory it
    // keeps and reuses, and are left alone. A hint only: a system without huge
    // pages changes nothing.
    static void AdviseHugePages(const void* data, std::size_t bytes);
    template <class Array>
    static void AdviseHugePages(const Array& array)
    {
        AdviseHugePages(array.data(), static_cast<std::size_t>(array.capacity()) * sizeof(*array.data()));
    }
    // list.append(item), growing a list that has become large into memory so
    // advised: the items move once into the new memory, as when the list grows
    // by itself, but the new pages are not taken one by one. Past its first
    // megabyte a list grows straight to the size the advice starts at: the
    // sizes in between would each be mapped afresh or not, as the C library's
    // history of the process decides, and pages never written cost nothing.
    template <class T>
    static void AppendToLargeList(QList<T>& list, T&& item)
    {
        constexpr std::size_t kGrownFrom = std::size_t{1} << 20;
        constexpr std::size_t kAdvisedSize = std::size_t{32} << 20;  // the threshold above
        const auto bytes = static_cast<std::size_t>(list.capacity()) * sizeof(T);
        if (list.size() == list.capacity() && bytes >= kGrownFrom) {
            QList<T> grown;
            grown.reserve(std::max(list.capacity() * 2, static_cast<qsizetype>(kAdvisedSize / sizeof(T) + 1)));
            AdviseHugePages(grown);
            for (T& kept : list)
                grown.append(std::move(kept));
            list.swap(grown);
        }
        list.append(std::move(item));
    }

    // Entries of a caller's array found by a hash of their keys: an open table of
    // (hash, index) pairs. Looking up and growing read only the table; an
    // entry's own memory, which lies all over a long list's, is reached only
    // where the hashes agree. Unlike a hash of the keys themselves, growing it
    // never hashes a key again.
    class IndexTable {
    public:
        // The index added before under this hash for which same(index) holds;
        // when there is none, index is added and returned.
        template <class Same>
        std::size_t FindOrAdd(std::uint32_t hash, std::size_t index, Same&& same)
        {
            for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
                Slot& slot = slots_[at];
                if (slot.entry == 0) {
                    slot = {hash, static_cast<std::uint32_t>(index + 1)};
                    if (++count_ * 2 > slots_.size())
                        Grow();
                    return index;
                }
                if (slot.hash == hash && same(std::size_t{slot.entry} - 1))
                    return std::size_t{slot.entry} - 1;
            }
        }

        // Asks for the memory FindOrAdd(hash, ...) starts at, so that a caller
        // with other work to do first finds it at hand.
        void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t entry = 0;  // the index + 1; 0: empty (lists stay far below 2^32 entries)
        };
        void Grow();

        std::vector<Slot> slots_ = std::vector<Slot>(1024);  // a power of two
        std::size_t count_ = 0;
    };

    // A rack position ("<rack>, Unit N, FRONT|REAR|SIDE") in the rack oldName,
    // its rack (RackOfLocation) being oldName as a whole, with that part
    // replaced by newName and the unit number and the view word kept; false, and
    // out untouched, for any other location. Renaming "R1" leaves "R10, Unit 1,
    // FRONT" and "R1 Hall, Unit 3, REAR" alone, and a location that is no rack
    // position (a room "Hall", "Hall 2") is no rack's and never changes. Block
    // and cable locations follow racks by this one rule.
    static bool ReplaceLocationName(const QString& location, const QString& oldName, const QString& newName,
                                    QString& out);
    // The rack of a location rack placement wrote ("<rack>, Unit N,
    // FRONT|REAR|SIDE"): the whole text before ", Unit N"; empty for any other
    // location. "R10, Unit 2, REAR" is in "R10", never in "R1".
    static QString RackOfLocation(const QString& location);

    // Wide characters read as Unicode scalar values, encoded as UTF-8;
    // std::range_error on a surrogate or a value above U+10FFFF.
    static std::string AcStringToStdString(const AcString& text);

    // The interactive selections; each frees its selection set before it returns
    // and reports on the command line.
    static AcDbObjectId SelectSingleBlockReference();
    static std::vector<AcDbObjectId> SelectMultipleBlockReferences();
    static std::vector<AcDbObjectId> SelectSinglePolyline();
    static std::vector<AcDbObjectId> SelectMultiplePolylines();
    static std::vector<AcDbObjectId> SelectMultipleObjects();
};
