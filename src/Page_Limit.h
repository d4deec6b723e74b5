// The largest page a run builds.
#pragma once

#include <cstddef>

namespace tq {

// The joined page text never grows past this many bytes.
constexpr size_t kMax_Page_Bytes = size_t{1} << 30;

}  // namespace tq
