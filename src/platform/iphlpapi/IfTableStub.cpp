/*
 * Fails every call, leaving the buffer and the size as they were.
 */
#include "IPHLPAPI.h"

DWORD GetIfTable(MIB_IFTABLE *, DWORD *, BOOL)
{
    return ERROR_GEN_FAILURE;
}
