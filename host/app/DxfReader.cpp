// Reads DXF files into a new database. dxflib reads the group pairs; this file
// checks the file's shape first (so a truncated or foreign file gets a message
// with its line number) and builds the objects from the pairs, because dxflib's
// own entity callbacks drop what the drawing needs back: handles, attribute
// definitions, attribute flags, and XData in its entity's place.
#include "DxfFile.h"
#include "DxfText.h"

#include <hostsdk/dbinternal.h>
#include <hostsdk/entities.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

namespace dolvihost::dxf {
namespace {

using Handle = Adesk::UInt64;
constexpr double kDegToRad = 0.017453292519943295;
// dxflib reads lines into a buffer of this size; longer lines would shift its
// pairs, so a file with a longer value is read from this file's own pairs.
constexpr int kMaxLine = 1022;

struct Pair {
    int code = 0;
    std::string value;
    int line = 0;  // line of the group code in the file
};

// A failure of the file, with the line it was found at.
struct LoadError : std::runtime_error {
    LoadError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

// The file's lines in pairs, checked: group codes are integers, an even
// number of lines, and the last pair "0 / EOF". longValues tells whether a
// value is too long for dxflib's line buffer.
std::vector<Pair> lexCheck(const QByteArray& bytes, bool& longValues)
{
    longValues = false;
    if (bytes.isEmpty()) throw LoadError(0, "the file is empty");
    if (bytes.contains('\0')) throw LoadError(0, "not a DXF file (binary content; only ASCII DXF is read)");
    // The lines are read in place: a drawing of tens of thousands of objects
    // has hundreds of thousands of lines, and a copy of each would cost more
    // than reading them.
    const QByteArrayView text(bytes);
    qsizetype end = text.size();
    if (text.endsWith('\n')) --end;  // a final line break ends the last line, it starts none
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<size_t>(text.count('\n') / 2 + 1));
    qsizetype pos = 0;
    int lineNumber = 0;
    // The next line without its break and carriage return; false past the end.
    auto nextLine = [&](QByteArrayView& line) {
        if (pos > end) return false;
        qsizetype stop = text.indexOf('\n', pos);
        if (stop < 0 || stop > end) stop = end;
        line = text.sliced(pos, stop - pos);
        if (line.endsWith('\r')) line.chop(1);
        pos = stop + 1;
        ++lineNumber;
        return true;
    };
    QByteArrayView codeLine, value;
    while (nextLine(codeLine)) {
        const int i = lineNumber - 1;
        if (codeLine.size() > kMaxLine) throw LoadError(i + 1, "line too long for a DXF group code");
        bool ok = false;
        const int code = codeLine.trimmed().toInt(&ok);
        if (!ok || code < 0 || code > 1071) {
            if (pairs.empty()) throw LoadError(i + 1, "not a DXF file (the first line is not a group code)");
            throw LoadError(i + 1, "\"" + codeLine.first(std::min<qsizetype>(codeLine.size(), 40)).toByteArray().toStdString() + "\" is not a group code");
        }
        if (pairs.empty() && code != 0 && code != 999)
            throw LoadError(i + 1, "not a DXF file (it does not start with a section or a comment)");
        if (!nextLine(value)) throw LoadError(i + 1, "the file is truncated: a group code without its value");
        if (value.size() > kMaxLine) longValues = true;
        pairs.push_back(Pair{code, std::string(value.data(), static_cast<size_t>(value.size())), i + 1});
    }
    if (pairs.empty() || pairs.front().code != 0 || pairs.front().value != "SECTION") {
        if (!pairs.empty() && pairs.front().code == 999) {
            // A leading comment is allowed; the first section must follow.
        } else {
            throw LoadError(1, "not a DXF file (no SECTION at the start)");
        }
    }
    const Pair& last = pairs.back();
    if (last.code != 0 || last.value != "EOF")
        throw LoadError(last.line, "the file is truncated: it does not end with EOF");
    return pairs;
}

// dxflib allocates room for as many items as some groups claim before it reads
// a single item: a few bytes claiming a hundred million vertices would take
// gigabytes. Each claim is checked against the items its entity holds in the
// file, so nothing is allocated for items the file cannot hold.
struct ClaimedCount {
    const char* entity;
    int countCode;  // the group that claims how many items follow
    int itemCode;   // the group that starts each item
    const char* items;
};
constexpr ClaimedCount kClaimedCounts[] = {
    {"LWPOLYLINE", 90, 10, "vertices"}, {"SPLINE", 72, 40, "knots"},        {"SPLINE", 73, 10, "control points"},
    {"SPLINE", 74, 11, "fit points"},   {"LEADER", 76, 10, "vertices"},
};

void checkClaimedCounts(const std::vector<Pair>& pairs)
{
    size_t start = 0;
    while (start < pairs.size()) {
        size_t end = start + 1;
        while (end < pairs.size() && pairs[end].code != 0) ++end;
        for (const ClaimedCount& claim : kClaimedCounts) {
            if (pairs[start].value != claim.entity) continue;
            long long held = 0;
            for (size_t k = start + 1; k < end; ++k)
                if (pairs[k].code == claim.itemCode) ++held;
            for (size_t k = start + 1; k < end; ++k) {
                if (pairs[k].code != claim.countCode) continue;
                bool ok = false;
                const long long claimed = QByteArray::fromStdString(pairs[k].value).trimmed().toLongLong(&ok);
                if (!ok)
                    throw LoadError(pairs[k].line, "group " + std::to_string(claim.countCode) + ": \"" +
                                                       pairs[k].value + "\" is not an integer");
                // A count below zero is no count of items at all; dxflib would
                // take it as a size all the same.
                if (claimed < 0 || claimed > held)
                    throw LoadError(pairs[k].line, std::string(claim.entity) + " claims " + std::to_string(claimed) +
                                                       " " + claim.items + " but holds " + std::to_string(held));
            }
        }
        start = end;
    }
}

// Takes the value of every pair dxflib reads into the file's own pairs, read
// and checked before: dxflib must read the same groups in the same order.
class PairCollector : public DL_CreationAdapter {
public:
    explicit PairCollector(std::vector<Pair>& pairs) : pairs_(pairs) {}
    void processCodeValuePair(unsigned int code, const std::string& value) override
    {
        if (read_ < pairs_.size()) {
            Pair& p = pairs_[read_];
            if (p.code != static_cast<int>(code) && firstDifferent_ < 0) firstDifferent_ = static_cast<long long>(read_);
            p.value = value;
        }
        ++read_;
    }
    // Throws when dxflib read other groups than the file's.
    void check() const
    {
        if (read_ != pairs_.size())
            throw LoadError(0, "dxflib read " + std::to_string(read_) + " groups where the file has " +
                                   std::to_string(pairs_.size()));
        if (firstDifferent_ >= 0)
            throw LoadError(pairs_[static_cast<size_t>(firstDifferent_)].line, "dxflib read this group differently");
    }

private:
    std::vector<Pair>& pairs_;
    size_t read_ = 0;
    long long firstDifferent_ = -1;
};

// How the text of the file being loaded is stored; set from its header.
dxftext::TextEncoding& fileEncoding()
{
    static dxftext::TextEncoding encoding;
    return encoding;
}

// One object of the file: its pairs from a "0" up to the next.
struct Record {
    std::vector<Pair> pairs;  // body, without XData
    std::vector<Pair> xdata;  // from the first 1001
    const std::string& type() const { return pairs.front().value; }
    int line() const { return pairs.front().line; }

    const Pair* find(int code) const
    {
        for (const Pair& p : pairs)
            if (p.code == code) return &p;
        return nullptr;
    }
    bool has(int code) const { return find(code) != nullptr; }
    std::string str(int code, const std::string& def = {}) const
    {
        const Pair* p = find(code);
        return p ? p->value : def;
    }
    std::wstring text(int code, const std::wstring& def = {}) const
    {
        const Pair* p = find(code);
        return p ? dxftext::decode(p->value, fileEncoding()) : def;
    }
    double real(int code, double def = 0) const
    {
        const Pair* p = find(code);
        return p ? toReal(*p) : def;
    }
    int integer(int code, int def = 0) const
    {
        const Pair* p = find(code);
        return p ? toInt(*p) : def;
    }
    AcGePoint3d point(int code) const { return AcGePoint3d(real(code), real(code + 10), real(code + 20)); }
    Handle handle(int code = 5) const
    {
        const Pair* p = find(code);
        return p ? toHandle(*p) : 0;
    }

    static double toReal(const Pair& p)
    {
        bool ok = false;
        const double v = QByteArrayView(p.value.data(), qsizetype(p.value.size())).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw LoadError(p.line, "group " + std::to_string(p.code) + ": \"" + p.value + "\" is not a number");
        return v;
    }
    static int toInt(const Pair& p)
    {
        bool ok = false;
        const int v = QByteArrayView(p.value.data(), qsizetype(p.value.size())).trimmed().toInt(&ok);
        if (!ok) throw LoadError(p.line, "group " + std::to_string(p.code) + ": \"" + p.value + "\" is not an integer");
        return v;
    }
    static Handle toHandle(const Pair& p)
    {
        bool ok = false;
        const Handle v = QByteArrayView(p.value.data(), qsizetype(p.value.size())).trimmed().toULongLong(&ok, 16);
        if (!ok) throw LoadError(p.line, "\"" + p.value + "\" is not a handle");
        return v;
    }
};

std::vector<Record> splitRecords(std::vector<Pair> pairs)
{
    std::vector<Record> out;
    out.reserve(static_cast<size_t>(std::count_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.code == 0; })));
    size_t k = 0;
    while (k < pairs.size() && pairs[k].code == 999) ++k;  // the file's leading comments
    while (k < pairs.size()) {
        if (pairs[k].code != 0) throw LoadError(pairs[k].line, "group outside any object");
        // One record: its pairs up to the next "0", each vector sized once.
        size_t end = k + 1;
        while (end < pairs.size() && pairs[end].code != 0) ++end;
        size_t xdataStart = k;
        while (xdataStart < end && pairs[xdataStart].code < 1000) ++xdataStart;
        Record& r = out.emplace_back();
        r.pairs.reserve(xdataStart - k);
        for (size_t i = k; i < xdataStart; ++i) r.pairs.push_back(std::move(pairs[i]));
        r.xdata.reserve(end - xdataStart);
        for (size_t i = xdataStart; i < end; ++i) {
            if (pairs[i].code < 1000)
                throw LoadError(pairs[i].line, "group " + std::to_string(pairs[i].code) + " after the XData of " + r.type());
            r.xdata.push_back(std::move(pairs[i]));
        }
        k = end;
    }
    return out;
}

// What the host's own XData application carried.
struct HostExtras {
    bool trueColor = false;
    int rgb = 0;
    bool lockPosition = false;
};

// An XData chain the loader owns until the object it belongs to took a copy:
// a record refused on the way frees its chain with it.
using XData = std::unique_ptr<resbuf, int (*)(resbuf*)>;

// Builds the XData chain of a record (without the host's application, whose
// items go to extras). Null when there is none.
XData buildXData(const Record& r, HostExtras& extras)
{
    resbuf* head = nullptr;
    resbuf** tail = &head;
    bool hostGroup = false;
    std::string hostKey;
    auto guard = std::unique_ptr<resbuf*, void (*)(resbuf**)>(&head, [](resbuf** h) { if (*h) acutRelRb(*h); });
    const auto& xs = r.xdata;
    for (size_t k = 0; k < xs.size(); ++k) {
        const Pair& p = xs[k];
        if (p.code == 1001) {
            hostGroup = QString::fromStdString(p.value).compare(kHostApp, Qt::CaseInsensitive) == 0;
            if (hostGroup) continue;
        }
        if (hostGroup) {
            if (p.code == 1000) hostKey = p.value;
            else if (hostKey == "TRUECOLOR" && p.code == 1071) { extras.trueColor = true; extras.rgb = Record::toInt(p); }
            else if (hostKey == "LOCKPOSITION" && p.code == 1070) extras.lockPosition = Record::toInt(p) != 0;
            continue;
        }
        resbuf* rb = acutNewRb(p.code);
        *tail = rb;
        tail = &rb->rbnext;
        if (p.code >= 1010 && p.code <= 1013) {
            rb->resval.rpoint[0] = Record::toReal(p);
            for (int axis = 1; axis <= 2; ++axis)
                if (k + 1 < xs.size() && xs[k + 1].code == p.code + 10 * axis)
                    rb->resval.rpoint[axis] = Record::toReal(xs[++k]);
            continue;
        }
        switch (hostsdk::resbufKind(p.code)) {
        case hostsdk::RbKind::String:
        case hostsdk::RbKind::Handle:
            rb->resval.rstring = hostsdk::dupString(dxftext::decode(p.value, fileEncoding()).c_str());
            break;
        case hostsdk::RbKind::Real: rb->resval.rreal = Record::toReal(p); break;
        case hostsdk::RbKind::Short: rb->resval.rint = static_cast<short>(Record::toInt(p)); break;
        case hostsdk::RbKind::Long: rb->resval.rlong = Record::toInt(p); break;
        case hostsdk::RbKind::Binary: {
            const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(p.value));
            if (bytes.size() > 127) throw LoadError(p.line, "binary XData chunk longer than 127 bytes");
            rb->resval.rbinary.clen = static_cast<short>(bytes.size());
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
            std::memcpy(rb->resval.rbinary.buf, bytes.constData(), static_cast<size_t>(bytes.size()));
            break;
        }
        default:
            throw LoadError(p.line, "group " + std::to_string(p.code) + " cannot be XData");
        }
    }
    if (head && head->restype != 1001) throw LoadError(xs.front().line, "XData does not start with an application name");
    XData out(head, acutRelRb);
    head = nullptr;
    return out;
}

// Makes the loading database the working one while it is built (layer and
// style names of new entities resolve there), and restores the previous one.
class WorkingDatabaseScope {
public:
    explicit WorkingDatabaseScope(AcDbDatabase* db) : previous_(hostsdk::workingDatabase()) { hostsdk::setWorkingDatabase(db); }
    ~WorkingDatabaseScope() { hostsdk::setWorkingDatabase(previous_); }
    WorkingDatabaseScope(const WorkingDatabaseScope&) = delete;
    WorkingDatabaseScope& operator=(const WorkingDatabaseScope&) = delete;

private:
    AcDbDatabase* previous_;
};

// A drawing that holds the last handle has none to give a new object.
constexpr const char* kNoHandleLeft = "the drawing has used its last handle, so nothing can be added to it";

class Loader {
public:
    explicit Loader(AcDbDatabase* db) : db_(db) {}

    void load(const std::vector<Record>& records)
    {
        records_ = &records;
        size_t k = 0;
        while (k < records.size()) {
            const Record& r = records[k];
            if (r.type() == "EOF") break;
            if (r.type() != "SECTION") throw LoadError(r.line(), "expected SECTION, found " + r.type());
            const std::string name = r.str(2);
            size_t end = k + 1;
            while (end < records.size() && records[end].type() != "ENDSEC") {
                if (records[end].type() == "SECTION" || records[end].type() == "EOF")
                    throw LoadError(records[end].line(), "section " + name + " is not closed by ENDSEC");
                ++end;
            }
            if (end >= records.size()) throw LoadError(r.line(), "section " + name + " is not closed by ENDSEC");
            if (name == "HEADER") header(r);
            else if (name == "TABLES") tables(records, k + 1, end);
            else if (name == "BLOCKS") blocks(records, k + 1, end);
            else if (name == "ENTITIES") entities(records, k + 1, end, AcDbObjectId::kNull);
            k = end + 1;
        }
        attachTableXData();
        finish();
    }

    QStringList warnings;

private:
    void header(const Record& r)
    {
        // The header is one record: "9 $NAME" followed by its value.
        std::map<std::string, const Pair*> vars;
        for (size_t i = 0; i + 1 < r.pairs.size(); ++i)
            if (r.pairs[i].code == 9) vars[r.pairs[i].value] = &r.pairs[i + 1];
        auto value = [&vars](const char* name) { const auto it = vars.find(name); return it == vars.end() ? nullptr : it->second; };
        // The version and code page first: they say how every text is read.
        textEncoding(value("$ACADVER"), value("$DWGCODEPAGE"));
        if (const Pair* v = value("$HANDSEED")) {
            seed_ = Record::toHandle(*v);
            hasSeed_ = true;
        }
        if (const Pair* v = value("$CLAYER")) clayer_ = dxftext::decode(v->value, fileEncoding());
        if (const Pair* v = value("$TEXTSTYLE")) textstyle_ = dxftext::decode(v->value, fileEncoding());
        if (const Pair* v = value("$TILEMODE")) tilemode_ = Record::toInt(*v) != 0;
    }

    // R2000 (AC1015) and the versions before it store text in the code page
    // their header names; from R2007 (AC1021) on, text is UTF-8 whatever the
    // header says (R2004 still used the code page). A file newer than R2000
    // keeps only what this host writes, so the user is told once that it
    // will be saved as R2000.
    void textEncoding(const Pair* version, const Pair* codePage)
    {
        const std::string ver = version ? QByteArray::fromStdString(version->value).trimmed().toUpper().toStdString() : "";
        bool numbered = false;
        const int number = ver.size() > 2 && ver.compare(0, 2, "AC") == 0 ? QByteArray::fromStdString(ver.substr(2)).toInt(&numbered) : 0;
        if (numbered && number > 1015) {
            static const std::map<int, const char*> releases = {
                {1018, "R2004"}, {1021, "R2007"}, {1024, "R2010"}, {1027, "R2013"}, {1032, "R2018"}};
            const auto release = releases.find(number);
            warnings << QStringLiteral("a DXF %1%2 file, newer than R2000: it will be saved as R2000")
                            .arg(QString::fromStdString(ver),
                                 release == releases.end() ? QString() : QStringLiteral(" (%1)").arg(release->second));
        }
        if (numbered && number >= 1021) fileEncoding() = dxftext::TextEncoding::utf8();
        else if (codePage) fileEncoding() = dxftext::TextEncoding::codePage(codePage->value);
    }

    void tables(const std::vector<Record>& rs, size_t from, size_t to)
    {
        for (size_t k = from; k < to; ++k) {
            const Record& r = rs[k];
            const std::string& t = r.type();
            if (t == "LAYER") layer(r);
            else if (t == "STYLE") style(r);
            else if (t == "APPID") appid(r);
            else if (t == "BLOCK_RECORD") blockRecord(r, r.text(2), r.handle());
        }
        ensureLayouts();
    }

    // Adds a record, keeping its handle when it is free. The record is the
    // loader's until the table took it, so a refused one is deleted.
    AcDbObjectId addRecord(std::unique_ptr<AcDbSymbolTableRecord> owned, Handle h, const Record& r)
    {
        AcDbSymbolTableRecord* rec = owned.get();
        AcDbObjectId id;
        Acad::ErrorStatus es = hostsdk::dbinternal::addRecordWithHandle(db_, rec, h, &id);
        if (es == Acad::eHandleInUse) {
            taken(r, h);
            es = hostsdk::dbinternal::addRecordWithHandle(db_, rec, 0, &id);
        }
        if (es != Acad::eOk)
            throw LoadError(r.line(), r.type() + " \"" + QString::fromStdWString(rec->nameRef()).toStdString() +
                                          "\" cannot be added" + refusal(es));
        owned.release();
        return id;
    }

    // An object whose handle an object before it has: it gets a new one, and
    // the load says so once for all of them (saidTaken).
    void taken(const Record& r, Handle h)
    {
        if (takenCount_++ == 0)
            takenOne_ = QStringLiteral("line %1: handle %2 is taken; %3 gets a new one")
                            .arg(r.line())
                            .arg(h, 0, 16)
                            .arg(QString::fromStdString(r.type()));
        if (takenFirst_.size() < kTakenShown)
            takenFirst_ << QStringLiteral("line %1: handle %2 (%3)")
                               .arg(r.line())
                               .arg(QString::number(h, 16).toUpper(), QString::fromStdString(r.type()));
    }

    void saidTaken()
    {
        if (takenCount_ == 1) {
            warnings << takenOne_;
        } else if (takenCount_ > 1) {
            QString said = QStringLiteral("%1 objects have handles that are taken and get new ones: %2")
                               .arg(takenCount_)
                               .arg(takenFirst_.join(QStringLiteral(", ")));
            if (takenCount_ > takenFirst_.size())
                said += QStringLiteral(", and %1 more").arg(takenCount_ - takenFirst_.size());
            warnings << said;
        }
    }

    // Why an object was refused: in words when no handle is left for it.
    std::string refusal(Acad::ErrorStatus es) const
    {
        if (es == Acad::eOutOfRange && hostsdk::dbinternal::handleSeed(db_) == 0) return std::string(": ") + kNoHandleLeft;
        return " (status " + std::to_string(es) + ")";
    }

    static void setNameOrThrow(AcDbSymbolTableRecord* rec, const std::wstring& name, const Record& r)
    {
        if (rec->setName(name.c_str()) != Acad::eOk)
            throw LoadError(r.line(), r.type() + ": invalid name \"" + QString::fromStdWString(name).toStdString() + "\"");
    }

    void layer(const Record& r)
    {
        auto* rec = new AcDbLayerTableRecord();
        std::unique_ptr<AcDbLayerTableRecord> guard(rec);
        setNameOrThrow(rec, r.text(2), r);
        const int flags = r.integer(70);
        rec->setIsFrozen(flags & 1);
        const int color = r.integer(62, 7);
        rec->setIsOff(color < 0);
        AcCmColor c;
        // A negative colour means the layer is off; its size is the colour
        // (taken wide: the size of the smallest int does not fit an int).
        c.setColorIndex(static_cast<Adesk::UInt16>(std::min(255LL, std::max(1LL, std::llabs(color)))));
        HostExtras extras;
        XData xd = buildXData(r, extras);
        if (extras.trueColor) c.setRGB((extras.rgb >> 16) & 255, (extras.rgb >> 8) & 255, extras.rgb & 255);
        rec->setColor(c);
        rec->setIsPlottable(r.integer(290, 1) != 0);
        rec->setLineWeight(lineWeight(r, AcDb::kLnWtByLwDefault));
        const AcDbObjectId id = addRecord(std::move(guard), r.handle(), r);
        deferXData(id, std::move(xd), r);
        // Locked once everything is loaded: the XData of the entities on it is
        // attached through an open for write, which a locked layer refuses.
        if (flags & 4) lockedLayers_.emplace_back(id, r.line());
    }

    void style(const Record& r)
    {
        auto* rec = new AcDbTextStyleTableRecord();
        std::unique_ptr<AcDbTextStyleTableRecord> guard(rec);
        setNameOrThrow(rec, r.text(2), r);
        rec->setTextSize(r.real(40));
        rec->setXScale(r.real(41, 1));
        rec->setFileName(r.text(3).c_str());
        HostExtras extras;
        XData xd = buildXData(r, extras);
        const AcDbObjectId id = addRecord(std::move(guard), r.handle(), r);
        deferXData(id, std::move(xd), r);
    }

    void appid(const Record& r)
    {
        const std::wstring name = r.text(2);
        if (QString::fromStdWString(name).compare(kHostApp, Qt::CaseInsensitive) == 0) return;
        auto* rec = new AcDbRegAppTableRecord();
        std::unique_ptr<AcDbRegAppTableRecord> guard(rec);
        setNameOrThrow(rec, name, r);
        HostExtras extras;
        XData xd = buildXData(r, extras);
        const AcDbObjectId id = addRecord(std::move(guard), r.handle(), r);
        deferXData(id, std::move(xd), r);
    }

    AcDbObjectId blockRecord(const Record& r, const std::wstring& name, Handle h)
    {
        const QString key = QString::fromStdWString(name).toUpper();
        if (blocks_.contains(key)) return blocks_.value(key);
        auto* rec = new AcDbBlockTableRecord();
        std::unique_ptr<AcDbBlockTableRecord> guard(rec);
        setNameOrThrow(rec, name, r);
        HostExtras extras;
        XData xd = r.type() == "BLOCK_RECORD" ? buildXData(r, extras) : XData(nullptr, acutRelRb);
        const AcDbObjectId id = addRecord(std::move(guard), h, r);
        deferXData(id, std::move(xd), r);
        blocks_.insert(key, id);
        return id;
    }

    void ensureLayouts()
    {
        Record synthetic;
        synthetic.pairs.push_back(Pair{0, "BLOCK_RECORD", 0});
        modelSpace_ = blockRecord(synthetic, ACDB_MODEL_SPACE, 0);
        paperSpace_ = blockRecord(synthetic, ACDB_PAPER_SPACE, 0);
    }

    void blocks(const std::vector<Record>& rs, size_t from, size_t to)
    {
        if (modelSpace_.isNull()) ensureLayouts();
        size_t k = from;
        while (k < to) {
            const Record& r = rs[k];
            if (r.type() != "BLOCK") throw LoadError(r.line(), "expected BLOCK, found " + r.type());
            size_t end = k + 1;
            while (end < to && rs[end].type() != "ENDBLK") ++end;
            if (end >= to) throw LoadError(r.line(), "block \"" + r.str(2) + "\" is not closed by ENDBLK");
            const AcDbObjectId btr = blockRecord(r, r.text(2), 0);
            {
                AcDbObjectPointer<AcDbBlockTableRecord> rec(btr, AcDb::kForWrite);
                if (rec.openStatus() == Acad::eOk) rec->setOrigin(r.point(10));
            }
            const bool layout = btr == modelSpace_ || btr == paperSpace_;
            // The layouts' entities are read from the ENTITIES section.
            if (!layout) entities(rs, k + 1, end, btr);
            k = end + 1;
        }
    }

    void entities(const std::vector<Record>& rs, size_t from, size_t to, AcDbObjectId owner)
    {
        if (modelSpace_.isNull()) ensureLayouts();
        for (size_t k = from; k < to; ++k) {
            const Record& r = rs[k];
            const AcDbObjectId into = !owner.isNull() ? owner : (r.integer(67) == 1 ? paperSpace_ : modelSpace_);
            if (r.type() == "INSERT") {
                k = insert(rs, k, to, into);
                continue;
            }
            entity(r, into);
        }
    }

    AcDbObjectId styleId(const std::wstring& name)
    {
        AcDbTextStyleTable* t = nullptr;
        AcDbObjectId id;
        if (db_->getTextStyleTable(t, AcDb::kForRead) == Acad::eOk) {
            t->getAt(name.empty() ? L"Standard" : name.c_str(), id);
            t->close();
        }
        return id;
    }

    void ensureLayer(const std::wstring& name, const Record& r)
    {
        AcDbLayerTable* t = nullptr;
        if (db_->getLayerTable(t, AcDb::kForRead) != Acad::eOk) return;
        const bool known = t->has(name.c_str());
        t->close();
        if (known) return;
        // Files of other writers may leave layers out of the table.
        auto* rec = new AcDbLayerTableRecord();
        std::unique_ptr<AcDbLayerTableRecord> guard(rec);
        setNameOrThrow(rec, name, r);
        addRecord(std::move(guard), 0, r);
    }

    void commonProperties(AcDbEntity* e, const Record& r, const HostExtras& extras)
    {
        const std::wstring layer = r.text(8, L"0");
        ensureLayer(layer, r);
        if (e->setLayer(layer.c_str()) != Acad::eOk)
            throw LoadError(r.line(), "layer \"" + r.str(8) + "\" cannot be set");
        const int color = r.integer(62, 256);
        AcCmColor c;
        if (color < 0 || color > 256) throw LoadError(r.line(), "colour " + std::to_string(color) + " out of range");
        c.setColorIndex(static_cast<Adesk::UInt16>(color));
        if (extras.trueColor) c.setRGB((extras.rgb >> 16) & 255, (extras.rgb >> 8) & 255, extras.rgb & 255);
        e->setColor(c);
        if (r.has(6)) e->setLinetype(r.text(6).c_str());
        if (r.has(370)) e->setLineWeight(lineWeight(r, AcDb::kLnWtByLayer));
        if (r.has(48)) e->setLinetypeScale(r.real(48));
        if (r.integer(60) == 1) e->setVisibility(AcDb::kInvisible);
    }

    // Group 370 as one of the line weights the host knows; any other number is
    // refused, as an out-of-range colour is, rather than kept as a weight that
    // no drawing can hold.
    static AcDb::LineWeight lineWeight(const Record& r, AcDb::LineWeight absent)
    {
        static const int kWeights[] = {AcDb::kLnWtByLwDefault, AcDb::kLnWtByBlock, AcDb::kLnWtByLayer,
                                       0,   5,   9,   13,  15,  18,  20,  25,  30,  35,  40,  50, 53,
                                       60,  70,  80,  90,  100, 106, 120, 140, 158, 200, 211};
        if (!r.has(370)) return absent;
        const int weight = r.integer(370);
        if (std::find(std::begin(kWeights), std::end(kWeights), weight) == std::end(kWeights))
            throw LoadError(r.find(370)->line, "line weight " + std::to_string(weight) + " out of range");
        return static_cast<AcDb::LineWeight>(weight);
    }

    // The AcDbText part of TEXT, ATTDEF and ATTRIB.
    void textProperties(AcDbText* t, const Record& r, int verticalCode)
    {
        t->setTextString(r.text(1).c_str());
        t->setHeight(r.real(40, 0.2));
        t->setRotation(r.real(50) * kDegToRad);
        t->setWidthFactor(r.real(41, 1));
        t->setOblique(r.real(51) * kDegToRad);
        if (r.has(7)) t->setTextStyle(styleId(r.text(7)));
        const int horz = r.integer(72);
        const int vert = r.integer(verticalCode);
        if (horz < 0 || horz > 5 || vert < 0 || vert > 3) throw LoadError(r.line(), "text alignment out of range");
        t->setHorizontalMode(static_cast<AcDb::TextHorzMode>(horz));
        t->setVerticalMode(static_cast<AcDb::TextVertMode>(vert));
        t->setPosition(r.point(10));
        if (r.has(11)) t->setAlignmentPoint(r.point(11));
    }

    void append(AcDbEntity* e, const Record& r, AcDbObjectId owner, XData xd, AcDbObjectId* newId = nullptr)
    {
        std::unique_ptr<AcDbEntity> guard(e);
        AcDbObjectId id;
        Acad::ErrorStatus es = hostsdk::dbinternal::appendWithHandle(owner, e, r.handle(), &id);
        if (es == Acad::eHandleInUse) {
            taken(r, r.handle());
            es = hostsdk::dbinternal::appendWithHandle(owner, e, 0, &id);
        }
        if (es != Acad::eOk)
            throw LoadError(r.line(), r.type() + " cannot be added" + refusal(es));
        guard.release();
        setXData(id, std::move(xd), r);
        if (newId) *newId = id;
    }

    // The XData of a table record may name an application whose APPID record
    // comes in a later table of the file (this host itself writes LAYER and
    // STYLE before APPID), so it is attached, and its application checked,
    // once every table is read. The record is one of the file's, which
    // outlives the load.
    void deferXData(AcDbObjectId id, XData xd, const Record& r)
    {
        if (xd) tableXData_.push_back(PendingXData{id, std::move(xd), &r});
    }

    void attachTableXData()
    {
        for (PendingXData& p : tableXData_) setXData(p.id, std::move(p.xd), *p.record);
        tableXData_.clear();
    }

    void setXData(AcDbObjectId id, XData xd, const Record& r)
    {
        if (!xd) return;
        AcDbObjectPointer<AcDbObject> obj(id, AcDb::kForWrite);
        if (obj.openStatus() != Acad::eOk) throw LoadError(r.line(), "object cannot be opened for its XData");
        const Acad::ErrorStatus es = obj->setXData(xd.get());
        if (es == Acad::eRegappIdNotFound)
            throw LoadError(r.xdata.front().line, "XData of " + r.type() + " names an application that the APPID table does not hold");
        if (es == Acad::eXdataSizeExceeded)
            throw LoadError(r.xdata.front().line, "XData of " + r.type() + " is larger than the " +
                                                      std::to_string(hostsdk::dbinternal::kXDataLimit / 1024) +
                                                      " KiB one entity may carry");
        if (es != Acad::eOk)
            throw LoadError(r.xdata.front().line, "XData of " + r.type() + " refused (status " + std::to_string(es) + ")");
    }

    void entity(const Record& r, AcDbObjectId owner)
    {
        const std::string& t = r.type();
        HostExtras extras;
        if (t == "LINE") {
            auto* e = new AcDbLine(r.point(10), r.point(11));
            std::unique_ptr<AcDbEntity> g(e);
            XData xd = buildXData(r, extras);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "CIRCLE") {
            auto* e = new AcDbCircle(r.point(10), AcGeVector3d::kZAxis, r.real(40));
            std::unique_ptr<AcDbEntity> g(e);
            XData xd = buildXData(r, extras);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "LWPOLYLINE") {
            auto* e = new AcDbPolyline();
            std::unique_ptr<AcDbEntity> g(e);
            if (r.has(43)) e->setConstantWidth(r.real(43));
            if (r.has(38)) e->setElevation(r.real(38));
            e->setClosed(r.integer(70) & 1);
            struct V { double x = 0, y = 0, sw = -1, ew = -1, bulge = 0; };
            std::vector<V> vs;
            for (const Pair& p : r.pairs) {
                if (p.code == 10) vs.emplace_back(), vs.back().x = Record::toReal(p);
                else if (vs.empty()) continue;
                else if (p.code == 20) vs.back().y = Record::toReal(p);
                else if (p.code == 40) vs.back().sw = Record::toReal(p);
                else if (p.code == 41) vs.back().ew = Record::toReal(p);
                else if (p.code == 42) vs.back().bulge = Record::toReal(p);
            }
            for (const V& v : vs) e->addVertexAt(e->numVerts(), AcGePoint2d(v.x, v.y), v.bulge, v.sw, v.ew);
            XData xd = buildXData(r, extras);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "TEXT") {
            auto* e = new AcDbText();
            std::unique_ptr<AcDbEntity> g(e);
            textProperties(e, r, 73);
            XData xd = buildXData(r, extras);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "ATTDEF") {
            auto* e = new AcDbAttributeDefinition();
            std::unique_ptr<AcDbEntity> g(e);
            textProperties(e, r, 74);
            e->setTag(r.text(2).c_str());
            e->setPrompt(r.text(3).c_str());
            const int flags = r.integer(70);
            e->setInvisible(flags & 1);
            e->setConstant(flags & 2);
            e->setVerifiable(flags & 4);
            e->setPreset(flags & 8);
            XData xd = buildXData(r, extras);
            e->setLockPositionInBlock(extras.lockPosition);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "MTEXT") {
            auto* e = new AcDbMText();
            std::unique_ptr<AcDbEntity> g(e);
            std::string contents;
            for (const Pair& p : r.pairs)
                if (p.code == 3) contents += p.value;
            contents += r.str(1);
            e->setContents(dxftext::decode(contents, fileEncoding()).c_str());
            e->setLocation(r.point(10));
            e->setTextHeight(r.real(40, 0.2));
            e->setWidth(r.real(41));
            const int attach = r.integer(71, 1);
            if (attach < 1 || attach > 9) throw LoadError(r.line(), "MTEXT attachment out of range");
            e->setAttachment(static_cast<AcDbMText::AttachmentPoint>(attach));
            if (r.has(50)) e->setRotation(r.real(50));
            else if (r.has(11)) e->setRotation(std::atan2(r.real(21), r.real(11)));
            if (r.has(7)) e->setTextStyle(styleId(r.text(7)));
            XData xd = buildXData(r, extras);
            commonProperties(e, r, extras);
            append(g.release(), r, owner, std::move(xd));
        } else if (t == "SEQEND" || t == "ATTRIB") {
            throw LoadError(r.line(), t + " outside a block reference");
        } else {
            skipped_.insert(QString::fromStdString(t));
        }
    }

    // An INSERT and the ATTRIBs and SEQEND that follow it; the index of the last record used.
    size_t insert(const std::vector<Record>& rs, size_t k, size_t to, AcDbObjectId owner)
    {
        const Record& r = rs[k];
        const QString name = QString::fromStdWString(r.text(2));
        if (!blocks_.contains(name.toUpper())) {
            // A block the file defines further on gets its record now; its
            // definition fills it when the BLOCKS section reaches it.
            const std::map<QString, const Record*>& definitions = laterBlocks();
            const auto later = definitions.find(name.toUpper());
            if (later == definitions.end())
                throw LoadError(r.line(), "INSERT of an unknown block \"" + name.toStdString() + "\"");
            blockRecord(*later->second, later->second->text(2), 0);
        }
        auto* e = new AcDbBlockReference(r.point(10), blocks_.value(name.toUpper()));
        std::unique_ptr<AcDbEntity> g(e);
        e->setScaleFactors(AcGeScale3d(r.real(41, 1), r.real(42, 1), r.real(43, 1)));
        e->setRotation(r.real(50) * kDegToRad);
        HostExtras extras;
        XData xd = buildXData(r, extras);
        commonProperties(e, r, extras);
        AcDbObjectId refId;
        append(g.release(), r, owner, std::move(xd), &refId);
        references_[owner].push_back(Reference{blocks_.value(name.toUpper()), name, r.line()});
        if (r.integer(66) != 1) return k;
        size_t j = k + 1;
        for (; j < to && rs[j].type() == "ATTRIB"; ++j) {
            const Record& ar = rs[j];
            auto* a = new AcDbAttribute();
            std::unique_ptr<AcDbAttribute> ag(a);
            textProperties(a, ar, 74);
            a->setTag(ar.text(2).c_str());
            const int flags = ar.integer(70);
            a->setInvisible(flags & 1);
            a->setConstant(flags & 2);
            a->setVerifiable(flags & 4);
            a->setPreset(flags & 8);
            HostExtras ax;
            XData axd = buildXData(ar, ax);
            a->setLockPositionInBlock(ax.lockPosition);
            commonProperties(a, ar, ax);
            AcDbObjectId aid;
            Acad::ErrorStatus es = hostsdk::dbinternal::appendAttributeWithHandle(refId, a, ar.handle(), &aid);
            if (es == Acad::eHandleInUse) {
                taken(ar, ar.handle());
                es = hostsdk::dbinternal::appendAttributeWithHandle(refId, a, 0, &aid);
            }
            if (es != Acad::eOk)
                throw LoadError(ar.line(), "ATTRIB cannot be added" + refusal(es));
            ag.release();
            setXData(aid, std::move(axd), ar);
        }
        if (j >= to || rs[j].type() != "SEQEND")
            throw LoadError(j < to ? rs[j].line() : r.line(), "the attributes of INSERT are not closed by SEQEND");
        return j;
    }

    // Files without a block record table name their blocks only where the
    // BLOCKS section defines them, and a block may be referenced before that:
    // the first BLOCK of each name in the file, read once the header has said
    // how names are encoded.
    const std::map<QString, const Record*>& laterBlocks()
    {
        if (!laterBlocksRead_) {
            laterBlocksRead_ = true;
            for (const Record& r : *records_)
                if (r.type() == "BLOCK" && r.has(2))
                    laterBlocks_.emplace(QString::fromStdWString(r.text(2)).toUpper(), &r);
        }
        return laterBlocks_;
    }

    // A block that holds a reference to itself, directly or through other
    // blocks, has no finite shape: every walk through its references would
    // never end. Such a file is refused.
    void checkNoBlockContainsItself() const
    {
        // Depth first, with a stack of its own: a file may nest blocks deeper
        // than the call stack goes.
        enum class Mark { Open, Done };
        std::map<AcDbObjectId, Mark> marks;
        struct Frame {
            AcDbObjectId block;
            size_t next;  // index of the next reference to follow
        };
        static const std::vector<Reference> kNone;
        auto refsOf = [&](AcDbObjectId block) -> const std::vector<Reference>& {
            const auto found = references_.find(block);
            return found == references_.end() ? kNone : found->second;
        };
        for (const auto& entry : references_) {
            if (marks.count(entry.first)) continue;
            std::vector<Frame> stack{{entry.first, 0}};
            marks[entry.first] = Mark::Open;
            while (!stack.empty()) {
                Frame& top = stack.back();
                const std::vector<Reference>& refs = refsOf(top.block);
                if (top.next >= refs.size()) {
                    marks[top.block] = Mark::Done;
                    stack.pop_back();
                    continue;
                }
                const Reference& ref = refs[top.next++];
                const auto mark = marks.find(ref.block);
                if (mark == marks.end()) {
                    marks[ref.block] = Mark::Open;
                    stack.push_back({ref.block, 0});
                } else if (mark->second == Mark::Open) {
                    throw LoadError(ref.line, "block \"" + ref.name.toStdString() +
                                                  "\" contains a reference to itself (directly or through other blocks)");
                }
            }
        }
    }

    void finish()
    {
        checkNoBlockContainsItself();
        for (const auto& [id, line] : lockedLayers_) {
            AcDbObjectPointer<AcDbLayerTableRecord> layer(id, AcDb::kForWrite);
            if (layer.openStatus() != Acad::eOk) throw LoadError(line, "the layer cannot be locked");
            layer->setIsLocked(true);
        }
        if (modelSpace_.isNull()) ensureLayouts();
        Record synthetic;
        synthetic.pairs.push_back(Pair{0, "LAYER", 0});
        ensureLayer(L"0", synthetic);
        AcDbLayerTable* lt = nullptr;
        if (db_->getLayerTable(lt, AcDb::kForRead) == Acad::eOk) {
            AcDbObjectId id;
            if (lt->getAt(clayer_.empty() ? L"0" : clayer_.c_str(), id) == Acad::eOk || lt->getAt(L"0", id) == Acad::eOk)
                db_->setClayer(id);
            lt->close();
        }
        if (!styleId(L"Standard").isNull() || !textstyle_.empty()) {
            const AcDbObjectId st = styleId(textstyle_);
            if (!st.isNull()) db_->setTextstyle(st);
        }
        db_->setTilemode(tilemode_);
        // New objects must not take a handle the file's writer handed out, and
        // must find one left to take: a header seed at or below a handle of the
        // file, or at the last handle, gives way to the one past the highest.
        const Handle highest = hostsdk::dbinternal::highestHandle(db_);
        if (seed_ > highest && seed_ < std::numeric_limits<Handle>::max()) {
            hostsdk::dbinternal::setHandleSeed(db_, seed_);
        } else if (hasSeed_) {
            const Handle next = hostsdk::dbinternal::handleSeed(db_);
            warnings << QStringLiteral("the header's handle seed %1 is not above every handle of the file or leaves "
                                       "no handle for new objects; %2")
                            .arg(QString::number(seed_, 16).toUpper(),
                                 next == 0 ? QString::fromLatin1(kNoHandleLeft)
                                           : QStringLiteral("new objects get handles from %1")
                                                 .arg(QString::number(next, 16).toUpper()));
        }
        saidTaken();
        if (!skipped_.isEmpty())
            warnings << QStringLiteral("entities of kinds this host does not keep were skipped: %1")
                            .arg(QStringList(skipped_.values()).join(", "));
    }

    AcDbDatabase* db_;
    QMap<QString, AcDbObjectId> blocks_;  // upper-case name -> record
    const std::vector<Record>* records_ = nullptr;   // the file being loaded
    std::map<QString, const Record*> laterBlocks_;  // upper-case name -> its first BLOCK in the file
    bool laterBlocksRead_ = false;
    AcDbObjectId modelSpace_, paperSpace_;
    std::vector<std::pair<AcDbObjectId, int>> lockedLayers_;  // and the line of each
    Handle seed_ = 0;
    bool hasSeed_ = false;
    std::wstring clayer_, textstyle_;
    bool tilemode_ = true;
    QSet<QString> skipped_;
    // Objects that got new handles: how many, and the first few of them.
    static constexpr qsizetype kTakenShown = 5;
    qsizetype takenCount_ = 0;
    QString takenOne_;  // the words for a single one
    QStringList takenFirst_;
    struct Reference {
        AcDbObjectId block;  // the block referenced
        QString name;
        int line;
    };
    std::map<AcDbObjectId, std::vector<Reference>> references_;  // per owning block
    struct PendingXData {
        AcDbObjectId id;
        XData xd;
        const Record* record;
    };
    std::vector<PendingXData> tableXData_;  // in file order, until every table is read
};

}  // namespace

AcDbDatabase* load(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    std::unique_ptr<AcDbDatabase> db;
    try {
        bool longValues = false;
        std::vector<Pair> pairs = lexCheck(bytes, longValues);
        checkClaimedCounts(pairs);
        // A text of a few hundred characters outside ASCII, written as
        // \U+XXXX, outgrows dxflib's line buffer; such a file is read from the
        // pairs checked above, which hold the same values.
        if (!longValues) {
            PairCollector collector(pairs);
            DL_Dxf dxf;
            if (!dxf.in(QFile::encodeName(path).toStdString(), &collector))
                throw LoadError(0, "dxflib cannot open the file");
            collector.check();
        }
        const std::vector<Record> records = splitRecords(std::move(pairs));
        // Until the header says otherwise, text is read as before.
        fileEncoding() = dxftext::TextEncoding::guess();
        db = std::make_unique<AcDbDatabase>(false, true);
        WorkingDatabaseScope working(db.get());
        Loader loader(db.get());
        loader.load(records);
        for (const QString& w : loader.warnings)
            std::fprintf(stderr, "dolvi-host: %s: %s\n", qPrintable(path), qPrintable(w));
    } catch (const LoadError& e) {
        error = e.line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(e.line).arg(QString::fromStdString(e.what()))
                           : QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    } catch (const std::exception& e) {
        error = QStringLiteral("%1: cannot be read: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    }
    return db.release();
}

}  // namespace dolvihost::dxf
