// Shared main of every test executable: headless Qt, a private HOME, GoogleTest.
#include "testenv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest discovers tests by running the binary outside the test environment,
    // so the headless platform and the private HOME are set here, before anything
    // can touch the real user's settings or library folders.
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    dolvi::testenv::installListeners();
    return RUN_ALL_TESTS();
}
