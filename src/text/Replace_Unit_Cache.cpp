#include "text/Replace_Unit_Cache.h"

#include <cstring>

namespace tq {

Unit_Cache::Unit_Cache(Replace_Plan& plan)
    : plan_(plan), lone_(plan.Automaton().Key_Count(), 0), any_case_(lone_.size(), 0),
      key_entry_(lone_.size(), kNo_Step), step_entry_(plan.Last_Step() + 1, kNo_Step) {
  // Unfolded keys are spelled as every search of theirs.
  for (uint32_t key = 0; key < lone_.size(); ++key)
    any_case_[key] = !plan.Folds() || plan.Step(plan.Next_Step(key, 0)).ignore_case ? 1 : 0;
}

bool Unit_Cache::Lookup_Lone_Slow(const char* unit, size_t n, uint32_t key, bool& changed,
                                  const char*& text, size_t& size) {
  if (!lone_[key]) return false;
  // The step that takes the unit: as the short unit's walk over its one candidate finds it.
  uint32_t s = plan_.Next_Step(key, 0);
  while (s != kNo_Step) {
    const Replace_Step& st = plan_.Step(s);
    if (st.ignore_case || std::memcmp(unit, st.search.data(), n) == 0) break;
    s = plan_.Next_Step(key, s + 1);
  }
  if (s == kNo_Step) {
    changed = false;
    return true;
  }
  if (step_entry_[s] == kNo_Step) return false;
  Use(entries_[step_entry_[s]], changed, text, size);
  return true;
}

size_t Unit_Cache::Hash(const char* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15u * (n + 1);
  for (size_t i = 0; i < n; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, n - i < 8 ? n - i : 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 29;
  }
  return static_cast<size_t>(h ^ (h >> 32));
}

bool Unit_Cache::Lookup_Bytes(const char* unit, size_t n, bool& changed, const char*& text,
                              size_t& size) {
  for (size_t i = Hash(unit, n) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
    if (slots_.empty() || slots_[i] == kNo_Step) return false;
    Entry& e = entries_[slots_[i]];
    if (e.bytes_size == n && std::memcmp(pool_.data() + e.bytes_at, unit, n) == 0) {
      Use(e, changed, text, size);
      return true;
    }
  }
}

uint32_t Unit_Cache::Add(const char* text, size_t size, bool changed) {
  const auto index = static_cast<uint32_t>(entries_.size());
  entries_.push_back({pool_.size(), size, logs_.size(), log_.size(), 0, 0, 0, changed});
  pool_.append(text, size);
  logs_.insert(logs_.end(), log_.begin(), log_.end());
  return index;
}

void Unit_Cache::End(const char* unit, size_t n, uint32_t lone_key, bool changed,
                     const char* text, size_t size, bool resumed) {
  plan_.Set_Record_Log(nullptr);
  if (lone_key != kNo_Step) lone_[lone_key] = 1;
  if (resumed || size > kMax_Unit_Bytes || pool_.size() + size + n > kMax_Pool_Bytes) return;
  if (!changed) size = 0;
  if (lone_key != kNo_Step) {
    // Kept per step when a step took it; lone units no step takes are known without an entry.
    if (!changed || log_.empty() || log_[0].second != 1) return;
    const uint32_t s = log_[0].first;
    if (step_entry_[s] != kNo_Step) return;
    step_entry_[s] = Add(text, size, changed);
    if (any_case_[lone_key]) key_entry_[lone_key] = step_entry_[s];
    return;
  }
  if (n > kMax_Keyed_Bytes || keyed_ >= kSlots / 2) return;
  if (slots_.empty()) slots_.assign(kSlots, kNo_Step);
  size_t i = Hash(unit, n) & (kSlots - 1);
  while (slots_[i] != kNo_Step) i = (i + 1) & (kSlots - 1);
  slots_[i] = Add(text, size, changed);
  Entry& e = entries_[slots_[i]];
  e.bytes_at = pool_.size();
  e.bytes_size = n;
  pool_.append(unit, n);
  ++keyed_;
}

// The unit that made an entry stayed within bounds through every step, and so does each replay:
// only the totals per step remain to be booked.
void Unit_Cache::Book_Replays() {
  for (const Entry& e : entries_) {
    if (e.uses == 0) continue;
    for (size_t i = e.log_at; i < e.log_at + e.log_size; ++i)
      plan_.Book(logs_[i].first, logs_[i].second * e.uses);
  }
}

}  // namespace tq
