#pragma once
// Process-wide test environment: headless Qt platform, a temporary HOME for the
// whole test executable, the settings store cleared between tests.
#include <QString>

namespace dolvi::testenv {

// Sets QT_QPA_PLATFORM=offscreen unless set, and points HOME and XDG_CONFIG_HOME at
// a fresh temporary folder that is removed when the process ends.
void prepareProcess();

// The temporary HOME of this process.
QString home();

// How long, in milliseconds, a test may wait for a reader or another program it
// starts: its own CTest timeout (DOLVI_TEST_TIMEOUT, set by the build beside the
// TIMEOUT property) less a tenth, so that the test still says why before CTest
// ends it. Two minutes when the test runs outside CTest.
int readerWaitMs();

// Registers the GoogleTest listeners: settings cleared before each test, and the
// stand-in's checks (objects left open, locks held, selection sets not freed)
// after each test.
void installListeners();

}  // namespace dolvi::testenv
