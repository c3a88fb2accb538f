// The plug-in's entry point: the one symbol the module exports.
#include "core/CommandTable.h"

#ifndef DOLVI_SDK_RELEASE
#error "DOLVI_SDK_RELEASE selects the host SDK release (2025 or 2027)"
#endif

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg,
                                                                                   void* appId)
{
    return HandleAppMessage(msg, appId);
}
