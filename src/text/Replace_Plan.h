// The steps as the engine works with them: the distinct searches (keys) in one automaton, the
// steps of each key, the occurrences inside each replacement, and the size each step adds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/Aho_Corasick.h"
#include "text/Replace_Engine.h"
#include "text/Replace_Engine_Internal.h"

namespace tq {

constexpr uint32_t kNo_Step = UINT32_MAX;

// An occurrence of a key in a unit, and the first step of the key not yet taken there.
struct Replace_Candidate {
  uint32_t start, key, next;
};

class Replace_Plan {
 public:
  Replace_Plan(const Replace_Step_List& steps, size_t max_bytes, size_t dense_entries);

  Replace_Step_View Step(uint32_t k) const { return steps_[k]; }
  uint32_t Key_Of(uint32_t k) const { return step_key_[k]; }
  const Aho_Corasick& Automaton() const { return *ac_; }
  uint32_t Key_Length(uint32_t key) const { return ac_->Key_Length(key); }
  size_t Context() const { return context_; }  // longest search - 1
  uint32_t Last_Step() const { return last_step_; }
  size_t Max_Bytes() const { return max_bytes_; }
  // True when the keys are folded: an occurrence may then be spelled unlike a step's search.
  bool Folds() const { return fold_; }

  // The first step at or after from that searches for key, or kNo_Step.
  uint32_t Next_Step(uint32_t key, uint32_t from) const {
    const uint32_t* lo = key_steps_.data() + key_first_step_[key];
    const uint32_t* hi = key_steps_.data() + key_first_step_[key + 1];
    if (*lo >= from) return *lo;
    const uint32_t* it = std::lower_bound(lo, hi, from);
    return it == hi ? kNo_Step : *it;
  }
  // The occurrences inside step k's replacement, with the steps after k that take them.
  const std::vector<Replace_Candidate>& Value_Candidates(uint32_t k);

  // Books count replacements by step k in a unit, whose size it updates. A growing step only
  // grows the unit while it works through it, so a unit already too large is the page's failure.
  void Record(uint32_t k, size_t count, int64_t& unit_size) {
    const int64_t delta =
        static_cast<int64_t>(count) * Growth(k);
    if (log_) log_->push_back({k, count});
    step_hit_[k] = 1;
    step_delta_[k] += delta;
    unit_size += delta;
    if (delta > 0 && unit_size > static_cast<int64_t>(max_bytes_)) Throw_Page_Too_Large(max_bytes_);
  }
  // Books count more replacements by step k whose units are known to stay within bounds.
  void Book(uint32_t k, size_t count) {
    step_hit_[k] = 1;
    step_delta_[k] += static_cast<int64_t>(count) * Growth(k);
  }
  // While log is set, Record also appends each (step, count) to it.
  void Set_Record_Log(std::vector<std::pair<uint32_t, size_t>>* log) { log_ = log; }
  // Throws unless the text, n bytes before the first step, stayed within bounds after each step.
  void Check_Sizes(size_t n) const;

 private:
  int64_t Growth(uint32_t k) const {
    const Replace_Step_View s = steps_[k];
    return static_cast<int64_t>(s.replacement.size()) - static_cast<int64_t>(s.search.size());
  }
  const Replace_Step_List& steps_;
  const size_t max_bytes_;
  bool fold_ = false;
  std::vector<uint32_t> step_key_;
  std::vector<uint32_t> key_first_step_, key_steps_;  // the steps of each key, ascending
  std::optional<Aho_Corasick> ac_;
  size_t context_ = 0;
  uint32_t last_step_ = 0;
  std::vector<int64_t> step_delta_;
  std::vector<uint8_t> step_hit_;
  std::vector<uint32_t> value_list_;  // per step: index into value_lists_, or kNo_Step
  std::vector<std::vector<Replace_Candidate>> value_lists_;
  std::vector<std::pair<uint32_t, size_t>>* log_ = nullptr;
};

}  // namespace tq
