#pragma once

#include <string>

// The folder of the running executable, without a trailing backslash; empty when Windows cannot say.
std::wstring winExecutableDir();
