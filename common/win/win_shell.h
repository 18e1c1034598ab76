#pragma once

#include <cstdint>
#include <string>

// Asks the shell to open a file with the "Open" verb, shown normally, with no parameters and no
// working folder; the caller does not look at the outcome.
void winShellOpen(std::uintptr_t ownerWindow, const std::wstring& path);
