// Must not compile with a plug-in target's include path: the database's hooks
// belong to the stand-in host program and the stand-in's own tests.
#include <hostsdk/dbinternal.h>
