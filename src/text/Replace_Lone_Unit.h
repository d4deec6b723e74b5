// Units that are exactly one occurrence of a key and hold no other (see Replace_Units.cpp): what
// the steps make of one depends only on the first step that takes it, so it is worked out once
// per step and then replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/Replace_Plan.h"

namespace tq {

class Lone_Unit_Cache {
 public:
  explicit Lone_Unit_Cache(Replace_Plan& plan);

  // For a unit of n bytes that is exactly an occurrence of key: true when its result is known,
  // the new text then [text, text + size) when changed. False when the unit is to be worked out.
  bool Lookup(const char* unit, size_t n, uint32_t key, bool& changed, const char*& text,
              size_t& size) {
    const uint32_t e = key_entry_[key];
    if (e == kNo_Step) return Lookup_Slow(unit, n, key, changed, text, size);
    ++entries_[e].uses;
    changed = true;
    text = pool_.data() + entries_[e].text_at;
    size = entries_[e].size;
    return true;
  }
  // Brackets the working out of a unit that is exactly an occurrence of key; lone: the unit holds
  // no other occurrence; resumed: it grew long and went on in blocks.
  void Begin() {
    log_.clear();
    plan_.Set_Record_Log(&log_);
  }
  void End(uint32_t key, bool lone, bool changed, const char* text, size_t size, bool resumed);
  // Books the replacements of the replayed units with the plan; before its sizes are checked.
  void Book_Replays();

 private:
  struct Entry {
    size_t text_at, size, log_at, log_size, uses;
  };
  static constexpr size_t kMax_Unit_Bytes = 4096, kMax_Pool_Bytes = size_t{1} << 22;

  bool Lookup_Slow(const char* unit, size_t n, uint32_t key, bool& changed, const char*& text,
                   size_t& size);

  Replace_Plan& plan_;
  std::vector<uint8_t> lone_;        // per key: seen as a lone unit
  std::vector<uint8_t> any_case_;    // per key: its first step ignores case, so it takes any unit
  std::vector<uint32_t> key_entry_;  // per such lone key: its entry, or kNo_Step
  std::vector<uint32_t> entry_;      // per step: index into entries_, or kNo_Step
  std::vector<Entry> entries_;
  std::string pool_;
  std::vector<std::pair<uint32_t, size_t>> log_, logs_;
};

}  // namespace tq
