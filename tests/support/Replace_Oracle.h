// Replace_All as defined, position by position, and a list of steps applied one after the
// other: the oracle that the engine's unit tests and its fuzz target compare every fast
// path against. The Windows-1252 case table is written out here, apart from the one tq uses;
// another table may be given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/replace/Replace_Engine.h"

namespace tq::testing {

// An upper-case table: bytes compare equal ignoring case when their entries are.
using Oracle_Table = std::array<uint8_t, 256>;

// The Windows-1252 upper case of every byte.
inline Oracle_Table Oracle_1252() {
  Oracle_Table t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = static_cast<uint8_t>(b);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
      t[b] = static_cast<uint8_t>(b - 0x20);
  }
  t[0x9A] = 0x8A;
  t[0x9C] = 0x8C;
  t[0x9E] = 0x8E;
  t[0xFF] = 0x9F;
  return t;
}

// One step: leftmost match, no overlap, the replacement never searched again. count gets
// the number of occurrences replaced.
inline std::string Replace_All_As_Defined(const std::string& text, const Replace_Step& step,
                                          size_t& count, const Oracle_Table& upper) {
  const std::string& s = step.search;
  auto up = [&](char c) { return upper[static_cast<uint8_t>(c)]; };
  count = 0;
  if (s.empty()) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool match = i + s.size() <= text.size();
    for (size_t j = 0; match && j < s.size(); ++j)
      match = step.ignore_case ? up(text[i + j]) == up(s[j]) : text[i + j] == s[j];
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

// Every step in order, case ignored by upper; the page may not grow past max_bytes after a
// step that replaced.
inline Outcome Steps_As_Defined(std::string text, const std::vector<Replace_Step>& steps,
                                size_t max_bytes, const Oracle_Table& upper = Oracle_1252()) {
  for (const Replace_Step& step : steps) {
    size_t count = 0;
    std::string next = Replace_All_As_Defined(text, step, count, upper);
    if (count > 0 && next.size() > max_bytes) return std::nullopt;
    text = std::move(next);
  }
  return text;
}

}  // namespace tq::testing
