#pragma once
// Result buffers: the host's linked lists of typed values (XData, filters,
// lists of arguments), with the allocation helpers of the SDK.
#include <hostsdk/core.h>

struct resbuf {
    resbuf* rbnext;
    short restype;
    union {
        ads_real rreal;
        ads_point rpoint;
        short rint;
        ACHAR* rstring;
        Adesk::Int32 rlong;
        Adesk::Int64 mnInt64;
        ads_binary rbinary;
        ads_name rlname;
        unsigned char ihandle[8];
    } resval;
};

// One zeroed item of the given type code (next null, value zero).
resbuf* acutNewRb(int type);
// Frees the whole chain, including the strings and binary chunks it owns.
int acutRelRb(resbuf* rb);
// A malloc'ed copy of s in *dst (free with acutDelString or free()).
int acutNewString(const ACHAR* s, ACHAR*& dst);
// Replaces *dst with a copy of s, freeing the old string.
int acutUpdString(const ACHAR* s, ACHAR*& dst);
// Builds a chain from (code, value) pairs ended by 0 or RTNONE. Value kinds:
// string codes take const ACHAR*, point codes const double* (ads_point),
// real codes double, short codes int, long codes Adesk::Int32, Int64 codes
// Adesk::Int64, RTENAME/RTPICKS an ads_name, binary codes a const ads_binary*;
// RTLB, RTLE, RTDOTE, RTNIL, RTT and RTNONE-like markers take no value.
resbuf* acutBuildList(int code, ...);
// A deep copy of one item (rbnext null) or of a whole chain.
resbuf* acutDupRb(const resbuf* rb);  // stand-in helper (not in the real SDK)
resbuf* acutDupChain(const resbuf* rb);  // stand-in helper (not in the real SDK)

namespace hostsdk {
// What the value of an item with this type code holds.
enum class RbKind { None, String, Real, Point, Short, Long, Int64, Binary, Name, Handle };
RbKind resbufKind(int code);
// Number of items in a chain.
int resbufLength(const resbuf* rb);
}  // namespace hostsdk
