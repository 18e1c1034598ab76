// Stands in for Pelarin.exe in the shell start test: waits for the starter's go-ahead (so a start that
// waited for the program would show), then writes beside itself what it was started with.

#include "win_executable.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t**)
{
    const std::wstring dir = winExecutableDir();
    const std::wstring go = dir + L"\\go.txt";
    bool released = false;
    for (int i = 0; i < 300 && !released; ++i) {
        released = GetFileAttributesW(go.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!released)
            Sleep(100);
    }
    wchar_t cwd[4096];
    const DWORD length = GetCurrentDirectoryW(DWORD(std::size(cwd)), cwd);
    const std::wstring report = L"arguments=" + std::to_wstring(argc - 1) + L"\nreleased=" + (released ? L"1" : L"0")
        + L"\nfolder=" + std::wstring(cwd, length) + L"\n";

    // Written under another name first, so the starter never reads half a report.
    const std::wstring part = dir + L"\\started.part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, report.data(), DWORD(report.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return MoveFileW(part.c_str(), (dir + L"\\started.txt").c_str()) ? 0 : 1;
}
