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
  explicit Lone_Unit_Cache(Replace_Plan& plan)
      : plan_(plan), lone_(plan.Automaton().Key_Count(), 0), entry_(plan.Last_Step() + 1, kNo_Step) {}

  // For a unit of n bytes that is exactly an occurrence of key: true when its result is known;
  // the plan has then booked the replacements, and the new text is [text, text + size) when
  // changed. False when the unit is to be worked out.
  bool Lookup(const char* unit, size_t n, uint32_t key, bool& changed, const char*& text,
              size_t& size);
  // Brackets the working out of a unit that is exactly an occurrence of key; lone: the unit holds
  // no other occurrence; resumed: it grew long and went on in blocks.
  void Begin() {
    log_.clear();
    plan_.Set_Record_Log(&log_);
  }
  void End(uint32_t key, bool lone, bool changed, const char* text, size_t size, bool resumed);

 private:
  struct Entry {
    size_t text_at, size, log_at, log_size;
  };
  static constexpr size_t kMax_Unit_Bytes = 4096, kMax_Pool_Bytes = size_t{1} << 22;

  Replace_Plan& plan_;
  std::vector<uint8_t> lone_;    // per key: seen as a lone unit
  std::vector<uint32_t> entry_;  // per step: index into entries_, or kNo_Step
  std::vector<Entry> entries_;
  std::string pool_;
  std::vector<std::pair<uint32_t, size_t>> log_, logs_;
};

}  // namespace tq
