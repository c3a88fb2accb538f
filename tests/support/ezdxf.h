#pragma once
// What an independent DXF reader (ezdxf, run with Debian's own Python through
// tools/dxf_read.py) finds in a file we wrote.
#include <QJsonObject>
#include <QString>

namespace dolvi::fixtures {

// Whether Debian's python3-ezdxf can be imported.
bool ezdxfAvailable();

// The reader's JSON description of the file (see tools/dxf_read.py); empty, with
// the reader's complaint in problem, when it cannot read the file.
QJsonObject inspectWithEzdxf(const QString& file, QString& problem);

}  // namespace dolvi::fixtures
