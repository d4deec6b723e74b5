#include "text/replace/Replace_Engine.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/Case_Fold.h"
#include "text/Piece_Sharing.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {

void Throw_Page_Too_Large(size_t max_bytes) {
  throw Tq_Failure("page too large", "Apply_Replace_Steps",
                   "The page would grow past " + std::to_string(max_bytes) + " bytes.");
}

Replace_Step_List::Replace_Step_List(const std::vector<Replace_Step>& steps, const Charset& charset)
    : charset_(&charset) {
  for (const Replace_Step& s : steps) Add(s.search, s.replacement, s.ignore_case);
}

void Replace_Step_List::Check_Room(size_t n) const {
  if (n > UINT32_MAX - std::min<size_t>(bytes_.size(), UINT32_MAX))
    throw Tq_Failure("page too large", "Replace_Step_List",
                     "The replacements hold more than 4 GiB.");
}

void Replace_Step_List::Put_Size(uint64_t v) {
  for (; v >= 128; v >>= 7) bytes_ += static_cast<char>((v & 127) | 128);
  bytes_ += static_cast<char>(v);
}

uint32_t Replace_Step_List::Replacement_At(size_t k) const {
  const char* p = bytes_.data() + at_[k];
  const uint64_t head = Read_Size(p);
  p += head >> 2;
  if (head & kShared) return Read_Offset(p);
  return static_cast<uint32_t>(p - bytes_.data());
}

void Replace_Step_List::Add(std::string_view search, std::string_view replacement,
                            bool ignore_case) {
  // Each size takes at most 10 bytes.
  Check_Room(search.size() + replacement.size() + 20);
  at_.push_back(static_cast<uint32_t>(bytes_.size()));
  Put_Size(uint64_t{search.size()} << 2 | (ignore_case ? kIgnore_Case : 0));
  bytes_.append(search);
  Put_Size(replacement.size());
  bytes_.append(replacement);
}

void Replace_Step_List::Add_With_Replacement_Of(std::string_view search, size_t k,
                                                bool ignore_case) {
  Check_Room(search.size() + 14);
  const uint32_t shared = Replacement_At(k);
  at_.push_back(static_cast<uint32_t>(bytes_.size()));
  Put_Size(uint64_t{search.size()} << 2 | kShared | (ignore_case ? kIgnore_Case : 0));
  bytes_.append(search);
  for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>(shared >> (8 * i) & 255);
}

void Replace_Step_List::Append(const Replace_Step_List& more) {
  for (size_t k = 0; k < more.Size(); ++k) {
    const Replace_Step_View s = more[k];
    Add(s.search, s.replacement, s.ignore_case);
  }
}

namespace {

// A step that ignores case holding a letter of a UTF-8 page: the engine then folds by
// kUtf8_Fold_Cover (Replace_Plan).
bool Holds_Utf8_Letters(const Replace_Step_List& steps, size_t first, size_t end) {
  for (size_t k = first; k < end; ++k)
    if (steps[k].ignore_case && Needs_Letter_Fold(steps[k].search, steps.Page_Charset()))
      return true;
  return false;
}

}  // namespace

void Apply_Replace_Steps(std::string& text, const Replace_Step_List& steps, size_t max_bytes) {
  Apply_Replace_Steps_Engine(text, steps, max_bytes, Replace_Tuning{});
}

void Apply_Replace_Steps(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                         const Replace_Sharing& sharing) {
  Apply_Replace_Steps_Shared(text, steps, 0, steps.Size(), max_bytes, sharing);
}

void Apply_Replace_Steps_Shared(std::string& text, const Replace_Step_List& steps, size_t first,
                                size_t end, size_t max_bytes, const Replace_Sharing& sharing) {
  auto whole = [&] {
    Apply_Replace_Steps_Engine(text, steps, max_bytes, Replace_Tuning{}, first, end);
  };
  if (Holds_Utf8_Letters(steps, first, end)) {
    // The pieces end after a byte no search holds by the charset's table: not this one.
    whole();
    return;
  }
  const size_t piece_bytes = sharing.piece_bytes;
  size_t active = 0;
  // The edits number a piece's bytes and its new bytes (at most max_bytes) in 32 bits.
  bool splits = piece_bytes > 0 && piece_bytes < UINT32_MAX / 2 && max_bytes <= UINT32_MAX &&
                text.size() > piece_bytes;
  bool held[256] = {};  // the bytes some search holds, in either case where a step ignores it
  const uint8_t* upper = steps.Page_Charset().case_table->upper.data();
  for (size_t k = first; k < end && splits; ++k) {
    const Replace_Step_View step = steps[k];
    if (step.search.empty()) continue;
    ++active;
    splits = step.replacement.size() >= step.search.size();
    for (char c : step.search) {
      const auto b = static_cast<uint8_t>(c);
      held[b] = true;
      if (step.ignore_case)
        for (int x = 0; x < 256; ++x) held[x] = held[x] || upper[x] == upper[b];
    }
  }
  if (!splits || active == 0) {
    whole();
    return;
  }
  // The pieces end after a byte that no search holds: no occurrence ever spans one.
  const std::vector<Text_Piece> pieces = Cut_Pieces(
      text, piece_bytes, [&](size_t to) { return !held[static_cast<uint8_t>(text[to - 1])]; });
  for (const Text_Piece& piece : pieces)
    if (piece.to - piece.from > UINT32_MAX) {
      // A run of 4 GiB without such a byte: the edits cannot number its bytes.
      whole();
      return;
    }
  // Each piece is worked out as edits of the text (what changes, and its new bytes), so that
  // the new text is written once, at its full size, from the text and the edits.
  std::vector<Replace_Edits> edits(pieces.size());
  std::string result;
  const bool changed = Rewrite_In_Pieces(
      text, pieces, sharing.platform, max_bytes,
      [&](size_t k, size_t& size) {
        const std::string_view piece(text.data() + pieces[k].from, pieces[k].to - pieces[k].from);
        if (!Edits_By_Engine(piece, steps, max_bytes, Replace_Tuning{}, edits[k], first, end))
          return false;
        size = edits[k].size;
        return true;
      },
      [&](size_t k, char* out) {
        edits[k].Write(text.data() + pieces[k].from, pieces[k].to - pieces[k].from, out);
        edits[k] = Replace_Edits();  // released as soon as written
      },
      [&] { Throw_Page_Too_Large(max_bytes); }, result);
  if (changed) text.swap(result);
}

}  // namespace tq
