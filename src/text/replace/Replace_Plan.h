// The steps as the engine works with them: the distinct searches (keys) in one automaton, the
// steps of each key, and the size each step adds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/Case_Fold.h"
#include "text/replace/Aho_Corasick.h"
#include "text/replace/Replace_Engine.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {

constexpr uint32_t kNo_Step = UINT32_MAX;

class Replace_Plan {
 public:
  // Only the steps from first_step up to end_step take part: the others are as if their
  // searches were empty.
  Replace_Plan(const Replace_Step_List& steps, size_t first_step, size_t end_step, size_t max_bytes,
               size_t dense_entries);

  Replace_Step_View Step(uint32_t k) const { return steps_[k]; }
  // The charset the steps compare by.
  const Charset& Page_Charset() const { return steps_.Page_Charset(); }
  // The key that step k searches for: found in the automaton by its search (not kept per step).
  uint32_t Key_Of(uint32_t k) const { return ac_->Find(steps_[k].search); }
  const Aho_Corasick& Automaton() const { return *ac_; }
  uint32_t Key_Length(uint32_t key) const { return ac_->Key_Length(key); }
  size_t Context() const { return context_; }  // longest search - 1
  // How far an occurrence holding the bytes a then b (-1: none there) reaches: how many bytes
  // before b it may start (Reach_Back), how many bytes from b on it may end (Reach_On). Kept by
  // pairs of folded bytes where a search is longer than 16 bytes (Has_Reaches); around shorter
  // ones a change is rescanned as far as the longest search.
  bool Has_Reaches() const { return context_ >= kReach_Context; }
  // Made at the first change that asks for them.
  size_t Reach_Back(int a, int b) {
    if (a < 0 || b < 0) return 0;
    if (reach_back_.empty()) Make_Reaches();
    const uint16_t r = reach_back_[Pair_Index(a, b)];
    return r == kFar ? context_ : r;
  }
  size_t Reach_On(int a, int b) {
    if (a < 0 || b < 0) return 0;
    if (reach_on_.empty()) Make_Reaches();
    const uint16_t r = reach_on_[Pair_Index(a, b)];
    return r == kFar ? context_ : r;
  }
  // Whether step k takes an occurrence of its key at at (as many bytes as its search): an exact
  // step when the bytes are its search, one that ignores case always, but in a UTF-8 page whose
  // steps hold letters, where the keys fold by a cover of the letters' folds, when the bytes
  // equal its search ignoring case.
  bool Takes(uint32_t k, const char* at) const {
    if (fold_map_ == nullptr) return true;  // unfolded keys are spelled as their searches
    const Replace_Step_View st = steps_[k];
    if (!st.ignore_case) return std::memcmp(at, st.search.data(), st.search.size()) == 0;
    return !utf8_ || Equal_Ignoring_Case(std::string_view(at, st.search.size()), st.search,
                                         steps_.Page_Charset());
  }
  // True when step k takes every occurrence of its key: it ignores case, and the keys fold as
  // it does (not by the UTF-8 cover, which folds more than a step compares equal).
  bool Takes_Every(uint32_t k) const { return steps_[k].ignore_case && !utf8_; }
  // True when some step does not take every occurrence of its key: an occurrence then finds
  // its step by its bytes (Step_For), not by its key alone.
  bool Checks() const { return !key_mode_.empty(); }
  // The first step at or after from that takes the occurrence of key at at (as many bytes as
  // the key), or kNo_Step. The steps of a key that differ in what they take are kept in
  // classes found by the occurrence's bytes (exact, and upper-cased by the charset), so an
  // occurrence tries one class of each kind, not every step of its key.
  uint32_t Step_For(uint32_t key, const char* at, uint32_t from) const {
    const uint8_t mode = key_mode_.empty() ? kEvery : key_mode_[key];
    if (mode == kEvery) return Next_Step(key, from);
    if (mode == kOne_Class) {
      const uint32_t k = Next_Step(key, from);
      return k != kNo_Step && Takes(k, at) ? k : kNo_Step;
    }
    return Step_By_Class(key, at, from);
  }

  // The first step at or after from that searches for key, or kNo_Step.
  uint32_t Next_Step(uint32_t key, uint32_t from) const {
    const uint32_t first = key_step_[key];
    if (!(first & kMany_Steps)) return first >= from ? first : kNo_Step;
    // A key of several steps: its count, then its steps in ascending order.
    const uint32_t* lo = many_steps_.data() + (first & ~kMany_Steps);
    const uint32_t* hi = lo + 1 + *lo;
    ++lo;
    if (*lo >= from) return *lo;
    const uint32_t* it = std::lower_bound(lo, hi, from);
    return it == hi ? kNo_Step : *it;
  }
  // Units are worked out left to right. worked: the bytes of the old text up to the end of the
  // unit now worked on, less those of the units copied from kept results (booked at the end).
  // The page after step k is at least worked plus what the units worked out grew by up to step
  // k: the bytes between units never change, and units further on can only shrink to nothing.
  void Set_Worked(size_t worked) { worked_ = static_cast<int64_t>(worked); }
  // Books count replacements by step k in a unit, whose size it updates. When the units worked
  // out are then too large after step k, so is the page: the failure is the page's, and no
  // unit grows far past the limit first. Only growing steps are tested; Check_Sizes has the rest.
  void Record(uint32_t k, size_t count, int64_t& unit_size) {
    const int64_t delta = static_cast<int64_t>(count) * Growth(k);
    if (copies_ > 0) {
      // A kept unit worked out again for its copies' bookings: it stayed within bounds.
      unit_size += delta;
      // The copies' replacements are found in the text, within the page limit: a size_t of 32
      // bits holds their count too.
      Book(k, static_cast<size_t>(count * copies_));
      return;
    }
    if (log_) {
      // Blocks book a step block by block, one after another: one entry for them all.
      if (!log_->empty() && log_->back().first == k)
        log_->back().second += count;
      else
        log_->push_back({k, count});
    }
    Count(k, count);
    unit_size += delta;
    if (!sums_.empty()) Add_To_Sums(k, delta);
    if (delta > 0) {
      // Cheap first: the units worked out have grown by at most grown_ after any step.
      grown_ += delta;
      if (worked_ + grown_ > limit_) Check_Worked(k);
    }
  }
  // True when step k lengthens what it replaces and replacing every search-sized piece of the
  // unit now worked on (unit_size bytes) could take the units worked out past the limit.
  bool May_Pass(uint32_t k, int64_t unit_size) const {
    const int64_t growth = Growth(k);
    if (growth <= 0) return false;
    const auto len = static_cast<int64_t>(steps_[k].search.size());
    return worked_ + grown_ + unit_size / len * growth > limit_;
  }
  // Throws when count replacements by step k in the unit now worked on, not yet booked, take
  // the units worked out past the limit after step k: the page would grow past it.
  void Check_Ahead(uint32_t k, size_t count);
  // Books count more replacements by step k whose units are known to stay within bounds.
  void Book(uint32_t k, size_t count) {
    Count(k, count);
    if (!sums_.empty()) Add_To_Sums(k, static_cast<int64_t>(count) * Growth(k));
  }
  // While copies is above 0, Record books each count that many times, and nothing else.
  void Set_Copies(uint64_t copies) { copies_ = copies; }
  // While log is set (not null), Record also books each (step, count) in it.
  void Set_Record_Log(std::vector<std::pair<uint32_t, size_t>>* log) { log_ = log; }
  // Throws unless the text, n bytes before the first step, stayed within bounds after each step.
  void Check_Sizes(size_t n) const;

 private:
  static constexpr uint32_t kMany_Steps =
      0x80000000u;  // marks a key_step_ entry of a key of several steps

  // How the steps of a key take its occurrences: each step every one, all steps the same ones
  // (Takes of any of them tells), or by classes.
  static constexpr uint8_t kEvery = 0, kOne_Class = 1, kBy_Class = 2;
  static constexpr size_t kReach_Context = 16;  // searches longer than this get reaches
  // Steps of one key that take the same occurrences: exactly spelled ones, or (ic) those equal
  // ignoring case; rep is one of them, steps [begin, begin + count) of class_steps_ ascending.
  struct Step_Class {
    uint32_t key, rep, begin, count;
    bool ic;
  };
  void Make_Classes(size_t first_step, size_t end_step);
  void Make_Reaches();
  size_t Pair_Index(int a, int b) const {
    const auto x = static_cast<uint8_t>(a), y = static_cast<uint8_t>(b);
    return fold_map_ ? size_t{fold_map_[x]} << 8 | fold_map_[y] : size_t{x} << 8 | y;
  }
  uint64_t Class_Hash(uint32_t key, const char* at, size_t n, bool ic) const;
  uint32_t Step_By_Class(uint32_t key, const char* at, uint32_t from) const;
  // Throws when the units worked out, and delta bytes more, are longer than max_bytes after
  // step k.
  void Check_Worked(uint32_t k, int64_t delta = 0);
  // sums_ is a Fenwick tree of the size each step adds, so that the growth of those units up to
  // a step is found in a few additions: made the first time the cheap test fails.
  void Add_To_Sums(uint32_t k, int64_t delta) {
    for (size_t i = size_t{k} + 1; i < sums_.size(); i += i & (~i + 1)) sums_[i] += delta;
  }
  int64_t Growth(uint32_t k) const {
    const Replace_Step_View s = steps_[k];
    return static_cast<int64_t>(s.replacement.size()) - static_cast<int64_t>(s.search.size());
  }
  // The replacements of step k, counted in 32 bits: a count that would pass them is kept apart.
  void Count(uint32_t k, size_t count) {
    uint32_t& c = step_count_[k];
    if (count <= UINT32_MAX - c)
      c += static_cast<uint32_t>(count);
    else
      Count_Large(k, count);
  }
  void Count_Large(uint32_t k, size_t count);
  // The replacements booked for step k.
  uint64_t Count_Of(uint32_t k) const;

  const Replace_Step_List& steps_;
  const size_t max_bytes_;
  const int64_t limit_;                // max_bytes_ as a signed size
  bool utf8_ = false;                  // keys fold by kUtf8_Fold_Cover
  const uint8_t* fold_map_ = nullptr;  // how keys fold, or null
  // Per key: its one step, or kMany_Steps | where its steps begin in many_steps_.
  std::vector<uint32_t> key_step_;
  std::vector<uint32_t> many_steps_;
  std::vector<uint8_t> key_mode_;  // per key, when some step checks its occurrences; else empty
  std::vector<Step_Class> classes_;
  std::vector<uint32_t> class_steps_;
  std::vector<uint32_t> class_table_;  // open addressing by Class_Hash: class + 1, or 0
  // By Pair_Index, when searches are long; kFar: as far as the longest search.
  static constexpr uint16_t kFar = UINT16_MAX;
  std::vector<uint16_t> reach_back_, reach_on_;
  std::optional<Aho_Corasick> ac_;
  size_t context_ = 0;
  std::vector<uint32_t> step_count_;
  std::vector<std::pair<uint32_t, uint64_t>> large_counts_;  // (step, count) past 32 bits, by step
  int64_t worked_ = 0, grown_ = 0;  // see Set_Worked; grown_: every growth booked, added up
  std::vector<int64_t> sums_;
  std::vector<std::pair<uint32_t, size_t>>* log_ = nullptr;
  uint64_t copies_ = 0;
};

}  // namespace tq
