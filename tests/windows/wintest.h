/*
 * Counts passed and failed checks in two shared counters that every check and equal call adds to,
 * printing a FAIL line with file and line for each failure. The macros pass along the checked
 * text, file and line. On a failure, equal prints both values through printable, so byte strings
 * show control, non-ASCII and backslash bytes as \xNN escapes. finish prints the totals and
 * returns the exit code, 0 only when nothing failed, so it belongs last in a test's main.
 */
#pragma once

// Checks for the Windows test programs: plain C++ and Win32, run under Wine, no Qt.

#include <windows.h>

#include <cstdio>
#include <string>

namespace wintest {

inline int passed = 0;
inline int failed = 0;

inline std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call, with a null buffer, only asks for the UTF-8 length; the second converts into
    // a string of exactly that size, and a failed first call leaves the string empty.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

inline std::string printable(const std::string& bytes)
{
    std::string out;
    for (const unsigned char c : bytes) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

inline std::string printable(const std::wstring& text) { return utf8(text); }
inline std::string printable(long long value) { return std::to_string(value); }

inline void check(bool ok, const char* what, const char* file, int line)
{
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL %s:%d: %s\n", file, line, what);
}

template <typename A, typename B>
void equal(const A& actual, const B& expected, const char* what, const char* file, int line)
{
    if (actual == expected) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL %s:%d: %s\n   actual: %s\n expected: %s\n", file, line, what, printable(actual).c_str(),
                printable(expected).c_str());
}

inline int finish()
{
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace wintest

#define WT_CHECK(cond) wintest::check((cond), #cond, __FILE__, __LINE__)
#define WT_EQUAL(actual, expected) wintest::equal((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
