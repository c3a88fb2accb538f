// Must not compile with a plug-in target's include path: the test hooks belong
// to test code.
#include <hostsdk/testing.h>
