/*
 * Matches names against a pattern byte by byte and hands out the kept ones smallest first. Offer
 * filters through Wildcard_Match into names_, and Next moves them out, advancing taken_.
 */
#include "platform/Wildcard.h"

#include <algorithm>

namespace tq {

bool Wildcard_Match(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point: the last "*" seen. Linear in practice,
  // never exponential.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The star takes one more byte: for "*ab" on "aab", b fails at n = 1, so matching restarts
      // there at a.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void Folder_Matches::Offer(std::string_view name) {
  if (Wildcard_Match(pattern_, name)) names_.emplace_back(name);
}

bool Folder_Matches::Next(std::string& name) {
  if (taken_ == names_.size()) return false;
  const auto rest = names_.begin() + static_cast<std::ptrdiff_t>(taken_);
  if (!sorted_ && taken_ < 2) {
    std::iter_swap(rest, std::min_element(rest, names_.end()));
  } else if (!sorted_) {
    std::sort(rest, names_.end());
    // Never reset, so a name offered after this is not sorted in.
    sorted_ = true;
  }
  name = std::move(names_[taken_++]);
  return true;
}

}  // namespace tq
