#include "text/Replace_Lone_Unit.h"

#include <cstring>

namespace tq {

Lone_Unit_Cache::Lone_Unit_Cache(Replace_Plan& plan)
    : plan_(plan), lone_(plan.Automaton().Key_Count(), 0), any_case_(lone_.size(), 0),
      key_entry_(lone_.size(), kNo_Step), entry_(plan.Last_Step() + 1, kNo_Step) {
  for (uint32_t key = 0; key < lone_.size(); ++key)
    any_case_[key] = plan.Step(plan.Next_Step(key, 0)).ignore_case ? 1 : 0;
}

bool Lone_Unit_Cache::Lookup_Slow(const char* unit, size_t n, uint32_t key, bool& changed,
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
  if (entry_[s] == kNo_Step) return false;
  Entry& e = entries_[entry_[s]];
  ++e.uses;
  changed = true;
  text = pool_.data() + e.text_at;
  size = e.size;
  return true;
}

void Lone_Unit_Cache::End(uint32_t key, bool lone, bool changed, const char* text, size_t size,
                          bool resumed) {
  plan_.Set_Record_Log(nullptr);
  if (!lone) return;
  lone_[key] = 1;
  if (!changed || resumed || log_.empty() || log_[0].second != 1 || size > kMax_Unit_Bytes ||
      pool_.size() + size > kMax_Pool_Bytes)
    return;
  const uint32_t s = log_[0].first;
  if (entry_[s] != kNo_Step) return;
  entry_[s] = static_cast<uint32_t>(entries_.size());
  if (any_case_[key]) key_entry_[key] = entry_[s];
  entries_.push_back({pool_.size(), size, logs_.size(), log_.size(), 0});
  pool_.append(text, size);
  logs_.insert(logs_.end(), log_.begin(), log_.end());
}

// The unit that made an entry stayed within bounds through every step, and so does each replay:
// only the totals per step remain to be booked.
void Lone_Unit_Cache::Book_Replays() {
  for (const Entry& e : entries_) {
    if (e.uses == 0) continue;
    for (size_t i = e.log_at; i < e.log_at + e.log_size; ++i)
      plan_.Book(logs_[i].first, logs_[i].second * e.uses);
  }
}

}  // namespace tq
