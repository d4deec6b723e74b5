/*
 * Turns the step list into lookup tables: equal searches are sorted together into one key, each
 * key lists its steps, and one automaton finds all keys. Occurrences inside a replacement are
 * worked out when first asked for. Size changes are summed per step during the run and checked in
 * step order at the end.
 */
#include "text/Replace_Plan.h"

#include <algorithm>
#include <string_view>

#include "text/Case_Fold.h"
#include "text/Replace_Engine_Internal.h"

namespace tq {

Replace_Plan::Replace_Plan(const Replace_Step_List& steps, size_t max_bytes,
                           size_t dense_entries)
    : steps_(steps), max_bytes_(max_bytes) {
  const size_t count = steps.Size();
  // One case-ignoring step folds the keys of all steps, so an exact step's key can then match text
  // spelled unlike its search.
  for (size_t k = 0; k < count; ++k) fold_ |= steps[k].ignore_case && !steps[k].search.empty();
  const bool fold = fold_;
  // Keys: the distinct searches, folded when any step ignores case.
  // (The step list holds at most 4 GiB, so 32-bit offsets reach every folded search.)
  std::string bytes;
  size_t total = 0;
  for (size_t k = 0; k < count; ++k) total += steps[k].search.size();
  bytes.reserve(total);
  std::vector<uint32_t> start(count + 1, 0);
  std::vector<uint32_t> order;
  order.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    for (char c : steps[k].search) bytes += fold ? Upper_1252(c) : c;
    start[k + 1] = static_cast<uint32_t>(bytes.size());
    if (!steps[k].search.empty()) order.push_back(static_cast<uint32_t>(k));
  }
  auto key_of = [&](uint32_t k) {
    return std::string_view(bytes).substr(start[k], start[k + 1] - start[k]);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key_of(a) < key_of(b); });
  step_key_.assign(count, kNo_Step);
  std::vector<std::string_view> keys;
  keys.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || key_of(order[i]) != key_of(order[i - 1])) keys.push_back(key_of(order[i]));
    step_key_[order[i]] = static_cast<uint32_t>(keys.size() - 1);
  }
  // Counts per key become offsets into key_steps_: steps with keys 1, 0, 1 give offsets 0, 1, 3
  // and key_steps_ 1, 0, 2. Filling in step order keeps each key's steps ascending, which the
  // binary search in Next_Step needs.
  key_first_step_.assign(keys.size() + 1, 0);
  for (uint32_t key : step_key_)
    if (key != kNo_Step) ++key_first_step_[key + 1];
  for (size_t i = 0; i < keys.size(); ++i) key_first_step_[i + 1] += key_first_step_[i];
  key_steps_.resize(order.size());
  std::vector<uint32_t> fill(key_first_step_.begin(), key_first_step_.end() - 1);
  for (size_t k = 0; k < count; ++k)
    if (step_key_[k] != kNo_Step) {
      key_steps_[fill[step_key_[k]]++] = static_cast<uint32_t>(k);
      last_step_ = static_cast<uint32_t>(k);
    }
  ac_.emplace(keys, fold, dense_entries);
  context_ = ac_->Max_Key_Length() - 1;
  step_delta_.assign(count, 0);
  step_hit_.assign(count, 0);
  value_list_.assign(count, kNo_Step);
}

// Looks from step k + 1 on, since a step never searches its own inserted value. The returned
// reference lasts only until a call for a step without a list yet, which may move the lists.
const std::vector<Replace_Candidate>& Replace_Plan::Value_Candidates(uint32_t k) {
  if (value_list_[k] == kNo_Step) {
    value_list_[k] = static_cast<uint32_t>(value_lists_.size());
    std::vector<Replace_Candidate>& list = value_lists_.emplace_back();
    const std::string_view v = steps_[k].replacement;
    uint32_t state = Aho_Corasick::kStart;
    ac_->Scan(v.data(), 0, v.size(), state, [&](size_t end, uint32_t key) {
      const uint32_t next = Next_Step(key, k + 1);
      if (next != kNo_Step)
        list.push_back({static_cast<uint32_t>(end - ac_->Key_Length(key)), key, next});
      return false;
    });
  }
  return value_lists_[value_list_[k]];
}

// Replays the size step by step, as a later shrinking step must not hide an earlier excess: 100
// bytes, then +20 and -30, fail a limit of 110. Steps that replaced nothing are not checked.
void Replace_Plan::Check_Sizes(size_t n) const {
  int64_t size = static_cast<int64_t>(n);
  for (size_t k = 0; k < steps_.Size(); ++k) {
    size += step_delta_[k];
    if (step_hit_[k] && size > static_cast<int64_t>(max_bytes_)) Throw_Page_Too_Large(max_bytes_);
  }
}

}  // namespace tq
