// Replace_All as defined, position by position, and a list of steps applied one after the
// other: the oracle that the engine's unit tests and its fuzz target compare every fast
// path against. The case table is written out here, apart from the one tq uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/replace/Replace_Engine.h"

namespace tq::testing {

// The Windows-1252 upper case of a byte.
inline char Oracle_Upper(char c) {
  const auto b = static_cast<uint8_t>(c);
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
    return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
  }
}

// One step: leftmost match, no overlap, the replacement never searched again. count gets
// the number of occurrences replaced.
inline std::string Replace_All_As_Defined(const std::string& text, const Replace_Step& step,
                                          size_t& count) {
  const std::string& s = step.search;
  count = 0;
  if (s.empty()) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool match = i + s.size() <= text.size();
    for (size_t j = 0; match && j < s.size(); ++j)
      match =
          step.ignore_case ? Oracle_Upper(text[i + j]) == Oracle_Upper(s[j]) : text[i + j] == s[j];
    if (match) {
      out += step.replacement;
      i += s.size();
      ++count;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The result, or nullopt for "page too large".
using Outcome = std::optional<std::string>;

// Every step in order; the page may not grow past max_bytes after a step that replaced.
inline Outcome Steps_As_Defined(std::string text, const std::vector<Replace_Step>& steps,
                                size_t max_bytes) {
  for (const Replace_Step& step : steps) {
    size_t count = 0;
    std::string next = Replace_All_As_Defined(text, step, count);
    if (count > 0 && next.size() > max_bytes) return std::nullopt;
    text = std::move(next);
  }
  return text;
}

}  // namespace tq::testing
