// The results of units seen before (see Replace_Units.cpp). A unit's result depends only on its
// bytes, so short ones are kept by their bytes; a unit that is exactly one occurrence of a key
// and holds no other depends only on the first step that takes it, so those are kept per step
// and found without looking at the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/replace/Replace_Plan.h"

namespace tq {

class Unit_Cache {
 public:
  static constexpr size_t kMax_Keyed_Bytes = 1024;  // longest unit kept by its bytes
  static constexpr size_t kMax_Unit_Bytes = 4096;   // longest result kept

  explicit Unit_Cache(Replace_Plan& plan);

  // For a unit of n bytes that is exactly an occurrence of key: true when its result is known,
  // the new text then [text, text + size) when changed. False when the unit is to be worked out.
  // A result longer than kMax_Unit_Bytes is not kept but found where it was written in the new
  // text: text is then null and Written_At() tells where. Look-ups by bytes never give one.
  bool Lookup_Lone(const char* unit, size_t n, uint32_t key, bool& changed, const char*& text,
                   size_t& size) {
    const uint32_t e = key_entry_[key];
    if (e == kNo_Step) return Lookup_Lone_Slow(unit, n, key, changed, text, size);
    Keep_Bytes(unit, n, e);  // first: it may move the pool
    Use(e, changed, text, size);
    return true;
  }
  // True once some unit is kept by its bytes, while look-ups by bytes find enough.
  bool Keeps_Bytes() const { return keyed_ > 0 && !given_up_; }
  // The same for any unit of up to kMax_Keyed_Bytes bytes, by its bytes.
  bool Lookup_Bytes(const char* unit, size_t n, bool& changed, const char*& text, size_t& size);
  // After Lookup_Lone found a result and gave no text: where in the new text it was written.
  size_t Written_At() const { return written_at_; }
  // The number of the result the last look-up found, or End kept; kNo_Step when none. Units
  // with the same number have the same length and the same result.
  uint32_t Last_Entry() const { return last_entry_; }
  // Brackets the working out of a unit: lone_key is the key it is a lone occurrence of, or
  // kNo_Step; text is its new text, or null when that is not at hand (it went on in blocks and
  // ended long); written_at: where the new text is about to be written.
  void Begin() {
    log_.clear();
    plan_.Set_Record_Log(&log_);
  }
  // A unit that goes on in blocks may be booked by many steps: a long log is not kept.
  void Going_On_In_Blocks() { plan_.Cap_Record_Log(kMax_Log_Entries); }
  void End(const char* unit, size_t n, uint32_t lone_key, bool changed, const char* text,
           size_t size, size_t written_at);
  // Books the replacements of the replayed units with the plan; before its sizes are checked.
  void Book_Replays();

 private:
  // 32 bytes: a page of a hundred thousand distinct lone units keeps one each.
  struct Entry {
    uint64_t uses;
    uint32_t text_at, size, log_at, log_size;
    bool changed, written;  // written: text_at is where the text was written in the new text
  };
  // A unit kept by bytes, with what a look-up needs of its entry, so that one takes few loads.
  struct Slot {
    uint32_t entry = kNo_Step, bytes_at = 0, text_at = 0, text_size = 0;
    uint64_t uses = 0;
    uint32_t size = 0;
    bool changed = false;
    char head[16] = {};  // the unit's first bytes: a short one is compared here
  };
  static constexpr size_t kMax_Pool_Bytes = size_t{1} << 22, kMax_Log_Entries = 4096;
  static constexpr size_t kMax_Slots = size_t{1} << 16;
  // Results kept at most: a page of a hundred thousand distinct units, each met once, would
  // otherwise keep one each. Their room is taken once, and touched only as they come.
  static constexpr size_t kMax_Entries = size_t{1} << 16;

  bool Lookup_Lone_Slow(const char* unit, size_t n, uint32_t key, bool& changed, const char*& text,
                        size_t& size);
  void Use(uint32_t index, bool& changed, const char*& text, size_t& size) {
    Entry& e = entries_[index];
    last_entry_ = index;
    ++e.uses;
    changed = e.changed;
    text = pool_.data() + e.text_at;
    if (e.written) {
      text = nullptr;
      written_at_ = e.text_at;
    }
    size = e.size;
  }
  uint32_t Add(const char* text, size_t size, bool changed, size_t written_at);
  bool Holds(const Slot& slot, const char* unit, size_t n) const;
  // Keeps the unit's bytes as leading to entry e, room allowing.
  void Keep_Bytes(const char* unit, size_t n, uint32_t e);
  static size_t Hash(const char* p, size_t n);

  Replace_Plan& plan_;
  std::vector<uint8_t> lone_;         // per key: seen as a lone unit
  std::vector<uint8_t> any_case_;     // per key: its first step takes any occurrence
  std::vector<uint32_t> key_entry_;   // per such lone key: its entry, or kNo_Step
  std::vector<uint32_t> step_entry_;  // per step: the lone units it takes, or kNo_Step
  std::vector<Slot> slots_;           // the units kept by bytes, open addressing, at most half full
  std::vector<Slot> one_byte_;        // the units of one byte, by that byte
  void Grow_Slots();
  size_t keyed_ = 0;
  // Look-ups by bytes are judged per window: units that seldom recur are not worth hashing.
  static constexpr uint32_t kWindow = 4096;
  uint32_t window_lookups_ = 0, window_hits_ = 0;
  bool given_up_ = false;
  std::vector<Entry> entries_;
  std::string pool_;
  size_t written_at_ = 0;
  uint32_t last_entry_ = kNo_Step;
  std::vector<std::pair<uint32_t, size_t>> log_, logs_;
};

}  // namespace tq
