// Rewriting a text by an ordered list of whole-text replacement steps.
//
// The meaning is the literal one: for each step in order, Replace_All(text, search, replacement):
// scan left to right, replace the leftmost occurrence (exact bytes, or equal after kUpper_1252 on
// both sides when ignore_case), go on right after the matched bytes; an empty search matches
// nothing. A later step sees what earlier steps inserted, the inserted value of a step is never
// searched again by that same step.
//
// Apply_Replace_Steps gets that result from one scan of the text; Replace_Units.cpp tells how and
// why it is exact. Callers pass searches and replacements without CR, LF or NUL. The result does
// not rely on that (any bytes are handled exactly); the speed does: with no CR or LF in a search,
// no piece of work spans a line of the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"

namespace tq {

struct Replace_Step {
  std::string search, replacement;
  bool ignore_case = false;
};

// A step as read from a step list: views into the list's bytes.
struct Replace_Step_View {
  std::string_view search, replacement;
  bool ignore_case = false;
};

// An ordered list of steps in one byte buffer with 16 bytes of bookkeeping a step, so that a
// million definitions cost little beyond their text. A step may share the replacement of an
// earlier step instead of holding it again. At most 4 GiB of bytes.
class Replace_Step_List {
 public:
  Replace_Step_List() = default;
  Replace_Step_List(const std::vector<Replace_Step>& steps);  // NOLINT(google-explicit-constructor)

  void Add(std::string_view search, std::string_view replacement, bool ignore_case);
  // Adds a step whose replacement is that of step k.
  void Add_With_Replacement_Of(std::string_view search, size_t k, bool ignore_case);
  void Append(const Replace_Step_List& more);
  // Makes room for count more steps and bytes more bytes.
  void Reserve(size_t count, size_t bytes) {
    entries_.reserve(entries_.size() + count);
    bytes_.reserve(bytes_.size() + bytes);
  }
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  Replace_Step_View operator[](size_t k) const {
    const Entry& e = entries_[k];
    return {std::string_view(bytes_).substr(e.search_at, e.search_size & kSize_Mask),
            std::string_view(bytes_).substr(e.replacement_at, e.replacement_size),
            (e.search_size & kIgnore_Case) != 0};
  }

 private:
  static constexpr uint32_t kIgnore_Case = 0x80000000u, kSize_Mask = 0x7FFFFFFFu;
  struct Entry {
    uint32_t search_at, search_size, replacement_at, replacement_size;
  };
  uint32_t Put(std::string_view bytes);
  std::string bytes_;
  std::vector<Entry> entries_;
};

// Applies the steps in order, with the result of the one-step-per-pass meaning above. Throws
// Tq_Failure "page too large" when the text after a step that replaces anything would exceed
// max_bytes; the text is then left unspecified.
void Apply_Replace_Steps(std::string& text, const Replace_Step_List& steps,
                         size_t max_bytes = kMax_Page_Bytes);

// The same by one pass per step (one scan, and one rebuild when the search occurs): the reference.
void Apply_Replace_Steps_Literal(std::string& text, const Replace_Step_List& steps,
                                 size_t max_bytes = kMax_Page_Bytes);

}  // namespace tq
