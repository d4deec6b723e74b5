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

// The upper case of a text read as UTF-8, written out here apart from tq's: the text is decoded
// character by character (a byte that starts no valid sequence stands for itself), the ASCII
// letters and the letters Windows-1252 folds are raised by their code points, and all is
// encoded again.
inline std::string Oracle_Upper_Utf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  auto unit = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  auto continues = [&](size_t k) { return k < text.size() && (unit(k) & 0xC0) == 0x80; };
  while (i < text.size()) {
    const uint8_t b = unit(i);
    size_t length = 1;
    uint32_t cp = b;
    if (b >= 0xC2 && b <= 0xDF && continues(i + 1)) {
      length = 2;
      cp = (b & 0x1Fu) << 6 | (unit(i + 1) & 0x3Fu);
    } else if (b >= 0xE0 && b <= 0xEF && continues(i + 1) && continues(i + 2)) {
      cp = (b & 0x0Fu) << 12 | (unit(i + 1) & 0x3Fu) << 6 | (unit(i + 2) & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) length = 3;
    } else if (b >= 0xF0 && b <= 0xF4 && continues(i + 1) && continues(i + 2) && continues(i + 3)) {
      cp = (b & 0x07u) << 18 | (unit(i + 1) & 0x3Fu) << 12 | (unit(i + 2) & 0x3Fu) << 6 |
           (unit(i + 3) & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) length = 4;
    }
    if (length == 1) {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      ++i;
      continue;
    }
    if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
      cp -= 0x20;
    else if (cp == 0xFF)
      cp = 0x178;
    else if (cp == 0x161 || cp == 0x153 || cp == 0x17E)
      cp -= 1;
    if (length == 2) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

// Steps_As_Defined in a UTF-8 page: a step that ignores case matches a window of the text that,
// upper-cased on its own, equals its search upper-cased.
inline Outcome Steps_As_Defined_Utf8(std::string text, const std::vector<Replace_Step>& steps,
                                     size_t max_bytes) {
  for (const Replace_Step& step : steps) {
    const std::string& s = step.search;
    if (s.empty()) continue;
    const std::string pattern = step.ignore_case ? Oracle_Upper_Utf8(s) : s;
    auto matches = [&](size_t i) {
      if (text.size() - i < s.size()) return false;
      const std::string window = text.substr(i, s.size());
      return (step.ignore_case ? Oracle_Upper_Utf8(window) : window) == pattern;
    };
    std::string out;
    size_t i = 0, count = 0;
    while (i < text.size()) {
      if (matches(i)) {
        out += step.replacement;
        i += s.size();
        ++count;
      } else {
        out += text[i++];
      }
    }
    if (count > 0 && out.size() > max_bytes) return std::nullopt;
    text = std::move(out);
  }
  return text;
}

}  // namespace tq::testing
