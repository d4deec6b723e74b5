// The one existence test for files.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace tq {

// True when the first entry matching name is a regular file (a folder, a device or
// nothing at all gives false).
bool File_Exists(Platform& platform, const std::string& name);

}  // namespace tq
