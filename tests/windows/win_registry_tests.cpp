// The autostart entry through the Win32 registry layer: where it lands, what it holds, and what a refused
// write reports.

#include "win_registry.h"
#include "wintest.h"

#include <sddl.h>

#include <vector>

namespace {

// Relative to HKEY_LOCAL_MACHINE. The tests read it through the 32-bit view.
const std::wstring runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The data written as the autostart value.
const std::wstring quimbrel = L"C:\\Program Files (x86)\\Quimbrel\\Quimbrel.exe";

// Filled by readValue. status holds the result of the last registry call made.
struct Value
{
    LONG status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// Makes two queries: the first, with no buffer, learns the size, and the second fetches the data.
// The view picks the 32-bit or the 64-bit registry. A failed open returns that status with no
// bytes.
Value readValue(const std::wstring& keyPath, const std::wstring& name, REGSAM view)
{
    Value value;
    HKEY key = nullptr;
    value.status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | view, &key);
    if (value.status != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        value.status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
    }
    RegCloseKey(key);
    return value;
}

// Reads the bytes as UTF-16 units. REG_SZ data keeps its terminator, which is why the check
// compares against the path plus L'\0'.
std::wstring text(const Value& value)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(value.bytes.data()), value.bytes.size() / sizeof(wchar_t));
}

// Counts the values whose names equal name, ignoring case. It returns -1 if the key cannot be
// opened.
long long entriesNamed(const std::wstring& keyPath, const std::wstring& name, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return -1;
    long long count = 0;
    wchar_t found[16384];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because RegEnumValueW overwrites it with the length of the name it
        // found.
        DWORD length = DWORD(std::size(found));
        // Any status other than success ends the count, including the one returned after the last
        // value.
        if (RegEnumValueW(key, i, found, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // TRUE makes the comparison ignore case. The bool adds 0 or 1 to the count.
        count += CompareStringOrdinal(found, int(length), name.c_str(), int(name.size()), TRUE) == CSTR_EQUAL;
    }
    RegCloseKey(key);
    return count;
}

void testAutostartEntry()
{
    // Pressed twice: the second write overwrites the first.
    for (int press = 0; press < 2; ++press) {
        const WinRegistryResult result = winWriteMachineString(runKey, L"Halvery", quimbrel);
        // Step::Done together with an empty failure text is how the layer reports success.
        WT_CHECK(result.failedAt == WinRegistryResult::Step::Done);
        WT_EQUAL(winRegistryFailureText(result, runKey, L"Halvery"), std::wstring());
    }
    const Value value = readValue(runKey, L"Halvery", KEY_WOW64_32KEY);
    WT_EQUAL(static_cast<long long>(value.status), static_cast<long long>(ERROR_SUCCESS));
    WT_EQUAL(static_cast<long long>(value.type), static_cast<long long>(REG_SZ));
    // Two bytes per unit, with the terminator counted: a 10-unit path would give 22 bytes.
    WT_EQUAL(static_cast<long long>(value.bytes.size()), static_cast<long long>((quimbrel.size() + 1) * 2));
    WT_EQUAL(text(value), quimbrel + L'\0');
    // After two writes there must be exactly one entry, not two.
    WT_EQUAL(entriesNamed(runKey, L"Halvery", KEY_WOW64_32KEY), 1LL);
    // The 64-bit view of the key does not hold it.
    WT_EQUAL(static_cast<long long>(readValue(runKey, L"Halvery", KEY_WOW64_64KEY).status),
             static_cast<long long>(ERROR_FILE_NOT_FOUND));
}

// A key that every user may read but nobody may open with full access, as the Run key is for a launcher
// started without elevation.
void testKeyWithoutFullAccess()
{
    const std::wstring locked = L"Software\\Pelarin Tests\\Run";
    HKEY key = nullptr;
    // Opened with WRITE_DAC so its access list can be replaced next. It uses the same 32-bit view
    // as the write.
    WT_EQUAL(static_cast<long long>(RegCreateKeyExW(HKEY_LOCAL_MACHINE, locked.c_str(), 0, nullptr,
                                                    REG_OPTION_NON_VOLATILE, KEY_READ | WRITE_DAC | KEY_WOW64_32KEY,
                                                    nullptr, &key, nullptr)),
             static_cast<long long>(ERROR_SUCCESS));
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // A protected access list with one entry, which allows key read to Everyone.
    WT_CHECK(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly,
                                                                   nullptr));
    WT_EQUAL(static_cast<long long>(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly)),
             static_cast<long long>(ERROR_SUCCESS));
    // The descriptor was allocated by the conversion and is freed here.
    LocalFree(readOnly);
    RegCloseKey(key);

    const WinRegistryResult result = winWriteMachineString(locked, L"Halvery", quimbrel);
    // The write must stop at creating the key, with access denied, and must write nothing.
    WT_CHECK(result.failedAt == WinRegistryResult::Step::CreateKey);
    WT_EQUAL(static_cast<long long>(result.error), static_cast<long long>(ERROR_ACCESS_DENIED));
    WT_EQUAL(winRegistryFailureText(result, locked, L"Halvery"), L"Failed to create key " + locked);
    WT_EQUAL(static_cast<long long>(readValue(locked, L"Halvery", KEY_WOW64_32KEY).status),
             static_cast<long long>(ERROR_FILE_NOT_FOUND));
}

// The registry refuses a value name longer than it allows once the key is open.
void testValueRefused()
{
    const std::wstring key = L"Software\\Pelarin Tests\\Values";
    // The key itself can be created, so the failure must come at the SetValue step.
    const std::wstring name(20000, L'n');
    const WinRegistryResult result = winWriteMachineString(key, name, quimbrel);
    WT_CHECK(result.failedAt == WinRegistryResult::Step::SetValue);
    WT_CHECK(result.error != ERROR_SUCCESS);
    WT_EQUAL(winRegistryFailureText(result, key, name), L"Failed to set data for '" + name + L"'");
}

} // namespace

// Runs the three tests in order. finish gives the exit status.
int wmain()
{
    testAutostartEntry();
    testKeyWithoutFullAccess();
    testValueRefused();
    return wintest::finish();
}
