#include "text/replace/Replace_Plan.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/Case_Fold.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {

Replace_Plan::Replace_Plan(const Replace_Step_List& steps, size_t first_step, size_t end_step,
                           size_t max_bytes, size_t dense_entries)
    : steps_(steps),
      max_bytes_(max_bytes),
      limit_(static_cast<int64_t>(std::min<uint64_t>(max_bytes, INT64_MAX))) {
  const size_t count = steps.Size();
  bool fold = false;
  for (size_t k = first_step; k < end_step; ++k) {
    fold |= steps[k].ignore_case && !steps[k].search.empty();
    utf8_ |= steps[k].ignore_case && Needs_Letter_Fold(steps[k].search, steps.Page_Charset());
  }
  // In a UTF-8 page whose steps hold letters, the keys fold by the cover of the letters'
  // folds, and a step's finder checks each occurrence (Block_Rewriter::Apply).
  fold_map_ = utf8_  ? kUtf8_Fold_Cover.data()
              : fold ? steps.Page_Charset().case_table->upper.data()
                     : nullptr;
  {
    // Keys: the distinct searches, folded when any step ignores case. They are compared
    // folded where they stand in the step list, and the automaton reads and folds them
    // there itself: a million definitions get no copy and no table of them.
    const uint8_t* map = fold_map_;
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
    for (size_t k = first_step; k < end_step; ++k)
      if (!steps[k].search.empty()) order.push_back(static_cast<uint32_t>(k));
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return compare(steps[a].search, steps[b].search) < 0;
    });
    // Keys are numbered in sorted order while the tables are made; a step's key only then.
    std::vector<uint32_t> step_key(count, kNo_Step);
    uint32_t keys = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i == 0 || compare(steps[order[i]].search, steps[order[i - 1]].search) != 0) ++keys;
      step_key[order[i]] = keys - 1;
    }
    // A key of one step keeps it in key_step_; one of several keeps where its list begins,
    // its count first.
    std::vector<uint32_t> per_key(keys, 0);
    for (size_t i = 0; i < order.size(); ++i) ++per_key[step_key[order[i]]];
    std::vector<uint32_t>().swap(order);
    key_step_.assign(keys, 0);
    size_t many = 0;
    for (uint32_t n : per_key)
      if (n > 1) many += size_t{n} + 1;
    if (count >= kMany_Steps || many >= kMany_Steps)
      throw Tq_Failure("page too large", "Replace_Plan", "The steps are too many.");
    many_steps_.reserve(many);
    for (uint32_t key = 0; key < keys; ++key)
      if (per_key[key] > 1) {
        key_step_[key] = kMany_Steps | static_cast<uint32_t>(many_steps_.size());
        many_steps_.push_back(0);
        many_steps_.resize(many_steps_.size() + per_key[key]);
      }
    std::vector<uint32_t>().swap(per_key);
    for (size_t k = 0; k < count; ++k) {
      const uint32_t key = step_key[k];
      if (key == kNo_Step) continue;
      uint32_t& first = key_step_[key];
      if (!(first & kMany_Steps)) {
        first = static_cast<uint32_t>(k);
        continue;
      }
      uint32_t* list = many_steps_.data() + (first & ~kMany_Steps);
      list[1 + list[0]++] = static_cast<uint32_t>(k);
    }
    std::vector<uint32_t>().swap(step_key);
    // A key is read from its first step's search.
    struct Plan_Keys : Aho_Corasick::Keys {
      const Replace_Plan& plan;
      explicit Plan_Keys(const Replace_Plan& p) : plan(p) {}
      size_t Count() const override { return plan.key_step_.size(); }
      std::string_view Key(uint32_t k) const override {
        return plan.steps_[plan.Next_Step(k, 0)].search;
      }
    };
    // The automaton numbers the keys its own way, and they take its numbers.
    std::vector<uint32_t> numbering;
    ac_.emplace(Plan_Keys(*this), fold_map_, dense_entries, &numbering);
    std::vector<uint32_t> by_number(key_step_.size());
    for (size_t k = 0; k < numbering.size(); ++k) by_number[numbering[k]] = key_step_[k];
    key_step_.swap(by_number);
  }
  context_ = ac_->Max_Key_Length() - 1;
  if (fold_map_ != nullptr) Make_Classes(first_step, end_step);
  // Made once the building aids are gone, so that they never add up with them.
  step_count_.assign(count, 0);
}

void Replace_Plan::Make_Classes(size_t first_step, size_t end_step) {
  // A key is checked when one of its steps does not take every occurrence.
  std::vector<uint8_t> mode(key_step_.size(), kEvery);
  bool any = false;
  for (size_t k = first_step; k < end_step; ++k)
    if (!steps_[k].search.empty() && !Takes_Every(static_cast<uint32_t>(k))) {
      mode[Key_Of(static_cast<uint32_t>(k))] = kOne_Class;
      any = true;
    }
  if (!any) return;
  const Charset& charset = steps_.Page_Charset();
  auto same_class = [&](uint32_t a, uint32_t b) {
    const Replace_Step_View x = steps_[a], y = steps_[b];
    if (x.ignore_case != y.ignore_case) return false;
    return x.ignore_case ? Equal_Ignoring_Case(x.search, y.search, charset) : x.search == y.search;
  };
  std::vector<uint32_t> by_class;
  for (uint32_t key = 0; key < key_step_.size(); ++key) {
    if (mode[key] == kEvery || !(key_step_[key] & kMany_Steps)) continue;
    const uint32_t* list = many_steps_.data() + (key_step_[key] & ~kMany_Steps);
    const uint32_t n = list[0];
    ++list;
    bool one = true;
    for (uint32_t i = 1; i < n && one; ++i) one = same_class(list[0], list[i]);
    if (one) continue;
    mode[key] = kBy_Class;
    // The key's steps grouped by class: each step joins the first class it belongs to. The
    // classes of a key are found by comparing with one step of each, so a key of many classes
    // is grouped by sorting on the class hash first.
    by_class.assign(list, list + n);
    auto hash_of = [&](uint32_t k) {
      const Replace_Step_View st = steps_[k];
      return Class_Hash(key, st.search.data(), st.search.size(), st.ignore_case);
    };
    std::vector<std::pair<uint64_t, uint32_t>> hashed;
    hashed.reserve(n);
    for (uint32_t k : by_class) hashed.push_back({hash_of(k), k});
    std::sort(hashed.begin(), hashed.end());
    for (size_t i = 0; i < hashed.size();) {
      size_t j = i;
      while (j < hashed.size() && hashed[j].first == hashed[i].first) ++j;
      // Steps of one hash, in step order: split into their classes.
      std::vector<uint32_t> left;
      for (size_t x = i; x < j; ++x) left.push_back(hashed[x].second);
      while (!left.empty()) {
        Step_Class c{key, left[0], static_cast<uint32_t>(class_steps_.size()), 0,
                     steps_[left[0]].ignore_case};
        std::vector<uint32_t> rest;
        for (uint32_t k : left) {
          if (same_class(c.rep, k))
            class_steps_.push_back(k);
          else
            rest.push_back(k);
        }
        c.count = static_cast<uint32_t>(class_steps_.size() - c.begin);
        std::sort(class_steps_.begin() + c.begin, class_steps_.end());
        classes_.push_back(c);
        left.swap(rest);
      }
      i = j;
    }
  }
  key_mode_.swap(mode);
  if (classes_.empty()) return;
  size_t slots = 16;
  while (slots < 2 * classes_.size()) slots *= 2;
  class_table_.assign(slots, 0);
  for (uint32_t i = 0; i < classes_.size(); ++i) {
    const Step_Class& c = classes_[i];
    const Replace_Step_View st = steps_[c.rep];
    size_t at = Class_Hash(c.key, st.search.data(), st.search.size(), c.ic) & (slots - 1);
    while (class_table_[at] != 0) at = (at + 1) & (slots - 1);
    class_table_[at] = i + 1;
  }
}

void Replace_Plan::Make_Reaches() {
  reach_back_.assign(size_t{1} << 16, 0);
  reach_on_.assign(size_t{1} << 16, 0);
  for (uint32_t key = 0; key < key_step_.size(); ++key) {
    const std::string_view s = steps_[Next_Step(key, 0)].search;
    for (size_t j = 1; j < s.size(); ++j) {
      const size_t i = Pair_Index(static_cast<uint8_t>(s[j - 1]), static_cast<uint8_t>(s[j]));
      // Reaches of kFar or more are taken as the longest search's.
      reach_back_[i] =
          static_cast<uint16_t>(std::min<size_t>(kFar, std::max<size_t>(reach_back_[i], j)));
      reach_on_[i] = static_cast<uint16_t>(
          std::min<size_t>(kFar, std::max<size_t>(reach_on_[i], s.size() - j)));
    }
  }
}

uint64_t Replace_Plan::Class_Hash(uint32_t key, const char* at, size_t n, bool ic) const {
  uint64_t h = (uint64_t{key} << 1 | (ic ? 1 : 0)) * 0x9E3779B97F4A7C15u;
  const auto* t = reinterpret_cast<const uint8_t*>(at);
  const Charset& charset = steps_.Page_Charset();
  const bool utf8 = charset.letters == Letter_Bytes::kUtf8;
  const uint8_t* upper = charset.case_table->upper.data();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = !ic ? t[i] : utf8 ? Upper_Utf8_At(t, n, i) : upper[t[i]];
    h = (h ^ b) * 0x100000001B3u;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 32);
}

uint32_t Replace_Plan::Step_By_Class(uint32_t key, const char* at, uint32_t from) const {
  const size_t n = Key_Length(key), mask = class_table_.size() - 1;
  uint32_t best = kNo_Step;
  for (const bool ic : {false, true}) {
    for (size_t i = Class_Hash(key, at, n, ic) & mask; class_table_[i] != 0; i = (i + 1) & mask) {
      const Step_Class& c = classes_[class_table_[i] - 1];
      if (c.key != key || c.ic != ic || !Takes(c.rep, at)) continue;
      const uint32_t* lo = class_steps_.data() + c.begin;
      const uint32_t* hi = lo + c.count;
      const uint32_t* it = std::lower_bound(lo, hi, from);
      if (it != hi) best = std::min(best, *it);
      break;
    }
  }
  return best;
}

void Replace_Plan::Count_Large(uint32_t k, size_t count) {
  auto it = std::lower_bound(
      large_counts_.begin(), large_counts_.end(), k,
      [](const std::pair<uint32_t, uint64_t>& e, uint32_t s) { return e.first < s; });
  if (it == large_counts_.end() || it->first != k) it = large_counts_.insert(it, {k, 0});
  it->second += count;
}

uint64_t Replace_Plan::Count_Of(uint32_t k) const {
  uint64_t c = step_count_[k];
  if (!large_counts_.empty()) {
    auto it = std::lower_bound(
        large_counts_.begin(), large_counts_.end(), k,
        [](const std::pair<uint32_t, uint64_t>& e, uint32_t s) { return e.first < s; });
    if (it != large_counts_.end() && it->first == k) c += it->second;
  }
  return c;
}

void Replace_Plan::Check_Ahead(uint32_t k, size_t count) {
  const int64_t delta = static_cast<int64_t>(count) * Growth(k);
  if (worked_ + grown_ + delta > limit_) Check_Worked(k, delta);
}

void Replace_Plan::Check_Worked(uint32_t k, int64_t delta) {
  if (sums_.empty()) {
    // Kept from now on by every booking.
    sums_.assign(step_count_.size() + 1, 0);
    for (size_t i = 1; i < sums_.size(); ++i) {
      const auto step = static_cast<uint32_t>(i - 1);
      sums_[i] += static_cast<int64_t>(Count_Of(step)) * Growth(step);
      const size_t up = i + (i & (~i + 1));
      if (up < sums_.size()) sums_[up] += sums_[i];
    }
  }
  int64_t size = worked_ + delta;
  for (size_t i = size_t{k} + 1; i > 0; i -= i & (~i + 1)) size += sums_[i];
  if (size > limit_) Throw_Page_Too_Large(max_bytes_);
}

void Replace_Plan::Check_Sizes(size_t n) const {
  int64_t size = static_cast<int64_t>(n);
  for (size_t k = 0; k < steps_.Size(); ++k) {
    const uint64_t c = Count_Of(static_cast<uint32_t>(k));
    if (c == 0) continue;
    size += static_cast<int64_t>(c) * Growth(static_cast<uint32_t>(k));
    if (size > limit_) Throw_Page_Too_Large(max_bytes_);
  }
}

}  // namespace tq
