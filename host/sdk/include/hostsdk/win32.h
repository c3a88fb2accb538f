#pragma once
// The two Win32 string conversions the plug-in calls, for the host platform's
// 32-bit wchar_t: one wide character per Unicode code point.
//
// Code pages: CP_UTF8 (65001); CP_ACP (0) is taken as UTF-8 too; others fail
// (0). Lengths as in Win32: a source length of -1 means a NUL-terminated string
// and the result counts the terminator; a destination capacity of 0 asks for the
// needed size; a destination too small gives 0.
// MultiByteToWideChar: invalid UTF-8 (bad bytes, overlong forms, surrogates,
// values above U+10FFFF, a truncated sequence) gives 0 with MB_ERR_INVALID_CHARS,
// else each bad byte becomes U+FFFD.
// WideCharToMultiByte: a wide character that is not a Unicode scalar value gives
// 0 with WC_ERR_INVALID_CHARS, else it is written as U+FFFD.
//
// Locale: when the library is loaded and the C library's LC_CTYPE is "C" or
// "POSIX", the stand-in sets LC_CTYPE to "C.UTF-8" (else "en_US.UTF-8"), so that
// mbstowcs and wcstombs work on UTF-8 as on the host. (Qt 6 makes the same
// switch when the application object is created.) ensureUtf8Ctype() does it again.

#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

int MultiByteToWideChar(unsigned int codePage, unsigned long flags, const char* src, int srcLen,
                        wchar_t* dst, int dstCap);
int WideCharToMultiByte(unsigned int codePage, unsigned long flags, const wchar_t* src, int srcLen,
                        char* dst, int dstCap, const char* defaultChar = nullptr,
                        int* usedDefaultChar = nullptr);

namespace hostsdk {
// Sets a UTF-8 LC_CTYPE when the current one is "C" or "POSIX"; true when the
// LC_CTYPE in force afterwards is UTF-8.
bool ensureUtf8Ctype();
}  // namespace hostsdk
