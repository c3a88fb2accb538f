// Compiles with a plug-in target's include path: the public SDK and the
// plug-in's own view of it are there.
#include <hostsdk/sdk.h>
#include "hostsdk.h"
