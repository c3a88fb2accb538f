#include "Classes/Excel/XlsxReader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace {

// The sheet limits of the format: a reference beyond them is not a cell.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

[[noreturn]] void Fail(const QString& reason)
{
    throw XlsxError(reason.toStdString());
}

QString Quoted(const std::string& part)
{
    return QStringLiteral("\"") + QString::fromStdString(part) + QStringLiteral("\"");
}

[[noreturn]] void RefuseDocumentType(const std::string& part);

// The archive of one workbook; every part read counts against one budget, so a
// small file that unpacks to gigabytes stops at the limit instead of filling
// memory.
//
// The archive is read here, with zlib inflating each part: the zip64 extra
// field of a central-directory header holds the sizes and the local header's
// offset wherever the header itself gives 0xFFFFFFFF (some writers always
// write them so), and minizip 1.1 never takes them from there on a 64-bit
// system. The bounds apply to the sizes read.
class Package {
public:
    explicit Package(const std::string& path)
    {
        const QString file = QString::fromStdString(path);
        if (!QFileInfo(file).isFile())
            Fail(QStringLiteral("The file does not exist or is not a file."));
        file_.setFileName(file);
        if (!file_.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("The file cannot be opened for reading."));
        // Encrypted workbooks (and the old binary format) are compound files, not
        // zip archives.
        if (file_.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1"))
            Fail(QStringLiteral("The workbook is encrypted or saved in the old .xls format; save it as an "
                                "unprotected .xlsx workbook."));
        if (!readDirectory())
            Fail(QStringLiteral("The file is not an Excel workbook (.xlsx)."));
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const std::string& part) const { return find(part) != nullptr; }

    // The inflated bytes of a part; throws when it is missing and `required`.
    QByteArray read(const std::string& part, bool required = true)
    {
        const Entry* entry = find(part);
        if (!entry) {
            if (!required)
                return {};
            Fail(QStringLiteral("The workbook is damaged: part %1 is missing.").arg(Quoted(part)));
        }
        if (entry->flags & 1u)
            Fail(QStringLiteral("The workbook is encrypted."));
        const std::int64_t budget = XlsxReader::kInflatedLimit - inflated_;
        if (entry->size > static_cast<std::uint64_t>(budget))
            Fail(TooLarge());
        const QString unpackable =
            QStringLiteral("The workbook is damaged: part %1 cannot be unpacked.").arg(Quoted(part));
        const std::optional<std::int64_t> start = dataStart(*entry);
        if (!start || (entry->method != 0 && entry->method != 8))
            Fail(unpackable);

        // No more than the size the header gives is inflated: the bytes past
        // it would only be refused by the check sum.
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(entry->size));
        std::uint64_t packedLeft = entry->packed;
        QByteArray in;
        char out[65536];
        z_stream z{};
        if (entry->method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK)
            Fail(unpackable);
        const auto fail = [&](const QString& reason) {
            if (entry->method == 8)
                inflateEnd(&z);
            Fail(reason);
        };
        bool ended = false;
        while (!ended && static_cast<std::uint64_t>(bytes.size()) < entry->size) {
            if (in.isEmpty() && packedLeft > 0) {
                in = file_.read(static_cast<qint64>(std::min<std::uint64_t>(packedLeft, sizeof out)));
                if (in.isEmpty())
                    fail(unpackable);
                packedLeft -= static_cast<std::uint64_t>(in.size());
            }
            const std::uint64_t room =
                std::min<std::uint64_t>(sizeof out, entry->size - static_cast<std::uint64_t>(bytes.size()));
            qsizetype made = 0;
            if (entry->method == 0) {
                if (in.isEmpty())
                    break;
                made = static_cast<qsizetype>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(in.size())));
                std::copy_n(in.constData(), made, out);
                in.remove(0, made);
            } else {
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = static_cast<uInt>(in.size());
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = static_cast<uInt>(room);
                const int rc = inflate(&z, Z_NO_FLUSH);
                made = static_cast<qsizetype>(room - z.avail_out);
                in.remove(0, in.size() - static_cast<qsizetype>(z.avail_in));
                if (rc == Z_STREAM_END)
                    ended = true;
                else if (rc != Z_OK && !(rc == Z_BUF_ERROR && made > 0))
                    fail(unpackable);
                if (made == 0 && in.isEmpty() && packedLeft == 0)
                    break;
            }
            inflated_ += made;
            if (inflated_ > XlsxReader::kInflatedLimit)
                fail(TooLarge());
            bytes.append(out, made);
        }
        if (entry->method == 8)
            inflateEnd(&z);
        const uLong sum = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                static_cast<uInt>(bytes.size()));
        if (static_cast<std::uint64_t>(bytes.size()) != entry->size || sum != entry->crc)
            Fail(QStringLiteral("The workbook is damaged: part %1 fails its check sum.").arg(Quoted(part)));
        return bytes;
    }

private:
    struct Entry {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packed = 0;  // compressed size
        std::uint64_t size = 0;    // inflated size
        std::uint64_t offset = 0;  // of the local header
    };

    static QString TooLarge()
    {
        return QStringLiteral("The workbook is too large to read: its parts unpack to more than 64 MiB.");
    }

    static std::uint64_t le(const char* p, int bytes)
    {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    }

    QByteArray readAt(std::int64_t offset, std::int64_t length)
    {
        if (offset < 0 || length < 0 || offset > file_.size() || length > file_.size() - offset ||
            !file_.seek(offset))
            return {};
        const QByteArray bytes = file_.read(length);
        return bytes.size() == length ? bytes : QByteArray();
    }

    // The end record, the zip64 end record where the archive has one, and
    // every header of the central directory; false when there is none to read.
    bool readDirectory()
    {
        constexpr std::int64_t kEnd = 22;
        const std::int64_t size = file_.size();
        if (size < kEnd)
            return false;
        // The end record is the last thing in the file but for a comment of
        // at most 65,535 bytes.
        const std::int64_t tailStart = std::max<std::int64_t>(0, size - kEnd - 65535);
        const QByteArray tail = readAt(tailStart, size - tailStart);
        const qsizetype at = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"), tail.size() - kEnd);
        if (at < 0)
            return false;
        const char* end = tail.constData() + at;
        if (le(end + 4, 2) != 0 || le(end + 6, 2) != 0 || le(end + 8, 2) != le(end + 10, 2))
            return false;  // spanned over several disks
        std::uint64_t count = le(end + 10, 2);
        std::uint64_t dirSize = le(end + 12, 4);
        std::uint64_t dirOffset = le(end + 16, 4);
        const std::int64_t endAt = tailStart + at;
        if (endAt >= 20) {
            const QByteArray locator = readAt(endAt - 20, 20);
            if (locator.startsWith(QByteArrayLiteral("PK\x06\x07"))) {
                const std::uint64_t at64 = le(locator.constData() + 8, 8);
                if (at64 > static_cast<std::uint64_t>(size))
                    return false;
                const QByteArray end64 = readAt(static_cast<std::int64_t>(at64), 56);
                if (!end64.startsWith(QByteArrayLiteral("PK\x06\x06")))
                    return false;
                count = le(end64.constData() + 32, 8);
                dirSize = le(end64.constData() + 40, 8);
                dirOffset = le(end64.constData() + 48, 8);
            }
        }
        if (dirOffset > static_cast<std::uint64_t>(endAt) || dirSize > static_cast<std::uint64_t>(endAt) - dirOffset)
            return false;
        const QByteArray dir = readAt(static_cast<std::int64_t>(dirOffset), static_cast<std::int64_t>(dirSize));
        if (dir.size() != static_cast<qsizetype>(dirSize))
            return false;
        // Each header takes at least 46 bytes: the directory's size bounds how
        // many are read, whatever count the end record gives.
        qsizetype p = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const char* h = dir.constData() + p;
            if (dir.size() - p < 46 || std::memcmp(h, "PK\x01\x02", 4) != 0)
                return false;
            const qsizetype nameLength = static_cast<qsizetype>(le(h + 28, 2));
            const qsizetype extraLength = static_cast<qsizetype>(le(h + 30, 2));
            const qsizetype commentLength = static_cast<qsizetype>(le(h + 32, 2));
            if (dir.size() - p - 46 < nameLength + extraLength + commentLength)
                return false;
            Entry e;
            e.flags = static_cast<std::uint16_t>(le(h + 8, 2));
            e.method = static_cast<std::uint16_t>(le(h + 10, 2));
            e.crc = static_cast<std::uint32_t>(le(h + 16, 4));
            e.packed = le(h + 20, 4);
            e.size = le(h + 24, 4);
            e.offset = le(h + 42, 4);
            e.name.assign(h + 46, static_cast<size_t>(nameLength));
            // The zip64 field holds, in this order, those of the three values
            // the header gives as 0xFFFFFFFF.
            const char* extra = h + 46 + nameLength;
            for (qsizetype x = 0; extraLength - x >= 4;) {
                const std::uint64_t id = le(extra + x, 2);
                const qsizetype length = static_cast<qsizetype>(le(extra + x + 2, 2));
                if (extraLength - x - 4 < length)
                    break;
                if (id == 1) {
                    qsizetype field = x + 4;
                    for (std::uint64_t* value : {&e.size, &e.packed, &e.offset}) {
                        if (*value != 0xFFFFFFFFu || x + 4 + length - field < 8)
                            continue;
                        *value = le(extra + field, 8);
                        field += 8;
                    }
                }
                x += 4 + length;
            }
            entries_.push_back(std::move(e));
            p += 46 + nameLength + extraLength + commentLength;
        }
        return true;
    }

    // The part of that name, its case aside (as spreadsheet programs find
    // parts); the first of the directory when two match.
    const Entry* find(const std::string& part) const
    {
        const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        for (const Entry& e : entries_) {
            if (e.name.size() == part.size() &&
                std::equal(e.name.begin(), e.name.end(), part.begin(),
                           [&](char a, char b) { return fold(a) == fold(b); }))
                return &e;
        }
        return nullptr;
    }

    // Where a part's data starts, past its local header, with the file
    // positioned there; none when the header is not there or the data would
    // run past the end of the file.
    std::optional<std::int64_t> dataStart(const Entry& entry)
    {
        if (entry.offset > static_cast<std::uint64_t>(file_.size()))
            return std::nullopt;
        const QByteArray local = readAt(static_cast<std::int64_t>(entry.offset), 30);
        if (!local.startsWith(QByteArrayLiteral("PK\x03\x04")) || le(local.constData() + 8, 2) != entry.method)
            return std::nullopt;
        const std::uint64_t start = entry.offset + 30 + le(local.constData() + 26, 2) + le(local.constData() + 28, 2);
        if (start > static_cast<std::uint64_t>(file_.size()) ||
            entry.packed > static_cast<std::uint64_t>(file_.size()) - start ||
            !file_.seek(static_cast<std::int64_t>(start)))
            return std::nullopt;
        return static_cast<std::int64_t>(start);
    }

    QFile file_;
    std::vector<Entry> entries_;
    std::int64_t inflated_ = 0;
};

// The parts of a workbook never declare a document type. One that does may
// define entities that expand to gigabytes ("billion laughs"): such a part is
// refused for what it is when the reader meets the declaration, before any
// element is read and any entity expanded.
void RefuseDocumentType(const std::string& part)
{
    Fail(QStringLiteral("The workbook is refused: part %1 declares a document type with XML entities, which "
                        "a workbook never holds; its entities were not expanded.")
             .arg(Quoted(part)));
}

// The XML of one part, read token by token with its element depth followed.
// The parts a workbook holds nest fewer than ten levels; a part nesting
// millions (a few bytes each) would make the stream reader keep millions of
// open elements, so past kMaxDepth the part is refused. The bytes are handed
// to the stream reader a piece at a time, so a part refused early is never
// decoded whole, and a document type is refused where it stands, before any
// element (see RefuseDocumentType).
class PartXml : public QXmlStreamReader {
public:
    static constexpr int kMaxDepth = 256;

    PartXml(const QByteArray& bytes, const std::string& part) : bytes_(bytes), part_(part) { feed(); }

    // Hides QXmlStreamReader::atEnd: the end of the bytes handed over so far is
    // not the end of the part.
    bool atEnd()
    {
        while (QXmlStreamReader::atEnd() && starved())
            feed();
        return QXmlStreamReader::atEnd();
    }

    TokenType next()
    {
        TokenType token = readNext();
        while (token == Invalid && starved()) {
            feed();
            token = readNext();
        }
        if (token == StartElement) {
            if (++depth_ > kMaxDepth)
                Fail(QStringLiteral("The workbook part %1 nests its elements deeper than %2 levels; it is not read.")
                         .arg(Quoted(part_))
                         .arg(kMaxDepth));
        } else if (token == EndElement) {
            --depth_;
        } else if (token == DTD) {
            RefuseDocumentType(part_);
        }
        return token;
    }

    // The text of the element whose start next() just gave, ending on its end
    // element; an element inside it is an error, as QXmlStreamReader's own
    // readElementText says.
    QString elementText()
    {
        QString text;
        for (;;) {
            switch (next()) {
            case Characters:
            case EntityReference:
                text += QXmlStreamReader::text();
                break;
            case EndElement:
            case Invalid:
                return text;
            case StartElement:
                raiseError(QStringLiteral("Expected character data."));
                return text;
            default:
                break;
            }
        }
    }

private:
    static constexpr qsizetype kPiece = 256 * 1024;

    // The reader ran out of the bytes it was given while more are left.
    bool starved() const { return error() == PrematureEndOfDocumentError && fed_ < bytes_.size(); }

    void feed()
    {
        const qsizetype n = std::min(kPiece, bytes_.size() - fed_);
        addData(bytes_.mid(fed_, n));
        fed_ += n;
    }

    const QByteArray& bytes_;
    std::string part_;
    qsizetype fed_ = 0;
    int depth_ = 0;
};

void CheckXml(const QXmlStreamReader& xml, const std::string& part)
{
    if (xml.hasError())
        Fail(QStringLiteral("The workbook is damaged: part %1 is not readable XML (line %2: %3).")
                 .arg(Quoted(part))
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
}

std::string Utf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

// The folder of a part, with its trailing "/" ("xl/" for "xl/workbook.xml").
std::string FolderOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target as a part name: absolute targets from the package root,
// others from the source part's folder; "." and ".." resolved, never above the
// root.
std::string ResolveTarget(const std::string& sourceFolder, const std::string& target)
{
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : sourceFolder + target;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& s : segments)
        out += (out.empty() ? "" : "/") + s;
    return out;
}

struct Relationship {
    std::string type;    // the last segment of the type URI ("worksheet", "sharedStrings")
    std::string target;  // resolved part name
};

// The relationships of a part, by id. A part without a relationships part has none.
std::map<std::string, Relationship> ReadRelationships(Package& package, const std::string& part)
{
    const std::string folder = FolderOf(part);
    const std::string name = part.substr(folder.size());
    const std::string relsPart = folder + "_rels/" + name + ".rels";
    std::map<std::string, Relationship> out;
    const QByteArray bytes = package.read(relsPart, false);
    if (bytes.isEmpty())
        return out;
    PartXml xml(bytes, relsPart);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QStringView type = a.value(QLatin1String("Type"));
        const qsizetype slash = type.lastIndexOf(QLatin1Char('/'));
        out[Utf8(a.value(QLatin1String("Id")))] = {Utf8(type.mid(slash + 1)),
                                                   ResolveTarget(folder, Utf8(a.value(QLatin1String("Target"))))};
    }
    CheckXml(xml, relsPart);
    return out;
}

// The text of a string item (<si> or <is>): its plain text or the text of its
// runs, without phonetic hints. The reader stands on the item's start element
// and ends on its end element. Past what a cell holds only the length counts
// (length is the whole text's): such a text is refused, and a copy of millions
// of characters would only take memory.
QString ReadStringItem(PartXml& xml, qsizetype& length)
{
    QString text;
    length = 0;
    int phonetic = 0;
    int inText = 0;  // within a <t>
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t"))
                ++inText;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == QLatin1String("t"))
                --inText;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (inText > 0 && phonetic == 0) {
                const QStringView part = xml.text();
                length += part.size();
                if (text.size() <= XlsxReader::kMaxCellText)
                    text += part.left(XlsxReader::kMaxCellText + 1 - text.size());
            }
            break;
        default:
            break;
        }
    }
    return text;
}

// A text as a cell's value; the empty text is no allocation.
std::shared_ptr<const std::string> Share(const QString& text)
{
    return text.isEmpty() ? nullptr : std::make_shared<const std::string>(text.toStdString());
}

// The shared strings of a workbook, each held once: the cells that name one
// share it. A text longer than a cell holds is not kept, only its length: the
// cell that names it is refused.
struct SharedStrings {
    std::vector<std::shared_ptr<const std::string>> texts;
    std::vector<std::int32_t> lengths;    // characters, as a cell's length counts them
    std::map<size_t, qsizetype> tooLong;  // index -> length of the text left out
};

SharedStrings ReadSharedStrings(Package& package, const std::string& part)
{
    SharedStrings out;
    if (part.empty())
        return out;
    // The workbook names the part: a missing one is said as such.
    const QByteArray bytes = package.read(part);
    PartXml xml(bytes, part);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
            continue;
        if (out.texts.size() >= XlsxReader::kMaxSharedStrings)
            Fail(QStringLiteral("The workbook holds more than %1 shared strings; a workbook is read with at most %1. "
                                "The workbook was not read.")
                     .arg(XlsxReader::kMaxSharedStrings));
        qsizetype length = 0;
        const QString text = ReadStringItem(xml, length);
        if (length > XlsxReader::kMaxCellText) {
            out.tooLong.emplace(out.texts.size(), length);
            out.texts.emplace_back();
            out.lengths.push_back(0);
        } else {
            out.texts.push_back(Share(text));
            out.lengths.push_back(static_cast<std::int32_t>(length));
        }
    }
    CheckXml(xml, part);
    return out;
}

// A format code as read from the styles part: only a short code can be a
// plain decimal format, so a long one is never copied or looked through.
XlsxNumberFormat FormatOf(QStringView code)
{
    constexpr qsizetype kLongestPlain = 6 + 1 + XlsxNumberFormat::kMaxDecimals;  // "#,##0." and the decimals
    if (code.size() > kLongestPlain)
        return {XlsxNumberFormat::Kind::Stored};
    const QByteArray utf8 = code.toUtf8();
    return XlsxNumberFormat::FromCode(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// How each cell style (the index a cell's "s" names) shows a number; each
// format code is looked at once, where the styles part gives it.
std::vector<XlsxNumberFormat> ReadCellFormats(Package& package, const std::string& part)
{
    std::vector<XlsxNumberFormat> out;
    if (part.empty())
        return out;
    const QByteArray bytes = package.read(part);
    std::map<int, XlsxNumberFormat> custom;
    PartXml xml(bytes, part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("numFmt")) {
            const QXmlStreamAttributes a = xml.attributes();
            custom[a.value(QLatin1String("numFmtId")).toInt()] = FormatOf(a.value(QLatin1String("formatCode")));
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const auto it = custom.find(id);
            out.push_back(it != custom.end() ? it->second : XlsxNumberFormat::BuiltIn(id));
        }
    }
    CheckXml(xml, part);
    return out;
}

// "B3" -> row 2, column 1; false when it is not a reference inside the sheet.
bool ParseReference(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(c - 1);
    return true;
}

QString SheetDamaged(const std::string& part, const QString& what)
{
    return QStringLiteral("The workbook is damaged: sheet part %1 %2.").arg(Quoted(part), what);
}

// "B3" for row 2, column 1.
QString CellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

[[noreturn]] void FailTooLong(const XlsxSheet& sheet, int row, int column, qsizetype length)
{
    Fail(QStringLiteral("Cell %1 of sheet \"%2\" holds a text of %3 characters; a cell holds at most %4. The "
                        "workbook was not read.")
             .arg(CellName(row, column), QString::fromStdString(sheet.name))
             .arg(length)
             .arg(XlsxReader::kMaxCellText));
}

// Calls take(row, column, cell, length) for each cell of the sheet part that
// holds a value, in the part's order; length is the characters the cell shows.
template <typename Take>
void ForEachCell(const QByteArray& bytes, const std::string& part, const SharedStrings& strings,
                 const std::vector<XlsxNumberFormat>& formats, const XlsxSheet& sheet, Take&& take)
{
    static const auto kTrue = std::make_shared<const std::string>("TRUE");
    static const auto kFalse = std::make_shared<const std::string>("FALSE");
    PartXml xml(bytes, part);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int n = r.toInt(&ok);
                if (!ok || n < 1 || n > kMaxRows)
                    Fail(SheetDamaged(part, QStringLiteral("has a row number out of range")));
                row = n - 1;
            }
            if (row >= kMaxRows)
                Fail(SheetDamaged(part, QStringLiteral("has a row number out of range")));
            column = -1;
            continue;
        }
        if (name != QLatin1String("c"))
            continue;

        const QXmlStreamAttributes a = xml.attributes();
        const QStringView ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++column;
            if (row < 0)
                row = 0;
        } else if (!ParseReference(ref, row, column)) {
            Fail(SheetDamaged(part, QStringLiteral("has a cell reference out of range")));
        }
        if (column >= kMaxColumns)
            Fail(SheetDamaged(part, QStringLiteral("has a cell reference out of range")));
        const QStringView type = a.value(QLatin1String("t"));
        const int style = a.value(QLatin1String("s")).toInt();

        // The cell's children: the value, an inline string, a formula (ignored).
        bool hasValue = false;
        QString text;
        qsizetype length = 0;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.next();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("v")) {
                    text = xml.elementText();
                    length = text.size();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    text = ReadStringItem(xml, length);
                    hasValue = true;
                } else {
                    ++depth;
                }
            }
        }
        // A value the XML reader gave up on is no value: the reason is the XML's.
        CheckXml(xml, part);
        if (!hasValue)
            continue;
        if (length > XlsxReader::kMaxCellText)
            FailTooLong(sheet, row, column, length);

        XlsxCell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const unsigned long index = text.trimmed().toULong(&ok);
            if (!ok || index >= strings.texts.size())
                Fail(SheetDamaged(part, QStringLiteral("names a shared string that does not exist")));
            const auto tooLong = strings.tooLong.find(index);
            if (tooLong != strings.tooLong.end())
                FailTooLong(sheet, row, column, tooLong->second);
            cell = XlsxCell(XlsxCell::Kind::Text, strings.texts[index]);
            length = strings.lengths[index];
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                   || type == QLatin1String("d")) {
            cell = XlsxCell(XlsxCell::Kind::Text, Share(text));
        } else if (type == QLatin1String("b")) {
            const bool yes = text == QLatin1String("1") || text == QLatin1String("true");
            cell = XlsxCell(XlsxCell::Kind::Boolean, yes ? kTrue : kFalse);
            length = yes ? 4 : 5;
        } else if (type == QLatin1String("e")) {
            cell = XlsxCell(XlsxCell::Kind::Error, Share(text));
        } else {
            XlsxNumberFormat format;
            if (style > 0 && static_cast<size_t>(style) < formats.size())
                format = formats[static_cast<size_t>(style)];
            cell = XlsxCell(XlsxCell::Kind::Number, Share(text), format);
            // What it shows, not what it stores: "1E+300" in a decimal format
            // shows 301 digits.
            if (format.kind != XlsxNumberFormat::Kind::Stored)
                length = static_cast<qsizetype>(cell.shown().size());
        }
        take(row, column, std::move(cell), static_cast<std::int64_t>(length));
    }
    CheckXml(xml, part);
}

// "\"A\"", "\"A\" and \"B\"", "\"A\", \"B\" and \"C\"".
QString NamesInWords(const std::vector<std::string>& names)
{
    QString out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        out += Quoted(names[i]);
    }
    return out;
}

// The cells a read keeps, the rows of the sheet with values, and the text the
// kept cells show, bounded.
class Keeper {
public:
    Keeper(XlsxSheet& sheet, const std::vector<std::string>* columns) : sheet_(sheet), columns_(columns) {}

    // The row's cells, the row counted against the sheet's bound when it is new.
    std::map<int, XlsxCell>& row(int index)
    {
        auto placed = sheet_.rows.find(index);
        if (placed == sheet_.rows.end()) {
            if (sheet_.rows.size() >= XlsxReader::kMaxSheetRows)
                Fail(QStringLiteral("Sheet \"%1\" holds more than %2 rows with values; a sheet is read with at most "
                                    "%2. The workbook was not read.")
                         .arg(QString::fromStdString(sheet_.name))
                         .arg(XlsxReader::kMaxSheetRows));
            placed = sheet_.rows.emplace(index, std::map<int, XlsxCell>()).first;
        }
        return placed->second;
    }

    // Counts a kept cell's text; past the bound the workbook is refused. A
    // cell given twice counts twice: no writer gives one.
    void count(std::int64_t& total, std::int64_t length)
    {
        total += length;
        if (header_ + data_ > XlsxReader::kMaxKeptText)
            Fail(QStringLiteral("Sheet \"%1\" holds more than %2 characters in %3 (a shared string counts once for "
                                "each cell that names it); a sheet is read with at most %2. The workbook was not "
                                "read.")
                     .arg(QString::fromStdString(sheet_.name))
                     .arg(XlsxReader::kMaxKeptText)
                     .arg(columns_ ? QStringLiteral("its header row and its column%1 %2")
                                         .arg(columns_->size() == 1 ? QString() : QStringLiteral("s"),
                                              NamesInWords(*columns_))
                                   : QStringLiteral("its cells")));
    }

    // Every cell.
    void keepAll(int r, int c, XlsxCell&& cell, std::int64_t length)
    {
        row(r)[c] = std::move(cell);
        count(data_, length);
    }

    // The first pass of a read by columns. The header row is the first row of
    // the used range; in a sheet whose rows come in order (as every writer
    // gives them) it is also the first row given with a value, and this pass
    // keeps the right cells. Otherwise (a row given after a later one, or the
    // header row given again after other rows), it is only sure of the header
    // row when it ends, and the second pass picks the cells below it.
    void firstPass(int r, int c, XlsxCell&& cell, std::int64_t length)
    {
        std::map<int, XlsxCell>& cells = row(r);
        if (headerRow_ < 0 || r < headerRow_) {
            if (headerRow_ >= 0) {
                // The row taken for the header is a row of data after all.
                sheet_.rows[headerRow_].clear();
                header_ = 0;
                again_ = true;
            }
            headerRow_ = r;
        }
        if (r == headerRow_) {
            if (dataSeen_)
                again_ = true;
            cells[c] = std::move(cell);
            count(header_, length);
            return;
        }
        dataSeen_ = true;
        if (again_)
            return;
        if (!keptKnown_) {
            kept_ = ColumnsNamed(sheet_.rows[headerRow_]);
            keptKnown_ = true;
        }
        if (kept_.count(c)) {
            cells[c] = std::move(cell);
            count(data_, length);
        }
    }

    // Whether the second pass is needed; if so, what the first kept below the
    // header row goes.
    bool needsSecondPass()
    {
        if (!again_)
            return false;
        for (auto& [index, cells] : sheet_.rows)
            if (index != headerRow_)
                cells.clear();
        data_ = 0;
        kept_ = ColumnsNamed(sheet_.rows[headerRow_]);
        return true;
    }

    void secondPass(int r, int c, XlsxCell&& cell, std::int64_t length)
    {
        if (r == headerRow_ || !kept_.count(c))
            return;
        row(r)[c] = std::move(cell);
        count(data_, length);
    }

private:
    // The columns of the header row that show a name asked for, the right-most
    // of a name that stands twice.
    std::set<int> ColumnsNamed(const std::map<int, XlsxCell>& header) const
    {
        std::map<std::string, int> named;
        for (const auto& [column, cell] : header) {
            // A text is compared where it stands; only a number is rendered.
            std::string rendered;
            if (cell.kind == XlsxCell::Kind::Number)
                rendered = cell.shown();
            const std::string& text = cell.kind == XlsxCell::Kind::Number ? rendered : cell.value();
            for (const std::string& name : *columns_)
                if (text == name)
                    named[name] = column;
        }
        std::set<int> out;
        for (const auto& [name, column] : named)
            out.insert(column);
        return out;
    }

    XlsxSheet& sheet_;
    const std::vector<std::string>* columns_;
    std::int64_t header_ = 0;  // text of the header row's cells
    std::int64_t data_ = 0;    // text of the cells kept below it
    int headerRow_ = -1;
    bool dataSeen_ = false;
    bool again_ = false;
    bool keptKnown_ = false;
    std::set<int> kept_;
};

XlsxSheet ReadActive(const std::string& path, const std::vector<std::string>* columns);

}  // namespace

XlsxNumberFormat XlsxNumberFormat::FromCode(std::string_view code)
{
    if (code == "General" || code == "general")
        return {};
    // An optional thousands group, then "0" and a fixed number of decimals.
    std::string_view rest = code;
    XlsxNumberFormat format{Kind::Decimal};
    if (rest.substr(0, 4) == "#,##") {
        format.grouping = true;
        rest.remove_prefix(4);
    }
    if (rest.empty() || rest.front() != '0')
        return {Kind::Stored};
    rest.remove_prefix(1);
    if (rest.empty())
        return format;
    if (rest.front() != '.' || rest.size() == 1 || rest.size() - 1 > static_cast<size_t>(kMaxDecimals)
        || rest.find_first_not_of('0', 1) != std::string_view::npos)
        return {Kind::Stored};
    format.decimals = static_cast<std::uint8_t>(rest.size() - 1);
    return format;
}

XlsxNumberFormat XlsxNumberFormat::BuiltIn(int id)
{
    switch (id) {
    case 0:
        return {};
    case 1:
        return FromCode("0");
    case 2:
        return FromCode("0.00");
    case 3:
        return FromCode("#,##0");
    case 4:
        return FromCode("#,##0.00");
    default:  // dates, times, fractions, percentages...
        return {Kind::Stored};
    }
}

XlsxCell::XlsxCell(Kind kind, std::string value, XlsxNumberFormat format)
    : kind(kind), format(format), value_(std::make_shared<const std::string>(std::move(value)))
{
}

XlsxCell::XlsxCell(Kind kind, std::shared_ptr<const std::string> value, XlsxNumberFormat format)
    : kind(kind), format(format), value_(std::move(value))
{
}

const std::string& XlsxCell::value() const
{
    static const std::string empty;
    return value_ ? *value_ : empty;
}

namespace {

// "1234567" -> "1,234,567"; the sign stays in front.
QString GroupThousands(const QString& digits)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    QString body = negative ? digits.mid(1) : digits;
    for (qsizetype i = body.size() - 3; i > 0; i -= 3)
        body.insert(i, QLatin1Char(','));
    return negative ? QStringLiteral("-") + body : body;
}

}  // namespace

std::string XlsxCell::shown() const
{
    if (kind != Kind::Number || format.kind == XlsxNumberFormat::Kind::Stored)
        return value();
    bool ok = false;
    const double number = QString::fromStdString(value()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return value();
    if (format.kind == XlsxNumberFormat::Kind::General)
        return QString::number(number, 'g', 15).toStdString();

    const int decimals = format.decimals;
    // A tiny negative shown as zero has no sign.
    const double shownNumber = std::round(number * std::pow(10.0, decimals)) == 0.0 ? 0.0 : number;
    QString text = QString::number(shownNumber, 'f', decimals);
    if (format.grouping) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const QString whole = point < 0 ? text : text.left(point);
        text = GroupThousands(whole) + (point < 0 ? QString() : text.mid(point));
    }
    return text.toStdString();
}

int XlsxSheet::firstRow() const
{
    return rows.empty() ? 0 : rows.begin()->first;
}

int XlsxSheet::lastRow() const
{
    return rows.empty() ? 0 : rows.rbegin()->first;
}

int XlsxSheet::firstColumn() const
{
    int first = kMaxColumns;
    for (const auto& row : rows)
        if (!row.second.empty())
            first = std::min(first, row.second.begin()->first);
    return rows.empty() ? 0 : first;
}

int XlsxSheet::lastColumn() const
{
    int last = 0;
    for (const auto& row : rows)
        if (!row.second.empty())
            last = std::max(last, row.second.rbegin()->first);
    return last;
}

XlsxSheet XlsxReader::ReadActiveSheet(const std::string& path)
{
    return ReadActive(path, nullptr);
}

XlsxSheet XlsxReader::ReadActiveSheet(const std::string& path, const std::vector<std::string>& columns)
{
    return ReadActive(path, &columns);
}

namespace {

XlsxSheet ReadActive(const std::string& path, const std::vector<std::string>* columns)
{
    Package package(path);

    // The workbook part: named by the package's root relationships; the usual
    // name when a writer left them out.
    std::string workbookPart;
    for (const auto& [id, rel] : ReadRelationships(package, "")) {
        (void)id;
        if (rel.type == "officeDocument") {
            workbookPart = rel.target;
            break;
        }
    }
    if (workbookPart.empty())
        workbookPart = "xl/workbook.xml";
    if (!package.has(workbookPart))
        Fail(QStringLiteral("The file is not an Excel workbook (.xlsx): it holds no workbook part."));

    struct SheetEntry {
        std::string name;
        std::string relationship;
    };
    std::vector<SheetEntry> sheets;
    int activeTab = 0;
    {
        const QByteArray bytes = package.read(workbookPart);
        PartXml xml(bytes, workbookPart);
        while (!xml.atEnd()) {
            if (xml.next() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("workbookView")) {
                if (a.hasAttribute(QLatin1String("activeTab")))
                    activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("sheet")) {
                SheetEntry entry;
                entry.name = Utf8(a.value(QLatin1String("name")));
                // The relationship id is "r:id" in the relationships namespace,
                // whatever prefix the writer chose.
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                        entry.relationship = Utf8(attribute.value());
                sheets.push_back(entry);
            }
        }
        CheckXml(xml, workbookPart);
    }
    if (sheets.empty())
        Fail(QStringLiteral("The workbook has no sheets."));
    if (activeTab < 0 || static_cast<size_t>(activeTab) >= sheets.size())
        activeTab = 0;

    const std::map<std::string, Relationship> rels = ReadRelationships(package, workbookPart);
    std::string sharedStringsPart, stylesPart;
    for (const auto& [id, rel] : rels) {
        (void)id;
        if (rel.type == "sharedStrings")
            sharedStringsPart = rel.target;
        else if (rel.type == "styles")
            stylesPart = rel.target;
    }

    const SheetEntry& active = sheets[static_cast<size_t>(activeTab)];
    const auto sheetRel = rels.find(active.relationship);
    if (sheetRel == rels.end())
        Fail(QStringLiteral("The workbook is damaged: its active sheet \"%1\" has no part.")
                 .arg(QString::fromStdString(active.name)));
    if (!package.has(sheetRel->second.target))
        Fail(QStringLiteral("The workbook is damaged: the part of its active sheet \"%1\" is missing.")
                 .arg(QString::fromStdString(active.name)));

    const SharedStrings strings = ReadSharedStrings(package, sharedStringsPart);
    const std::vector<XlsxNumberFormat> formats = ReadCellFormats(package, stylesPart);

    XlsxSheet sheet;
    sheet.name = active.name;
    const std::string& part = sheetRel->second.target;
    const QByteArray bytes = package.read(part);
    Keeper keeper(sheet, columns);
    auto each = [&](void (Keeper::*take)(int, int, XlsxCell&&, std::int64_t)) {
        ForEachCell(bytes, part, strings, formats, sheet,
                    [&](int row, int column, XlsxCell&& cell, std::int64_t length) {
                        (keeper.*take)(row, column, std::move(cell), length);
                    });
    };
    if (!columns) {
        each(&Keeper::keepAll);
    } else {
        each(&Keeper::firstPass);
        if (keeper.needsSecondPass())
            each(&Keeper::secondPass);
    }
    return sheet;
}

}  // namespace
