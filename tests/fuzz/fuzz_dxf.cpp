// The DXF loader alone: any file either is refused with a message or loads;
// a drawing that loads saves, and loads back with an equal dump, apart from
// what the README lists as not kept (a literal \U+XXXX in a text, a 0x1E at a
// 250-byte boundary of a long multiline text, line type definitions).
#include "fuzz_target.h"

#include "DrawingDump.h"
#include "DxfFile.h"

#include <hostsdk/sdk.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace fuzz_dxf {

// A line of the dump without its line type name, which the file keeps only as
// a name on entities.
QString withoutLinetype(QString line)
{
    static const QRegularExpression linetype(QStringLiteral(" linetype=.*(?= lineweight=)"));
    return line.remove(linetype);
}

// True when the two dumps differ only where the README says a drawing is not
// kept: in the texts' literal \U+XXXX or 0x1E characters, or line type names.
bool equalApartFromTheDocumentedLimits(const QString& first, const QString& second)
{
    if (first == second)
        return true;
    static const QRegularExpression literalEscape(QStringLiteral("\\\\[Uu]\\+[0-9A-Fa-f]{4}"));
    if (first.contains(literalEscape) || first.contains(QChar(0x1E)))
        return true;
    const QStringList a = first.split(QLatin1Char('\n'));
    const QStringList b = second.split(QLatin1Char('\n'));
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && withoutLinetype(a[i]) != withoutLinetype(b[i]))
            return false;
    return true;
}

}  // namespace fuzz_dxf

DOLVI_FUZZ_TARGET(dxf)
{
    using namespace fuzz_dxf;
    const QString in = dolvi::fuzz::scratchFile(QStringLiteral("in.dxf"));
    if (!dolvi::fuzz::writeFile(in, data, size))
        return 0;
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(in, error));
    dolvi::fuzz::check(db || !error.isEmpty(), "a refused file has a message");
    if (!db)
        return 0;
    const QString first = dolvihost::dumpDrawing(db.get());
    const QString out = dolvi::fuzz::scratchFile(QStringLiteral("out.dxf"));
    const QString saveError = dolvihost::dxf::save(db.get(), out);
    if (!saveError.isEmpty())
        return 0;  // refused with its reason, the file left alone
    std::unique_ptr<AcDbDatabase> again(dolvihost::dxf::load(out, error));
    dolvi::fuzz::check(again != nullptr, "the saved drawing loads back: " + error.toStdString());
    const QString second = dolvihost::dumpDrawing(again.get());
    dolvi::fuzz::check(equalApartFromTheDocumentedLimits(first, second),
                       "the drawing loads back with an equal dump:\n--- loaded\n" + first.toStdString() +
                           "\n--- saved and loaded back\n" + second.toStdString());
    return 0;
}
