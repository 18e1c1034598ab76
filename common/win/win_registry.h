#pragma once

#include <string>

// Where writing a machine-wide string value stopped, with the registry's error code.
struct WinRegistryResult
{
    enum class Step { Done, CreateKey, SetValue };
    Step failedAt = Step::Done;
    long error = 0;
};

// Creates the key under HKEY_LOCAL_MACHINE in the 32-bit view when it is missing, opens it with
// full access and sets one REG_SZ value (the data with its terminating NUL).
WinRegistryResult winWriteMachineString(const std::wstring& keyPath, const std::wstring& valueName,
                                        const std::wstring& data);

// The registry's failure text for a result, as the program shows it: "Failed to create key <key path>" or
// "Failed to set data for '<value name>'"; empty when nothing failed.
std::wstring winRegistryFailureText(const WinRegistryResult& result, const std::wstring& keyPath,
                                    const std::wstring& valueName);
