#include "platform/runtime/BootClock.h"

#include <windows.h>

namespace {

// QueryInterruptTimePrecise (Windows 10 on) counts sleep and hibernation in
// 100 ns units, read from the performance counter. Older systems, and Wine,
// lack it: GetTickCount64 counts sleep too, in steps of the clock interrupt
// (about 16 ms).
using QueryInterruptTimeFn = VOID(WINAPI *)(PULONGLONG);

QueryInterruptTimeFn preciseInterruptTime()
{
    static const wchar_t *const modules[] = {L"kernelbase.dll", L"kernel32.dll"};
    for (const wchar_t *module : modules)
        if (HMODULE dll = GetModuleHandleW(module))
            if (FARPROC f = GetProcAddress(dll, "QueryInterruptTimePrecise"))
                return reinterpret_cast<QueryInterruptTimeFn>(reinterpret_cast<void (*)()>(f));
    return nullptr;
}

} // namespace

std::uint64_t bootClockMs()
{
    static const QueryInterruptTimeFn precise = preciseInterruptTime();
    if (!precise)
        return GetTickCount64();
    ULONGLONG hundredsOfNs = 0;
    precise(&hundredsOfNs);
    return hundredsOfNs / 10000u;
}
