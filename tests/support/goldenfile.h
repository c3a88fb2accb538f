#pragma once
// Output compared with the copy kept in the source tree: the output is written
// beside the build (keptPath) first, so that a failure can be looked at and,
// when the change was meant, copied over the kept one.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace dolvi::fixtures {

inline void ExpectSameAsKept(const QString& actual, const QString& expectedPath, const QString& keptPath)
{
    QFile kept(keptPath);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) << keptPath.toStdString();
    kept.write(actual.toUtf8());
    kept.close();
    QFile expected(expectedPath);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << expectedPath.toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(expected.readAll()).toStdString())
        << "compare " << keptPath.toStdString() << " with " << expectedPath.toStdString();
}

}  // namespace dolvi::fixtures
