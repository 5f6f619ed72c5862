#pragma once

// Whether a test runs under Wine rather than Windows (or not on Windows at
// all): for the few checks that Wine's environment cannot meet.

#ifdef Q_OS_WIN
#include <windows.h>
#endif

inline bool under_wine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll names its own version; Windows' has no such function.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}
