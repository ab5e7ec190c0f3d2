#pragma once
// The interface table as the rest of the program reads it: fixed-size rows of
// 32-bit counters and an 8-bit description, and GetIfTable with its
// size-then-rows protocol. On Windows these are the system's own records and
// call. Elsewhere they are declared here: on Linux the rows come from
// rtnetlink (linux/); a build for a system without a source of rows fails
// every call (other/).

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <winsock2.h>

#include <iphlpapi.h>
#else

using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using BOOL = int;

constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
// Returned when the kernel cannot be asked or its answer cannot be trusted.
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
// Returned where the build has no source of interface rows.
constexpr DWORD ERROR_NOT_SUPPORTED = 50;

constexpr std::size_t MAXLEN_IFDESCR = 256;
constexpr std::size_t MAXLEN_PHYSADDR = 8;

// One interface. Counters are the low 32 bits of the kernel's 64-bit link
// statistics and wrap at 2^32. Fields the Linux source has no value for are 0.
struct MIB_IFROW {
    DWORD dwIndex; // kernel interface index
    DWORD dwType;  // ARPHRD_* link type
    DWORD dwMtu;
    DWORD dwOperStatus; // IF_OPER_* as reported by the kernel
    DWORD dwFlags;      // IFF_* flags
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[MAXLEN_PHYSADDR];
    DWORD dwInOctets;
    DWORD dwInUcastPkts;  // received packets − received multicast
    DWORD dwInNUcastPkts; // received multicast
    DWORD dwInDiscards;
    DWORD dwInErrors;
    DWORD dwOutOctets;
    DWORD dwOutUcastPkts; // transmitted packets
    DWORD dwOutNUcastPkts;
    DWORD dwOutDiscards;
    DWORD dwOutErrors;
    DWORD dwDescrLen;            // bytes of bDescr before its NUL (or 256)
    BYTE bDescr[MAXLEN_IFDESCR]; // name, then " (alias)" when one is set; NUL-ended when shorter
    BYTE bReserved[528];
};
static_assert(sizeof(MIB_IFROW) == 860, "a row is 860 bytes");

struct MIB_IFTABLE {
    DWORD dwNumEntries;
    MIB_IFROW table[1]; // dwNumEntries rows follow in the buffer
};

// Fills pIfTable with one row per interface, in ascending interface index.
// *pdwSize is the buffer's size in bytes; when pIfTable is null or *pdwSize is
// too small, sets *pdwSize to the size needed and returns
// ERROR_INSUFFICIENT_BUFFER. bOrder is accepted and ignored: the rows always
// come in index order. A null pdwSize gives ERROR_INVALID_PARAMETER; any
// failure of the kernel query gives ERROR_GEN_FAILURE and writes no rows.
DWORD GetIfTable(MIB_IFTABLE *pIfTable, DWORD *pdwSize, BOOL bOrder);
#endif

constexpr std::size_t MIB_IFTABLE_HEADER = offsetof(MIB_IFTABLE, table);

// Bytes a buffer needs to hold n rows.
constexpr DWORD ifTableSize(std::size_t n)
{
    return static_cast<DWORD>(MIB_IFTABLE_HEADER + n * sizeof(MIB_IFROW));
}

using TMIBIfArray = std::vector<MIB_IFROW>;
