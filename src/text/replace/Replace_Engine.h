// Rewriting a text by an ordered list of whole-text replacement steps: the map of this folder.
//
// The meaning is the literal one: for each step in order, Replace_All(text, search, replacement):
// scan left to right, replace the leftmost occurrence (exact bytes, or equal after the case
// table of the list's charset on both sides when ignore_case; in a UTF-8 page, equal when the
// window and the search are upper-cased as UTF-8, each on its own), go on right after the matched
// bytes; an empty search matches nothing. A later step sees what earlier steps inserted, the
// inserted value of a step is never searched again by that same step.
//
// The design. A byte that no search holds is never part of a match, so the text between two
// such bytes (a unit: mostly a word or a bit of markup) evolves on its own under all the steps.
// One scan with an automaton of every search finds the units that hold an occurrence; every
// other byte is copied once, and not at all when nothing changes. A short unit keeps each
// occurrence as a candidate and runs each step as a walk over its candidates; a long unit is
// cut into blocks worked through a queue of (step, block) events; a unit met before is
// replayed from a cache. Per-step size sums tell the size after every step without building
// it, so a page that would pass the limit fails as the step-by-step form does. A long text may
// be shared out in pieces, each worked out as edits (its changed units and their
// new bytes), so that the new text is written once. Replace_Units.cpp tells how and why each
// part is exact.
//
// Everything except the literal form is speed; the tests compare against it.
//
// The files:
//   Replace_Engine.h/.cpp      this interface: the step list, the literal form, the choice
//                              between passes and the engine, the sharing out in pieces
//   Apply_Steps.cpp            the steps over a line list
//   Replace_Engine_Internal.h  the engine's entry and tuning, for its tests, bench and fuzzing
//   Replace_Units.cpp          the engine's scan: units found, worked out and written (as a
//                              whole new text, or as edits)
//   Replace_Plan.h/.cpp        the steps as the engine holds them: keys, their steps, sizes
//   Aho_Corasick.h/.cpp        the automaton of every search, folding as it scans
//   Pair_Filter.h/.cpp         the vector filter for places where a search may start
//   Replace_Short_Unit.h/.cpp  a short unit: candidates and a walk per step
//   Replace_Blocks.h/.cpp      a long unit: blocks and a queue of events
//   Replace_Unit_Cache.h/.cpp  the results of units seen before
//
// Code outside this folder includes only this header. Callers pass searches
// and replacements without CR, LF or NUL. The result does not rely on that (any bytes are
// handled exactly); the speed does: with no CR or LF in a search, no piece of work spans a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "platform/Platform.h"
#include "text/Charset.h"

namespace tq {

class Line_List;

struct Replace_Step {
  std::string search, replacement;
  bool ignore_case = false;
};

// A step as read from a step list: views into the list's bytes.
struct Replace_Step_View {
  std::string_view search, replacement;
  bool ignore_case = false;
};

// An ordered list of steps in one byte buffer with 4 bytes of bookkeeping a step and a few in
// the buffer, so that a million definitions cost little beyond their text. A step may share the
// replacement of an earlier step instead of holding it again. At most 4 GiB of bytes.
//
// A step's bytes: a size head (the search's size << 2 | shared << 1 | ignore case), the search,
// then either the replacement's size and bytes or, when shared, the 4-byte offset of the
// replacement of the step it shares. Sizes take 7 bits a byte, low bits first.
class Replace_Step_List {
 public:
  Replace_Step_List() = default;
  Replace_Step_List(const std::vector<Replace_Step>& steps);  // NOLINT(google-explicit-constructor)

  void Add(std::string_view search, std::string_view replacement, bool ignore_case);
  // Adds a step whose replacement is that of step k.
  void Add_With_Replacement_Of(std::string_view search, size_t k, bool ignore_case);
  // Appends the steps of more (this list's charset stays).
  void Append(const Replace_Step_List& more);
  // The charset of the page the steps run over: how the steps that ignore case compare.
  void Set_Charset(const Charset& charset) { charset_ = &charset; }
  const Charset& Page_Charset() const { return *charset_; }
  // Makes room for count more steps and bytes more bytes of searches and replacements (room
  // never used is never touched, so it costs no memory).
  void Reserve(size_t count, size_t bytes) {
    at_.reserve(at_.size() + count);
    bytes_.reserve(bytes_.size() + bytes + bytes / 32 + 6 * count);
  }
  size_t Size() const { return at_.size(); }
  bool Empty() const { return at_.empty(); }
  Replace_Step_View operator[](size_t k) const {
    const char* p = bytes_.data() + at_[k];
    const uint64_t head = Read_Size(p);
    const std::string_view search(p, static_cast<size_t>(head >> 2));
    p += head >> 2;
    if (head & kShared) p = bytes_.data() + Read_Offset(p);
    const uint64_t r = Read_Size(p);
    return {search, std::string_view(p, static_cast<size_t>(r)), (head & kIgnore_Case) != 0};
  }

 private:
  static constexpr uint64_t kIgnore_Case = 1, kShared = 2;
  static uint64_t Read_Size(const char*& p) {
    uint64_t v = static_cast<uint8_t>(*p++);
    if (v < 128) return v;
    v &= 127;
    for (int shift = 7;; shift += 7) {
      const uint8_t b = static_cast<uint8_t>(*p++);
      v |= uint64_t{b & 127u} << shift;
      if (b < 128) return v;
    }
  }
  static uint32_t Read_Offset(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(p[i])} << (8 * i);
    return v;
  }
  void Put_Size(uint64_t v);
  // Where step k's replacement (its size) begins.
  uint32_t Replacement_At(size_t k) const;
  // Throws when n more bytes would pass 4 GiB.
  void Check_Room(size_t n) const;
  std::string bytes_;
  std::vector<uint32_t> at_;  // where each step begins
  const Charset* charset_ = &kCharset_Windows_1252;
};

// Applies the steps in order, with the result of the one-step-per-pass meaning above. Throws
// Tq_Failure "page too large" when the text after a step that replaces anything would exceed
// max_bytes; the text is then left unspecified.
void Apply_Replace_Steps(std::string& text, const Replace_Step_List& steps,
                         size_t max_bytes = kMax_Page_Bytes);

// How a long text may be shared out: pieces of about piece_bytes bytes, each ending after a byte
// that no search holds, are worked on their own, at the same time where the platform runs work
// in parallel.
struct Replace_Sharing {
  Platform* platform = nullptr;  // null: the pieces in turn
  size_t piece_bytes = 0;        // 0: the text is one piece
};
// Apply_Replace_Steps in pieces, when that gives the same text: always as far as the bytes go (no
// occurrence ever spans a byte that no search holds, so each piece evolves on its own), and for
// the page limit when no step shrinks what it replaces (then the text is longest after the last
// step, and the limit is checked on the sum). Otherwise, or for a text of one piece, the whole
// text at once.
void Apply_Replace_Steps(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                         const Replace_Sharing& sharing);

// The same by one pass per step (one scan, and one rebuild when the search occurs): the reference.
void Apply_Replace_Steps_Literal(std::string& text, const Replace_Step_List& steps,
                                 size_t max_bytes = kMax_Page_Bytes);

// Applies the steps in order over a line list, each as Replace_In_List would: with one scan of
// the page when no search or replacement holds a line break and no line holds one of its own,
// else one step after the other; a long page shared out as sharing allows. Throws Tq_Failure
// "page too large" when the page would grow past max_bytes.
void Apply_Steps(Line_List& list, const Replace_Step_List& steps,
                 size_t max_bytes = kMax_Page_Bytes, const Replace_Sharing& sharing = {});

}  // namespace tq
