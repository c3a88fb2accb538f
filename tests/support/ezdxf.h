#pragma once
// What an independent DXF reader (ezdxf, run with Debian's own Python through
// tools/dxf_read.py) finds in a file we wrote.
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

namespace dolvi::fixtures {

// Whether Debian's python3-ezdxf can be imported. scripts/setup.sh installs it,
// so a reader that is missing or does not answer is a failure that carries what
// Python printed, never a reason to skip. Waits as long as the test may.
::testing::AssertionResult ezdxfAvailable();

// The reader's JSON description of the file (see tools/dxf_read.py); empty, with
// the reader's complaint in problem, when it cannot read the file.
QJsonObject inspectWithEzdxf(const QString& file, QString& problem);

}  // namespace dolvi::fixtures
