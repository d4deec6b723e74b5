// A compact Aho-Corasick automaton over byte strings that can fold the text through kUpper_1252
// while it scans, so no folded copy of the text is ever made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/Byte_Scan.h"
#include "text/replace/Pair_Filter.h"

namespace tq {

class Aho_Corasick {
 public:
  static constexpr uint32_t kNo_Key = UINT32_MAX;
  static constexpr uint32_t kStart = 0;  // the state before any byte
  static constexpr size_t kDefault_Dense_Entries = size_t{1} << 21;

  // The keys to build from, read where they stand.
  class Keys {
   public:
    virtual ~Keys() = default;
    virtual size_t Count() const = 0;
    virtual std::string_view Key(uint32_t k) const = 0;
  };

  // Builds the automaton of keys (distinct, not empty; matched ignoring case when fold, so they
  // must then differ after folding). At most dense_entries transitions are tabled; the states
  // past them step through failure links.
  Aho_Corasick(const Keys& keys, bool fold, size_t dense_entries = kDefault_Dense_Entries);
  Aho_Corasick(const std::vector<std::string_view>& keys, bool fold,
               size_t dense_entries = kDefault_Dense_Entries);

  size_t Key_Count() const { return key_length_.size(); }
  // The key spelled as bytes (folded when the keys are), or kNo_Key.
  uint32_t Find(std::string_view bytes) const;
  uint32_t Key_Length(uint32_t key) const { return key_length_[key]; }
  size_t Max_Key_Length() const { return max_length_; }
  // True when no key holds the byte, so no match ever spans it.
  bool Is_Barrier(uint8_t byte) const { return class_[byte] == 0; }
  // The first position in [pos, limit) holding a barrier, or limit; data holds at least n bytes.
  size_t Next_Barrier(const char* data, size_t pos, size_t limit, size_t n) const {
    if (barrier_vector_ && pos + 16 <= n) return Next_Barrier_Vector(data, pos, limit, n);
    while (pos < limit && !Is_Barrier(static_cast<uint8_t>(data[pos]))) ++pos;
    return pos;
  }

  // The first position in [pos, end) where a key may start, or end: a scan from the start state
  // may begin there.
  // The cursor, kept by the caller over calls whose pos only grows, lets a window be filtered once.
  size_t First_Start(const char* data, size_t pos, size_t end, Pair_Filter::Cursor& cursor) const {
    const auto* t = reinterpret_cast<const uint8_t*>(data);
    if (use_first_finder_) return static_cast<size_t>(first_finder_.Find(t + pos, t + end) - t);
    return pair_filter_->Find(t, pos, end, cursor);
  }
  // Feeds data[pos, end) to the automaton in state; calls on_match(match_end, key) for every key
  // ending there, in order of end (match_end is an offset in data one past the last byte).
  // A true return of on_match stops the scan. Returns where the scan stopped; state is updated.
  template <class On_Match>
  size_t Scan(const char* data, size_t pos, size_t end, uint32_t& state, On_Match&& on_match) const;
  // Calls on_key(key) for every key ending where a scan left state, as Scan reported them there.
  template <class On_Key>
  void For_Each_Output(uint32_t state, On_Key&& on_key) const {
    const uint32_t node = Decode(state);
    if (term_[node] != kNo_Key) on_key(term_[node]);
    for (uint32_t d = dict_[node]; d != kNo_Key; d = dict_[d]) on_key(term_[d]);
  }

 private:
  static constexpr uint32_t kSparse = 0x80000000u;  // marks a state past the tabled ones

  // A state's entry: tabled states keep (row offset << 1) | has-output, others kSparse|(id<<1)|1.
  uint32_t Encode(uint32_t node) const;
  uint32_t Decode(uint32_t entry) const {
    return entry & kSparse ? (entry & ~kSparse) >> 1 : entry >> 1 >> row_shift_;
  }
  uint32_t Child(uint32_t node, uint16_t cls) const;
  uint32_t Step(uint32_t node, uint16_t cls) const;
  bool Has_Output(uint32_t node) const { return term_[node] != kNo_Key || dict_[node] != kNo_Key; }
  // First position in [pos, end) where a key may start.
  size_t Skip(const uint8_t* t, size_t pos, size_t end) const;
  template <class On_Match>
  bool Report(uint32_t node, size_t at, On_Match& on_match) const;

  std::vector<uint16_t> class_;  // byte -> class; 0 for bytes no key holds
  uint32_t classes_ = 1;
  uint32_t row_shift_ = 0;             // log2 of the width of a tabled row
  std::vector<uint32_t> first_child_;  // children of a node are consecutive, sorted by label
  std::vector<uint16_t> label_;
  std::vector<uint32_t> fail_;
  std::vector<uint32_t> term_;   // the key ending at the node, or kNo_Key
  std::vector<uint32_t> dict_;   // nearest node on the failure chain that ends a key
  std::vector<uint32_t> dense_;  // the transitions of the first dense_states_ nodes
  uint32_t dense_states_ = 0;
  std::vector<uint32_t> key_length_;
  size_t max_length_ = 0;
  size_t Next_Barrier_Vector(const char* data, size_t pos, size_t limit, size_t n) const;
  // The bytes keys hold, for 16 at a time: bit (hi & 7) of entry lo of the table for hi's half.
  alignas(16) uint8_t held_low_[16] = {}, held_high_[16] = {};
  bool barrier_vector_ = false;
  // Skipping in the start state.
  Byte_Set_Finder first_finder_;  // used when at most four bytes open a key
  bool use_first_finder_ = false;
  std::optional<Pair_Filter> pair_filter_;  // used when more bytes open a key
};

template <class On_Match>
bool Aho_Corasick::Report(uint32_t node, size_t at, On_Match& on_match) const {
  if (term_[node] != kNo_Key && on_match(at, term_[node])) return true;
  for (uint32_t d = dict_[node]; d != kNo_Key; d = dict_[d])
    if (on_match(at, term_[d])) return true;
  return false;
}

template <class On_Match>
size_t Aho_Corasick::Scan(const char* data, size_t pos, size_t end, uint32_t& state,
                          On_Match&& on_match) const {
  const auto* t = reinterpret_cast<const uint8_t*>(data);
  const uint32_t* dense = dense_.data();
  const uint16_t* cls = class_.data();
  uint32_t e = state;
  while (pos < end) {
    if (e & kSparse) {
      // Deep states of a large automaton: follow failure links until a tabled state.
      uint32_t node = Decode(e);
      bool stop = false;
      while (pos < end) {
        node = Step(node, cls[t[pos++]]);
        if (Has_Output(node) && Report(node, pos, on_match)) {
          stop = true;
          break;
        }
        if (node < dense_states_) break;
      }
      e = Encode(node);
      if (stop) break;
      continue;
    }
    if (e == 0) {
      pos = Skip(t, pos, end);
      if (pos >= end) break;
    }
    e = dense[(e >> 1) + cls[t[pos++]]];
    if (e & 1) {
      const uint32_t node = Decode(e);
      if (Has_Output(node) && Report(node, pos, on_match)) break;
    }
  }
  state = e;
  return pos;
}

}  // namespace tq
