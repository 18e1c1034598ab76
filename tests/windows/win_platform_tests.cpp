// The Win32 side of the platform layer on a Thai Windows: code page and executable folder.
// Run as: win_platform_tests.exe <the folder this copy of the program lies in>

#include "win_codepage.h"
#include "win_executable.h"
#include "wintest.h"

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

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::printf("usage: win_platform_tests.exe <folder of this program>\n");
        return 2;
    }
    testCodePage();
    testExecutableDir(argv[1]);
    return wintest::finish();
}
