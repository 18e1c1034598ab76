/*
 * Writes one REG_SZ value under HKEY_LOCAL_MACHINE and turns the step at which that stopped into
 * the text shown to the user.
 */
#include "win_registry.h"

#include <windows.h>

WinRegistryResult winWriteMachineString(const std::wstring& keyPath, const std::wstring& valueName,
                                        const std::wstring& data)
{
    // The launcher is a 32-bit program: its entry belongs in the 32-bit view on 64-bit Windows too.
    const REGSAM access = KEY_ALL_ACCESS | KEY_WOW64_32KEY;

    HKEY key = nullptr;
    // Creates the key, or opens it when it exists; the handle is closed at once and the key opened
    // again below with the same access.
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return {WinRegistryResult::Step::CreateKey, rc};
    RegCloseKey(key);

    rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, access, &key);
    // A failed reopen is reported as the create step, so the user sees the key-path message.
    if (rc != ERROR_SUCCESS)
        return {WinRegistryResult::Step::CreateKey, rc};

    // The byte count includes the terminating NUL: 5 characters give (5 + 1) * 2 = 12 bytes.
    const DWORD size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    rc = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return {WinRegistryResult::Step::SetValue, rc};
    return {};
}

std::wstring winRegistryFailureText(const WinRegistryResult& result, const std::wstring& keyPath,
                                    const std::wstring& valueName)
{
    switch (result.failedAt) {
    case WinRegistryResult::Step::CreateKey:
        return L"Failed to create key " + keyPath;
    case WinRegistryResult::Step::SetValue:
        return L"Failed to set data for '" + valueName + L"'";
    case WinRegistryResult::Step::Done:
        break;
    }
    return {};
}
