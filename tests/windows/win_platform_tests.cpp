// The Win32 side of the platform layer on a Thai Windows: code page, executable folder and shell start.
// Run as: win_platform_tests.exe <the folder this copy of the program lies in> [--shell]; with --shell,
// win_started_child.exe lies beside it as Pelarin.exe (the shell starts no program from a path past MAX_PATH,
// on Windows as under Wine, so that run comes from a shorter folder).

#include "win_codepage.h"
#include "win_executable.h"
#include "win_shell.h"
#include "wintest.h"

#include <vector>

namespace {

void testCodePage()
{
    // The workstations run with the Thai system code page; the harness gives Wine a Thai locale.
    WT_EQUAL(static_cast<long long>(GetACP()), 874LL);

    const std::wstring thai = L"\u0E04\u0E48\u0E32"; // "ค่า"
    WT_EQUAL(winToAnsi(thai), std::string("\xA4\xE8\xD2"));
    WT_EQUAL(winFromAnsi("\xA4\xE8\xD2"), thai);
    WT_EQUAL(winToAnsi(L"host=db1"), std::string("host=db1"));
    WT_EQUAL(winToAnsi(L""), std::string());
    WT_EQUAL(winFromAnsi(""), std::wstring());
    // Embedded NULs are text like any other; the length, not a terminator, bounds the conversion.
    WT_EQUAL(winFromAnsi(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    WT_EQUAL(winToAnsi(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    // Nothing outside the code page survives: it becomes the code page's default character.
    WT_EQUAL(winToAnsi(L"\u4E2D"), std::string("?"));

    // Every one of the 256 bytes makes one character and comes back as the same byte where it is defined.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, char(b));
        const std::wstring text = winFromAnsi(byte);
        WT_EQUAL(static_cast<long long>(text.size()), 1LL);
        const bool undefined = (b >= 0xDB && b <= 0xDE) || b >= 0xFC;
        if (!undefined && winToAnsi(text) != byte)
            WT_EQUAL(winToAnsi(text), byte);
    }
}

void testExecutableDir(const std::wstring& expected)
{
    const std::wstring dir = winExecutableDir();
    WT_EQUAL(dir, expected);
    WT_CHECK(!dir.empty() && dir.back() != L'\\');
}

std::wstring fileText(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::vector<wchar_t> text(GetFileSize(file, nullptr) / sizeof(wchar_t));
    DWORD read = 0;
    ReadFile(file, text.data(), DWORD(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    return std::wstring(text.data(), read / sizeof(wchar_t));
}

// The launcher's start of the checker: the shell's "Open" on its own folder + "\Pelarin.exe", no
// arguments, no working folder, without waiting.
void testShellOpen()
{
    const std::wstring dir = winExecutableDir();
    const std::wstring go = dir + L"\\go.txt";
    const std::wstring started = dir + L"\\started.txt";
    DeleteFileW(go.c_str());
    DeleteFileW(started.c_str());

    winShellOpen(0, dir + L"\\Pelarin.exe");
    HANDLE file = CreateFileW(go.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    WT_CHECK(file != INVALID_HANDLE_VALUE);
    CloseHandle(file);

    for (int i = 0; i < 600 && GetFileAttributesW(started.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    wchar_t cwd[4096];
    const DWORD length = GetCurrentDirectoryW(DWORD(std::size(cwd)), cwd);
    WT_EQUAL(fileText(started), L"arguments=0\nreleased=1\nfolder=" + std::wstring(cwd, length) + L"\n");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool shell = argc == 3 && std::wstring(argv[2]) == L"--shell";
    if (argc != 2 && !shell) {
        std::printf("usage: win_platform_tests.exe <folder of this program> [--shell]\n");
        return 2;
    }
    testCodePage();
    testExecutableDir(argv[1]);
    if (shell)
        testShellOpen();
    return wintest::finish();
}
