/*
 * Converts between UTF-16 and the ANSI code page with two calls each: one to measure, one to fill
 * a buffer of exactly that size.
 */
#include "win_codepage.h"

#include <windows.h>

std::string winToAnsi(const std::wstring& text)
{
    if (text.empty())
        return {};
    // Measuring pass; a size of 0 means the conversion failed, and an empty result comes back.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring winFromAnsi(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), out.data(), size);
    return out;
}
