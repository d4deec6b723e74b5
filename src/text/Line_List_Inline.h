// Inline parts of Line_List.h.
#pragma once

#include <cstring>

#include "text/Line_Scan.h"

namespace tq {

inline Line_Span Line_Around(std::string_view joined, size_t pos) {
  size_t start = joined.rfind('\n', pos);
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t lf = joined.find('\n', pos);
  return Line_Span{start, lf == std::string_view::npos ? joined.size() : lf + 1};
}

template <typename Visit>
void For_Each_Line(std::string_view joined, Visit&& visit) {
  Byte_Finder lf(joined.data(), joined.size(), '\n');
  for (size_t p = 0; p < joined.size();) {
    const size_t end = lf.Next(p);  // a joined text ends every line with CR LF
    visit(joined.substr(p, end - 1 - p));
    p = end + 1;
  }
}

}  // namespace tq
