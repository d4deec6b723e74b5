#include "text/replace/Replace_Plan.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/Case_Fold.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {

Replace_Plan::Replace_Plan(const Replace_Step_List& steps, size_t first_step, size_t max_bytes,
                           size_t dense_entries)
    : steps_(steps),
      max_bytes_(max_bytes),
      limit_(static_cast<int64_t>(std::min<uint64_t>(max_bytes, INT64_MAX))) {
  const size_t count = steps.Size();
  for (size_t k = first_step; k < count; ++k)
    fold_ |= steps[k].ignore_case && !steps[k].search.empty();
  {
    // Keys: the distinct searches, folded when any step ignores case. They are compared
    // folded where they stand in the step list, and the automaton reads and folds them
    // there itself: a million definitions get no copy and no table of them.
    const uint8_t* map = fold_ ? kUpper_1252.data() : nullptr;
    auto byte_of = [map](char c) {
      return map ? map[static_cast<uint8_t>(c)] : static_cast<uint8_t>(c);
    };
    auto compare = [&](std::string_view x, std::string_view y) {
      for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (byte_of(x[i]) != byte_of(y[i])) return byte_of(x[i]) < byte_of(y[i]) ? -1 : 1;
      return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    };
    std::vector<uint32_t> order;
    order.reserve(count);
    for (size_t k = first_step; k < count; ++k)
      if (!steps[k].search.empty()) order.push_back(static_cast<uint32_t>(k));
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return compare(steps[a].search, steps[b].search) < 0;
    });
    step_key_.assign(count, kNo_Step);
    uint32_t keys = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i == 0 || compare(steps[order[i]].search, steps[order[i - 1]].search) != 0) ++keys;
      step_key_[order[i]] = keys - 1;
    }
    std::vector<uint32_t>().swap(order);
    key_first_step_.assign(size_t{keys} + 1, 0);
    for (uint32_t key : step_key_)
      if (key != kNo_Step) ++key_first_step_[key + 1];
    for (size_t i = 0; i < keys; ++i) key_first_step_[i + 1] += key_first_step_[i];
    key_steps_.resize(key_first_step_.back());
    {
      std::vector<uint32_t> fill(key_first_step_.begin(), key_first_step_.end() - 1);
      for (size_t k = 0; k < count; ++k)
        if (step_key_[k] != kNo_Step) {
          key_steps_[fill[step_key_[k]]++] = static_cast<uint32_t>(k);
          last_step_ = static_cast<uint32_t>(k);
        }
    }
    // A key is read from its first step's search.
    struct Plan_Keys : Aho_Corasick::Keys {
      const Replace_Plan& plan;
      explicit Plan_Keys(const Replace_Plan& p) : plan(p) {}
      size_t Count() const override { return plan.key_first_step_.size() - 1; }
      std::string_view Key(uint32_t k) const override {
        return plan.steps_[plan.key_steps_[plan.key_first_step_[k]]].search;
      }
    };
    ac_.emplace(Plan_Keys(*this), fold_, dense_entries);
  }
  context_ = ac_->Max_Key_Length() - 1;
  // Made once the building aids are gone, so that they never add up with them.
  step_delta_.assign(count, 0);
  step_hit_.assign(count, 0);
  value_list_.assign(count, kNo_Step);
}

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

void Replace_Plan::Check_Worked(uint32_t k) {
  if (sums_.empty()) {
    // Kept from now on by every booking.
    sums_.assign(step_delta_.size() + 1, 0);
    for (size_t i = 1; i < sums_.size(); ++i) {
      sums_[i] += step_delta_[i - 1];
      const size_t up = i + (i & (~i + 1));
      if (up < sums_.size()) sums_[up] += sums_[i];
    }
  }
  int64_t size = worked_;
  for (size_t i = size_t{k} + 1; i > 0; i -= i & (~i + 1)) size += sums_[i];
  if (size > limit_) Throw_Page_Too_Large(max_bytes_);
}

void Replace_Plan::Check_Sizes(size_t n) const {
  int64_t size = static_cast<int64_t>(n);
  for (size_t k = 0; k < steps_.Size(); ++k) {
    size += step_delta_[k];
    if (step_hit_[k] && size > limit_) Throw_Page_Too_Large(max_bytes_);
  }
}

}  // namespace tq
