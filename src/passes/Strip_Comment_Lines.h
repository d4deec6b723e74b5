// Comment lines (";", "//", "rem" at the start of the trimmed line) dropped outside script blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "text/Line_List.h"

namespace tq {

// What a comment line's trimmed text starts with (letter case counts).
inline constexpr std::array<std::string_view, 3> kComment_Markers = {";", "//", "rem"};

// The first bytes of the markers, each once, in the markers' order.
struct Comment_Starts {
  char bytes[kComment_Markers.size()] = {};
  int count = 0;
};
constexpr Comment_Starts Comment_Marker_Starts() {
  Comment_Starts starts;
  for (std::string_view marker : kComment_Markers) {
    bool seen = false;
    for (int k = 0; k < starts.count; ++k) seen = seen || starts.bytes[k] == marker.front();
    if (!seen) starts.bytes[starts.count++] = marker.front();
  }
  return starts;
}

// Deletes the comment lines of list; every other line stays as it is. With removed, appends
// the index (before the deletion) of every line deleted, in increasing order; on_removed, when
// given, is called with each line deleted (after its index is appended).
void Strip_Comment_Lines(Line_List& list, std::vector<uint32_t>* removed = nullptr,
                         const std::function<void(std::string_view line)>& on_removed = {});
// True when the trimmed line starts with one of kComment_Markers.
bool Is_Comment_Line(std::string_view line);

}  // namespace tq
