// Rewriting a text by an ordered list of whole-text replacement steps: the map of this folder.
//
// The meaning is the literal one: for each step in order, Replace_All(text, search, replacement):
// scan left to right, replace the leftmost occurrence (exact bytes, or equal after the case
// table of the list's charset on both sides when ignore_case; in a UTF-8 page, equal when the
// window and the search are upper-cased as UTF-8, each on its own), go on right after the matched
// bytes; an empty search matches nothing. A later step sees what earlier steps inserted, the
// inserted value of a step is never searched again by that same step. Over a line list, a step
// whose search or replacement holds CR, LF or NUL is followed by the split of the page into
// lines (Line_List::Set_From_Text) before the next step searches. The step-by-step forms kept as
// the reference are in tests/support/Reference_Replace.h; tests/support/Replace_Oracle.h is the
// definition position by position.
//
// Why the engine gives the literal result: the invariants, the code that keeps each, and the
// tests that check it (Replace_Engine_test, Aho_Corasick_test, fuzz/replace_engine_fuzz.cpp).
//  1. Barriers. A byte that no key holds (keys: the distinct searches, folded as in 5) is never
//     part of a match, so the text between two such bytes, a unit, evolves on its own, and the
//     bytes outside the units that hold an occurrence never change and are copied once.
//     Aho_Corasick::Is_Barrier and Next_Barrier, Run_Engine (Replace_Units.cpp). Tests:
//     Aho_Corasick.Random_Against_Brute_Force, Next_Barrier_Against_Bytes,
//     Replace_Steps.Random_Against_Definition.
//  2. Reports. The automaton reports every key ending at each byte, in the order of their ends,
//     and at one end the longest key first, then the shorter ones by decreasing length
//     (Aho_Corasick::Scan, Report). Block_Rewriter::Register relies on it: a key met again in
//     the block it was queued for ends the report at that end (unless steps check their
//     occurrences, 5, when every report is read). Test:
//     Aho_Corasick.Random_Against_Brute_Force.
//  3. Events. A unit is a list of blocks and a queue of events (step, block), taken in step
//     order and, within a step, in text order (Block_Rewriter::Event). Every occurrence of a
//     key has an event, at the latest at the next step that takes it, for the block it starts
//     in (Register, Replace_Plan::Step_For); taking
//     (k, b) runs step k's finder over the matches starting in b, a last one running on into
//     the next blocks (Apply). So blocks before b are done for step k and those after it are as
//     step k finds them, which is the literal scan. Tests: Replace_Steps.Random_* and
//     Long_Units_Against_Literal, with blocks of 1 to 16 bytes and no room between labels.
//  4. Rescans. A new occurrence holds a changed byte or a join, so one that starts before the
//     change covers the byte before it and its first byte, one that ends after it its last byte
//     and the byte after it (the bytes a replacement shares with the matched bytes at either
//     end stand where they stood, and are no part of the change). Apply has Register scan the
//     changed blocks again with as many bytes of their neighbours as those pairs reach into a
//     search (Replace_Plan::Reach_Back, Reach_On; Context(), the longest search less one byte,
//     where searches are short), and the search's length less one after them for the step's
//     own key; a split block, Context() after it. An occurrence no change touched keeps its
//     event; a search may span many blocks. Tests: as 3, Long_Searches_Random_Against_Literal,
//     and the fuzz target's tunings.
//  5. Folding. Keys fold by the charset's case table where a step ignores case, or in a UTF-8
//     page by kUtf8_Fold_Cover, which folds at least what any step compares equal; a step's own
//     Pattern_Finder, given the charset, decides its matches. Where a step does not take every
//     occurrence of its key (Replace_Plan::Takes_Every), the key's steps are kept in classes by
//     what they take, found by an occurrence's exact and upper-cased bytes (Step_For), and a
//     block where a step takes none queues its key's occurrences there at the steps that take
//     them (Block_Rewriter::Hand_On). Tests: Replace_Steps.Other_Case_Tables,
//     Classes_Of_One_Key_Against_Literal,
//     Random_Against_Definition_Other_Case_Tables, Random_Against_Definition_Utf8,
//     Random_Whole_Characters_Utf8.
//  6. Sizes. Each step's count times (|replacement| - |search|) is booked (Replace_Plan::Record,
//     Book); the page after step k is at least the old bytes up to the unit worked on, less the
//     units copied from kept results, plus what was booked up to step k (Set_Worked). A growing
//     step that may pass the limit is counted over its blocks before it builds (Block_Rewriter::
//     Count_Ahead, Replace_Plan::Check_Ahead), and Check_Sizes replays the bookings in step
//     order at the end: the page fails where the literal form fails, before it is built past
//     the limit. Tests: Replace_Steps.Page_Too_Large, the random tests' tight limits,
//     Run_Tq.SmallPageCapEndsDoublingPages.
//  7. Kept results. A unit's result and what it books depend on its bytes alone (1, 6), so a
//     unit met again is copied and its bookings added at the end, those of a unit kept without
//     them (past the room for bookings) by working it out once more (Unit_Results). Tests:
//     Replace_Steps.Random_Repeated_Units_Against_Definition, Page_Too_Large (two bookings
//     kept), the fuzz target's many words and tunings.
//  8. Pieces. With sharing, pieces end after a barrier byte (1), so each evolves on its own;
//     used when no step shrinks, so the page is longest after the last step and the limit is
//     checked on the sum (Apply_Replace_Steps_Shared). Test:
//     Replace_Steps.Shared_Pieces_Against_Definition, the fuzz target's pieces.
//  9. Lines. Apply_Steps runs a step that brings CR, LF or NUL alone, by the engine, and splits
//     the page after it; the steps between such steps bring none and leave a split page split,
//     so they run as one; lines holding breaks of their own are split after the first step; a
//     page longer than the limit (a split may lengthen it) is measured only when a step
//     lengthens it. The origins of the lines follow the engine's edits of the split steps
//     (Line_Follower). Apply_Steps.cpp. Tests: Apply_Steps.Random_Line_Lists_Against_One_By_One,
//     Line_Origins.FollowsAReplacementThatSplitsLines, the fuzz target's line lists.
//
// The files:
//   Replace_Engine.h/.cpp      this interface: the step list, the sharing out in pieces
//   Apply_Steps.cpp            the steps over a line list, and the split of its lines
//   Replace_Engine_Internal.h  the engine's entry and tuning, for its tests, bench and fuzzing
//   Replace_Units.cpp          the scan: units found, worked out, copied, written
//   Replace_Blocks.h/.cpp      a unit's blocks and queue of events
//   Replace_Plan.h/.cpp        the steps as the engine holds them: keys, their steps, sizes
//   Aho_Corasick.h/.cpp        the automaton of every search, folding as it scans
//   Pair_Filter.h/.cpp         the automaton's vector filter for places where a search may start
//   Utf8_Letters.h             the letters of a UTF-8 page as entities (the entity pass)
//
// Code outside this folder includes only this header, Utf8_Letters.h and Aho_Corasick.h (the
// --strict check of definitions inside longer words). The result does not rely on what the
// searches hold; the speed does: with no CR or LF in a search, no unit spans a line.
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
  // The steps run over a page of charset: how the steps that ignore case compare.
  explicit Replace_Step_List(const Charset& charset) : charset_(&charset) {}
  Replace_Step_List(const std::vector<Replace_Step>& steps, const Charset& charset);

  void Add(std::string_view search, std::string_view replacement, bool ignore_case);
  // Adds a step whose replacement is that of step k.
  void Add_With_Replacement_Of(std::string_view search, size_t k, bool ignore_case);
  // Appends the steps of more (this list's charset stays).
  void Append(const Replace_Step_List& more);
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
  const Charset* charset_;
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

// Told how a rebuild of a line list maps its lines: for each new line, the old line holding the
// byte it starts at, a unit's new bytes standing where the unit stood.
class Line_Follower {
 public:
  virtual ~Line_Follower() = default;
  virtual void Rebuilt(const std::vector<uint32_t>& old_line_of) = 0;
};

// Applies the steps in order over a line list. A step holding no CR, LF or NUL leaves every
// line a line; one that holds them, in its search or its replacement, splits the page after it
// as Line_List::Set_From_Text does (a lone CR or LF becomes CR LF, a NUL ends the page),
// before the next step searches; lines holding breaks of their own are split after the first
// step. The steps between splits run as one, a long page shared out as sharing allows. Throws
// Tq_Failure "page too large" when the page would grow past max_bytes. follower, when set, is
// told of every split.
void Apply_Steps(Line_List& list, const Replace_Step_List& steps, size_t max_bytes,
                 const Replace_Sharing& sharing, Line_Follower* follower = nullptr);
// Splits the lines holding breaks of their own, telling follower (when set).
void Tidy_Lines(Line_List& list, Line_Follower* follower);

}  // namespace tq
