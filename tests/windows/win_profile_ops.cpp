// Runs a list of operations through the Win32 side of the platform layer and writes one result line for
// each, so the same operations through the portable layer can be compared with them.
//
// Run as: win_profile_ops.exe <operations file> <results file>
// Fields are separated by one space; each is hex (UTF-16 code units as four digits each, bytes as two digits
// each), "-" for the empty text. Operations, one a line:
//   R <file> <section> <key> <default>   winGetProfileString         -> the value read
//   W <file> <section> <key> <value>     winWriteProfileString       -> "1" or "0"
//   A <text>                             winToAnsi                   -> the bytes
//   U <bytes>                            winFromAnsi                 -> the text

#include "win_codepage.h"
#include "win_profile.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring unitsFromHex(const std::string& hex)
{
    if (hex == "-")
        return {};
    std::wstring text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        text.push_back(wchar_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
    return text;
}

std::string bytesFromHex(const std::string& hex)
{
    if (hex == "-")
        return {};
    std::string bytes;
    for (size_t i = 0; i + 2 <= hex.size(); i += 2)
        bytes.push_back(char(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string hexOfUnits(const std::wstring& text)
{
    if (text.empty())
        return "-";
    std::string hex;
    char unit[8];
    for (const wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%04X", unsigned(c) & 0xFFFF);
        hex += unit;
    }
    return hex;
}

std::string hexOfBytes(const std::string& bytes)
{
    if (bytes.empty())
        return "-";
    std::string hex;
    char byte[4];
    for (const unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, "%02X", c);
        hex += byte;
    }
    return hex;
}

std::string run(const std::vector<std::string>& op)
{
    if (op.size() == 5 && op[0] == "R")
        return hexOfUnits(winGetProfileString(unitsFromHex(op[1]), unitsFromHex(op[2]), unitsFromHex(op[3]),
                                              unitsFromHex(op[4])));
    if (op.size() == 5 && op[0] == "W")
        return winWriteProfileString(unitsFromHex(op[1]), unitsFromHex(op[2]), unitsFromHex(op[3]),
                                     unitsFromHex(op[4]))
                   ? "1"
                   : "0";
    if (op.size() == 2 && op[0] == "A")
        return hexOfBytes(winToAnsi(unitsFromHex(op[1])));
    if (op.size() == 2 && op[0] == "U")
        return hexOfUnits(winFromAnsi(bytesFromHex(op[1])));
    return "?";
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: win_profile_ops.exe <operations file> <results file>\n");
        return 2;
    }
    FILE* in = _wfopen(argv[1], L"rb");
    FILE* out = _wfopen(argv[2], L"wb");
    if (!in || !out) {
        std::fprintf(stderr, "cannot open the operations or the results file\n");
        return 2;
    }
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, got);
    std::fclose(in);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> op;
        std::string field;
        std::istringstream fields(line);
        while (fields >> field)
            op.push_back(field);
        const std::string result = run(op) + "\n";
        std::fwrite(result.data(), 1, result.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
