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
  // True when step k takes every occurrence of its key: it ignores case, and the keys fold as
  // it does (not by the UTF-8 cover, which folds more than a step compares equal).
  bool Takes_Every(uint32_t k) const { return steps_[k].ignore_case && !utf8_; }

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
  // While log is set (not null), Record also books each (step, count) in it.
  void Set_Record_Log(std::vector<std::pair<uint32_t, size_t>>* log) { log_ = log; }
  // Throws unless the text, n bytes before the first step, stayed within bounds after each step.
  void Check_Sizes(size_t n) const;

 private:
  static constexpr uint32_t kMany_Steps =
      0x80000000u;  // marks a key_step_ entry of a key of several steps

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
  std::optional<Aho_Corasick> ac_;
  size_t context_ = 0;
  std::vector<uint32_t> step_count_;
  std::vector<std::pair<uint32_t, uint64_t>> large_counts_;  // (step, count) past 32 bits, by step
  int64_t worked_ = 0, grown_ = 0;  // see Set_Worked; grown_: every growth booked, added up
  std::vector<int64_t> sums_;
  std::vector<std::pair<uint32_t, size_t>>* log_ = nullptr;
};

}  // namespace tq
