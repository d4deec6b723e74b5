// Inline parts of Line_List.h.
#pragma once

#include <cstring>

namespace tq {

inline Line_Span Line_Around(std::string_view joined, size_t pos) {
  size_t start = joined.rfind('\n', pos);
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t lf = joined.find('\n', pos);
  return Line_Span{start, lf == std::string_view::npos ? joined.size() : lf + 1};
}

template <typename Visit>
void For_Each_Line(std::string_view joined, Visit&& visit) {
  const char* p = joined.data();
  const char* end = p + joined.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (lf == nullptr) lf = end;  // not reached for a joined text
    visit(std::string_view(p, static_cast<size_t>(lf - p) - 1));
    p = lf + 1;
  }
}

}  // namespace tq
