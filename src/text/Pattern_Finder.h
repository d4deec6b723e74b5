// Leftmost search for one pattern, exact or through a case table, in linear time: the one
// substring search of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Byte_Scan.h"
#include "text/Charset.h"

namespace tq {

class Pattern_Finder {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // How bytes compare: exactly, by the case rules of the page's charset, or equal after
  // kLower_Ascii. kCase in a charset of UTF-8 letters: a pattern that needs them
  // (Needs_Letter_Fold) matches a window that is equal to it when both are upper-cased as
  // UTF-8, each on its own; any other pattern folds by the charset's case table.
  enum class Fold : uint8_t { kExact, kCase, kAscii_Case };

  // Prepares the search for pattern (not empty), its case ignored by charset's rules when
  // ignore_case.
  // Bytes compared as they are, or folding ASCII letters alone: no charset takes part.
  void Reset_Exact(std::string_view pattern) {
    Reset(pattern, Fold::kExact, kCharset_Windows_1252);
  }
  void Reset_Ascii_Case(std::string_view pattern) {
    Reset(pattern, Fold::kAscii_Case, kCharset_Windows_1252);
  }
  void Reset(std::string_view pattern, bool ignore_case, const Charset& charset) {
    Reset(pattern, ignore_case ? Fold::kCase : Fold::kExact, charset);
  }
  void Reset(std::string_view pattern, Fold fold, const Charset& charset);
  size_t Size() const { return size_; }
  // Start of the leftmost occurrence lying wholly in data[from, n); kNone when there is none.
  size_t Find(const char* data, size_t n, size_t from) const;

 private:
  // Short patterns, searched once per line by the passes, are held without allocating.
  static constexpr size_t kInline = 32;
  const uint8_t* Pattern() const {
    return size_ <= kInline ? inline_pattern_ : long_pattern_.data();
  }
  const uint32_t* Border() const { return size_ <= kInline ? inline_border_ : long_border_.data(); }
  size_t size_ = 0;
  // The pattern, folded, and border[q]: the longest proper border of pattern[0, q).
  uint8_t inline_pattern_[kInline] = {};
  uint32_t inline_border_[kInline + 1] = {};
  std::vector<uint8_t> long_pattern_;
  std::vector<uint32_t> long_border_;
  const uint8_t* map_ = nullptr;  // the folding table, or the identity
  // The skip while nothing is matched: to a position whose byte folds to pattern_[0] and whose
  // byte probe_ further on folds to pattern_[probe_] (probe_ 0: the first byte alone).
  size_t Skip(const uint8_t* t, size_t i, size_t n) const;
  // Room for a pattern of n bytes (its size set); the borders of its first count bytes.
  uint8_t* Hold(size_t n);
  void Make_Borders(size_t count);
  // Reset for a pattern of the UTF-8 letters.
  void Reset_Utf8(std::string_view pattern);
  // Find for a pattern of the UTF-8 letters: byte by byte.
  size_t Find_Utf8(const uint8_t* t, size_t n, size_t from) const;

  Byte_Set_Finder first_;   // raw bytes that fold to pattern_[0]
  bool scan_each_ = false;  // too many bytes fold to pattern_[0] for first_: byte by byte
  // A pattern of the UTF-8 letters: its core (the pattern but a first continuation byte and a
  // last C3 or C5, whose case depends on no neighbour inside a window) is held folded and
  // searched in the text's upper case, a byte's from its neighbours, which inside the core's
  // window are the window's own; the bytes left out are compared as they are.
  bool utf8_ = false;
  size_t core_from_ = 0, core_size_ = 0;
  int first_raw_ = -1, last_raw_ = -1;  // the bytes compared as they are, or -1
  size_t probe_ = 0;
  uint8_t first_bytes_[2] = {}, probe_bytes_[2] = {};  // both spellings (or one twice)
};

}  // namespace tq
