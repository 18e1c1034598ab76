#pragma once

#include <string>

// The Windows profile functions for one key, with no cache of our own.

// GetPrivateProfileStringW, with a buffer that grows until the whole value fits.
std::wstring winGetProfileString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue);

// WritePrivateProfileStringW; false when Windows refuses the write.
bool winWriteProfileString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                           const std::wstring& value);
