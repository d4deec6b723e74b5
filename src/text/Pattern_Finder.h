// Leftmost search for one pattern, exact or ignoring case through kUpper_1252, in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Byte_Scan.h"

namespace tq {

class Pattern_Finder {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Prepares the search for pattern (not empty), its case ignored when ignore_case.
  void Reset(std::string_view pattern, bool ignore_case);
  size_t Size() const { return pattern_.size(); }
  // Start of the leftmost occurrence lying wholly in data[from, n); kNone when there is none.
  size_t Find(const char* data, size_t n, size_t from) const;

 private:
  std::string pattern_;           // folded when ignore_case
  std::vector<uint32_t> border_;  // border_[q]: longest proper border of pattern_[0, q)
  const uint8_t* map_ = nullptr;  // the folding table, or the identity
  // The skip while nothing is matched: to a position whose byte folds to pattern_[0] and whose
  // byte probe_ further on folds to pattern_[probe_] (probe_ 0: the first byte alone).
  size_t Skip(const uint8_t* t, size_t i, size_t n) const;

  Byte_Set_Finder first_;  // raw bytes that fold to pattern_[0]
  size_t probe_ = 0;
  uint8_t first_bytes_[2] = {}, probe_bytes_[2] = {};  // both spellings (or one twice)
};

}  // namespace tq
