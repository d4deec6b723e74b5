#include "text/replace/Replace_Unit_Cache.h"

#include <algorithm>
#include <cstring>

namespace tq {

Unit_Cache::Unit_Cache(Replace_Plan& plan)
    : plan_(plan),
      lone_(plan.Automaton().Key_Count(), 0),
      any_case_(lone_.size(), 0),
      key_entry_(lone_.size(), kNo_Step),
      step_entry_(plan.Last_Step() + 1, kNo_Step) {
  // Unfolded keys are spelled as every search of theirs.
  for (uint32_t key = 0; key < lone_.size(); ++key)
    any_case_[key] = !plan.Folds() || plan.Takes_Every(plan.Next_Step(key, 0)) ? 1 : 0;
}

bool Unit_Cache::Lookup_Lone_Slow(const char* unit, size_t n, uint32_t key, bool& changed,
                                  const char*& text, size_t& size) {
  if (!lone_[key]) return false;
  // The step that takes the unit: as the short unit's walk over its one candidate finds it.
  uint32_t s = plan_.Next_Step(key, 0);
  while (s != kNo_Step) {
    if (plan_.Takes(s, unit)) break;
    s = plan_.Next_Step(key, s + 1);
  }
  if (s == kNo_Step) {
    changed = false;
    return true;
  }
  if (step_entry_[s] == kNo_Step) return false;
  Keep_Bytes(unit, n, step_entry_[s]);  // first: it may move the pool
  Use(step_entry_[s], changed, text, size);
  return true;
}

namespace {
uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Equal bytes, for the short units kept by bytes: by words, the last one overlapping.
bool Same(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (size_t i = 0; i + 8 < n; i += 8)
    if (Word(a + i) != Word(b + i)) return false;
  return Word(a + n - 8) == Word(b + n - 8);
}
}  // namespace

// From the first and last eight bytes for the short units, from every byte for longer ones
// (which may differ only in the middle).
size_t Unit_Cache::Hash(const char* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15u * (n + 1);
  if (n > 32) {
    for (size_t i = 0; i + 8 < n; i += 8) h = (h ^ Word(p + i)) * 0x100000001B3u;
    const uint64_t last = Word(p + n - 8);
    h ^= last << 29 | last >> 35;
  } else if (n >= 8) {
    const uint64_t last = Word(p + n - 8);
    h ^= Word(p) ^ (last << 29 | last >> 35);
  } else {
    for (size_t i = 0; i < n; ++i) h ^= uint64_t{static_cast<uint8_t>(p[i])} << (8 * i);
  }
  // Every input bit reaches the low bits that pick the slot.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  return static_cast<size_t>(h ^ (h >> 33));
}

bool Unit_Cache::Holds(const Slot& slot, const char* unit, size_t n) const {
  if (slot.size != n) return false;
  if (n <= sizeof slot.head) return Same(slot.head, unit, n);
  return Same(pool_.data() + slot.bytes_at, unit, n);
}

bool Unit_Cache::Lookup_Bytes(const char* unit, size_t n, bool& changed, const char*& text,
                              size_t& size) {
  if (given_up_) return false;
  if (n == 1 && !one_byte_.empty()) {
    Slot& slot = one_byte_[static_cast<uint8_t>(unit[0])];
    if (slot.entry == kNo_Step) return false;
    ++slot.uses;
    last_entry_ = slot.entry;
    changed = slot.changed;
    text = pool_.data() + slot.text_at;
    size = slot.text_size;
    return true;
  }
  if (slots_.empty()) return false;
  if (++window_lookups_ == kWindow) {
    given_up_ = window_hits_ < kWindow / 8;
    window_lookups_ = window_hits_ = 0;
  }
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(unit, n) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.entry == kNo_Step) return false;
    if (Holds(slot, unit, n)) {
      ++slot.uses;
      ++window_hits_;
      last_entry_ = slot.entry;
      changed = slot.changed;
      text = pool_.data() + slot.text_at;
      size = slot.text_size;
      return true;
    }
  }
}

uint32_t Unit_Cache::Add(const char* text, size_t size, bool changed, size_t written_at) {
  if (entries_.empty()) entries_.reserve(kMax_Entries);
  const auto index = static_cast<uint32_t>(entries_.size());
  const bool written = size > kMax_Unit_Bytes;
  // Offsets and sizes fit 32 bits as the slots already take them: the page stays below 1 GiB.
  entries_.push_back({0, static_cast<uint32_t>(written ? written_at : pool_.size()),
                      static_cast<uint32_t>(size), static_cast<uint32_t>(logs_.size()),
                      static_cast<uint32_t>(log_.size()), changed, written});
  if (!written) pool_.append(text, size);
  logs_.insert(logs_.end(), log_.begin(), log_.end());
  return index;
}

void Unit_Cache::Keep_Bytes(const char* unit, size_t n, uint32_t e) {
  const Entry& entry = entries_[e];
  if (n > kMax_Keyed_Bytes || keyed_ >= kMax_Slots / 2 || pool_.size() + n > kMax_Pool_Bytes ||
      given_up_ || entry.written)
    return;
  if (n == 1) {
    if (one_byte_.empty()) one_byte_.resize(256);
    Slot& slot = one_byte_[static_cast<uint8_t>(unit[0])];
    if (slot.entry != kNo_Step) return;
    slot = {e,
            0,
            static_cast<uint32_t>(entry.text_at),
            static_cast<uint32_t>(entry.size),
            0,
            1,
            entry.changed,
            {unit[0]}};
    ++keyed_;
    return;
  }
  if (2 * (keyed_ + 1) > slots_.size()) Grow_Slots();
  const size_t mask = slots_.size() - 1;
  size_t i = Hash(unit, n) & mask;
  for (; slots_[i].entry != kNo_Step; i = (i + 1) & mask)
    if (Holds(slots_[i], unit, n)) return;
  // The pool stays below 4 MB, so its offsets fit.
  Slot& slot = slots_[i];
  slot = {e,
          static_cast<uint32_t>(pool_.size()),
          static_cast<uint32_t>(entry.text_at),
          static_cast<uint32_t>(entry.size),
          0,
          static_cast<uint32_t>(n),
          entry.changed,
          {}};
  std::memcpy(slot.head, unit, std::min(n, sizeof slot.head));
  pool_.append(unit, n);
  ++keyed_;
}

// Small tables while few units are kept, so that look-ups stay in the cache.
void Unit_Cache::Grow_Slots() {
  std::vector<Slot> old(std::max<size_t>(256, 2 * slots_.size()));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kNo_Step) continue;
    size_t i = Hash(pool_.data() + slot.bytes_at, slot.size) & mask;
    while (slots_[i].entry != kNo_Step) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void Unit_Cache::End(const char* unit, size_t n, uint32_t lone_key, bool changed, const char* text,
                     size_t size, size_t written_at) {
  const bool logged = plan_.Logging();
  plan_.Set_Record_Log(nullptr);
  last_entry_ = kNo_Step;
  if (lone_key != kNo_Step) lone_[lone_key] = 1;
  if (!changed) size = 0;
  // A long result is found again where it is written, by the step that takes a lone unit.
  const bool written = size > kMax_Unit_Bytes;
  if (!logged || (!written && text == nullptr) ||
      pool_.size() + (written ? 0 : size) + n > kMax_Pool_Bytes || entries_.size() >= kMax_Entries)
    return;
  uint32_t e = kNo_Step;
  if (lone_key != kNo_Step && changed && !log_.empty() && log_[0].second == 1) {
    // Kept per step too: the step that took it takes every lone unit of the key it is spelled for.
    const uint32_t s = log_[0].first;
    if (step_entry_[s] == kNo_Step) {
      e = step_entry_[s] = Add(text, size, changed, written_at);
      if (any_case_[lone_key]) key_entry_[lone_key] = e;
      last_entry_ = e;
    }
  }
  if (written || n > kMax_Keyed_Bytes || keyed_ >= kMax_Slots / 2 || given_up_) return;
  if (e == kNo_Step) e = Add(text, size, changed, written_at);
  last_entry_ = e;
  Keep_Bytes(unit, n, e);
}

// The unit that made an entry stayed within bounds through every step, and so does each replay:
// only the totals per step remain to be booked.
void Unit_Cache::Book_Replays() {
  for (const std::vector<Slot>* table : {&slots_, &one_byte_})
    for (const Slot& slot : *table)
      if (slot.entry != kNo_Step) entries_[slot.entry].uses += slot.uses;
  for (const Entry& e : entries_) {
    if (e.uses == 0) continue;
    for (size_t i = e.log_at; i < e.log_at + e.log_size; ++i)
      plan_.Book(logs_[i].first, logs_[i].second * e.uses);
  }
}

}  // namespace tq
