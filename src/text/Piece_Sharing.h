// A long text rewritten in pieces that are worked out on their own, at the same time where the
// platform runs work in parallel, and then written once into the new text at its full size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "text/String_Fill.h"

namespace tq {

struct Text_Piece {
  size_t from = 0, to = 0;
};

// Cuts text into pieces of at least piece_bytes (the last one may be shorter), each ending at an
// offset to that can_end(to) accepts, or at the end of the text.
template <typename Can_End>
std::vector<Text_Piece> Cut_Pieces(std::string_view text, size_t piece_bytes, Can_End&& can_end) {
  std::vector<Text_Piece> pieces;
  piece_bytes = std::max<size_t>(piece_bytes, 1);
  pieces.reserve(text.size() / piece_bytes + 1);
  for (size_t from = 0; from < text.size();) {
    size_t to = from + std::min(piece_bytes, text.size() - from);
    while (to < text.size() && !can_end(to)) ++to;
    pieces.push_back({from, to});
    from = to;
  }
  return pieces;
}

// Calls work(k) for every k below count, in parallel where platform (not null) runs work so.
// No failure leaves a thread: the first one is kept, and thrown here once all work is done.
void Share_Out(Platform* platform, size_t count, const std::function<void(size_t)>& work);

// Rewrites text piece by piece: measure(k, size) works piece k out and returns whether it
// changes, setting size to its new size when it does; write(k, out) then writes a changed
// piece's new bytes. False when no piece changes; too_large() is called (and must throw) when
// the new text would pass max_bytes.
template <typename Measure, typename Write, typename Too_Large>
bool Rewrite_In_Pieces(std::string_view text, const std::vector<Text_Piece>& pieces,
                       Platform* platform, size_t max_bytes, Measure&& measure, Write&& write,
                       Too_Large&& too_large, std::string& out) {
  std::vector<size_t> size(pieces.size());
  std::vector<char> changed(pieces.size(), 0);
  Share_Out(platform, pieces.size(), [&](size_t k) { changed[k] = measure(k, size[k]) ? 1 : 0; });
  size_t total = 0;
  std::vector<size_t> at(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (!changed[k]) size[k] = pieces[k].to - pieces[k].from;
    at[k] = total;
    total += size[k];
  }
  if (std::find(changed.begin(), changed.end(), 1) == changed.end()) return false;
  if (total > max_bytes) too_large();
  Fill_String(out, total, [&](char* bytes) {
    Share_Out(platform, pieces.size(), [&](size_t k) {
      if (changed[k])
        write(k, bytes + at[k]);
      else
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(pieces[k].from),
                  text.begin() + static_cast<std::ptrdiff_t>(pieces[k].to), bytes + at[k]);
    });
  });
  return true;
}

}  // namespace tq
