// GetIfTable where the build knows no source of interface rows: every reading
// fails, so the reader hands the tick an empty sample.

#include "platform/iphlpapi/IPHLPAPI.h"

DWORD GetIfTable(MIB_IFTABLE * /*pIfTable*/, DWORD *pdwSize, BOOL /*bOrder*/)
{
    return pdwSize ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER;
}
