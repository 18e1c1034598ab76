#pragma once

#include <string>

// Text and the system ANSI code page (CP_ACP), as the Windows workstations store it.
std::string winToAnsi(const std::wstring& text);
std::wstring winFromAnsi(const std::string& bytes);
