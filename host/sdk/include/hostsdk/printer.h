#pragma once
// The host's command line: printing and the synchronous command call.
//
// acutPrintf takes the host's wide format, formatted by the stand-in itself (no
// C library wide printf, no dependence on the C locale):
//   %s %ls      %s and %ls take a wide string (const ACHAR*), as on the host;
//               %hs and %S take a narrow UTF-8 string (invalid bytes print U+FFFD)
//   %c %lc      a wide character; %hc a narrow one
//   %d %i %u %x %X %o  int; with "l" a 32-bit long (the host's long is 32 bits:
//               the value is taken as a long argument and cut to 32 bits), with
//               "ll" or "I64" 64 bits, with "z" size_t, with "h" short
//   %f %F %e %E %g %G %a  double, always with a decimal point "."
//   %p, %%      a pointer, a percent sign
//   flags "-+ #0", width and precision (also "*") as in C; string width and
//   precision count characters. A null string prints "(null)".
// The text goes to the transcript (hostsdk/host.h), and also to standard output
// when HOSTSDK_ECHO=1 is set in the environment or echo is switched on.
#include <hostsdk/core.h>

#include <cstdarg>

int acutPrintf(const ACHAR* format, ...);

// Redisplays the command prompt; the stand-in only counts the calls.
int acedPostCommandPrompt();

// The host's synchronous command call: a list of (type, value) pairs ended by
// RTNONE (or 0). Value kinds: RTSTR const ACHAR*, RTPOINT/RT3DPOINT const double*
// (an ads_point), RTREAL/RTANG double, RTSHORT int, RTLONG Adesk::Int32,
// RTENAME an ads_name. The stand-in records the tokens (hostsdk/host.h) and
// returns RTNORM; an unknown type code ends the list and gives RTERROR.
int acedCommandS(int rtype, ...);

namespace hostsdk {
// The formatter of acutPrintf, for other stand-in code (AcString::format).
std::wstring formatWide(const ACHAR* format, va_list args);
std::wstring formatWideV(const ACHAR* format, ...);
}  // namespace hostsdk
