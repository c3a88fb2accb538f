#pragma once
// The plug-in's one door to the host SDK. Building against the real SDK means
// pointing this header at the real one; nothing else in src/ names SDK headers.
#include <hostsdk/sdk.h>
