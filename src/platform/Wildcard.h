// The wildcard rule of directory searches, and the order in which a search hands out
// the names it matched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// True when name matches pattern: "*" any run of bytes (none too), "?" exactly one
// byte, every other byte itself, case-sensitive.
bool Wildcard_Match(std::string_view pattern, std::string_view name);

// The names of one folder that a pattern matches, gathered in one listing and handed out
// in the order of their bytes. Only as much order is made as is asked for: the first name
// is the smallest, found by one look over the names, and so is the second; the rest are
// sorted only when a third is asked for. Every entry a listing gives counts, "." and ".."
// included.
class Folder_Matches {
 public:
  explicit Folder_Matches(std::string_view pattern) : pattern_(pattern) {}
  // Keeps name when the pattern matches it.
  void Offer(std::string_view name);
  // The smallest name not handed out yet; false when none is left.
  bool Next(std::string& name);

 private:
  std::string pattern_;
  std::vector<std::string> names_;
  size_t taken_ = 0;     // names_[0, taken_) have been handed out
  bool sorted_ = false;  // names_[taken_, end) are in order
};

}  // namespace tq
