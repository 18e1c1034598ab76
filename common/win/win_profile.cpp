#include "win_profile.h"

#include <windows.h>

#include <vector>

std::wstring winGetProfileString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue)
{
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD size = DWORD(buffer.size());
        const DWORD copied = GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(),
                                                      buffer.data(), size, fileName.c_str());
        // A value cut to fit comes back as size - 1 characters; one that fits exactly does too, and the
        // larger buffer then simply reads it again.
        if (copied + 1 < size)
            return std::wstring(buffer.data(), copied);
        buffer.resize(buffer.size() * 2);
    }
}

bool winWriteProfileString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                           const std::wstring& value)
{
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), fileName.c_str()) != FALSE;
}
