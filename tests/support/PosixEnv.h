#pragma once
// setenv and unsetenv for the tests of the Windows build, which MinGW-w64's C
// library lacks; force-included there (tests/CMakeLists.txt). They change the
// process's environment as the POSIX calls do.

#include <cstdlib>
#include <string>

inline int setenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// For a std::filesystem::path's c_str(), which is wide on Windows.
inline int setenv(const char *name, const wchar_t *value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    std::wstring wideName;
    for (const char *c = name; *c; ++c)
        wideName += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return _wputenv_s(wideName.c_str(), value) == 0 ? 0 : -1;
}

inline int unsetenv(const char *name)
{
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
