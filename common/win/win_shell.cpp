/*
 * Hands a path to ShellExecuteW with the Open verb; its return value is not read.
 */
#include "win_shell.h"

#include <windows.h>
#include <shellapi.h>

void winShellOpen(std::uintptr_t ownerWindow, const std::wstring& path)
{
    ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"Open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
