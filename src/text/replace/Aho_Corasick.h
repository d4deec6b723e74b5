// A compact Aho-Corasick automaton over byte strings that can fold the text through the run's
// case table while it scans, so no folded copy of the text is ever made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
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
  // With numbering, the keys are numbered in an order of the automaton's own, which saves
  // keeping a number per key: numbering[k] is then the number of keys.Key(k).
  Aho_Corasick(const Keys& keys, bool fold, size_t dense_entries = kDefault_Dense_Entries,
               std::vector<uint32_t>* numbering = nullptr);
  // The same folding through fold_map (256 entries: bytes fold alike when their entries are
  // equal), or exact when it is null.
  Aho_Corasick(const Keys& keys, const uint8_t* fold_map, size_t dense_entries,
               std::vector<uint32_t>* numbering);
  Aho_Corasick(const std::vector<std::string_view>& keys, bool fold,
               size_t dense_entries = kDefault_Dense_Entries);

  size_t Key_Count() const { return key_length_.size(); }
  // The key spelled as bytes (folded when the keys are), or kNo_Key.
  uint32_t Find(std::string_view bytes) const;
  uint32_t Key_Length(uint32_t key) const {
    const uint8_t n = key_length_[key];
    return n != kLong_Key ? n : Long_Key_Length(key);
  }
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
  // ending there, once, in order of end (match_end is an offset in data one past the last
  // byte), and at one end the longest key first, then the shorter ones by decreasing length
  // (the node's own key, then its dictionary links).
  // A true return of on_match stops the scan. Returns where the scan stopped; state is updated.
  template <class On_Match>
  size_t Scan(const char* data, size_t pos, size_t end, uint32_t& state, On_Match&& on_match) const;

 private:
  static constexpr uint32_t kSparse = 0x80000000u;  // marks a state past the tabled ones
  static constexpr uint8_t kLong_Key = 255;         // key_length_ of a key kept in long_keys_

  // Per 64 nodes: which end a key and which have a nearer node on their failure chain that
  // does, how many of each come before, and where the first node's children begin. Only the
  // nodes that have them keep a key or a dictionary link, so that a large automaton, whose
  // nodes are mostly neither, stays small.
  struct Node_Block {
    uint64_t term_bits = 0, dict_bits = 0;
    uint32_t term_rank = 0, dict_rank = 0, child_base = 0;
  };
  // The bits set below node's own: counted in the word, since a build for any x86-64 has no
  // population count instruction and the library call would sit in the scan's hot path.
  static uint32_t Below(uint64_t bits, uint32_t node) {
    uint64_t x = bits & ((uint64_t{1} << (node & 63)) - 1);
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((x * 0x0101010101010101u) >> 56);
  }
  bool Ends_Key(uint32_t node) const { return (blocks_[node >> 6].term_bits >> (node & 63)) & 1; }
  // The key ending at a node that ends one.
  uint32_t Term(uint32_t node) const {
    const Node_Block& b = blocks_[node >> 6];
    const uint32_t rank = b.term_rank + Below(b.term_bits, node);
    return numbered_ ? rank : term_key_[rank];
  }
  // The nearest node on the failure chain that ends a key, or kNo_Key.
  uint32_t Dict(uint32_t node) const {
    const Node_Block& b = blocks_[node >> 6];
    if (!((b.dict_bits >> (node & 63)) & 1)) return kNo_Key;
    return dict_[b.dict_rank + Below(b.dict_bits, node)];
  }
  bool Has_Output(uint32_t node) const {
    const Node_Block& b = blocks_[node >> 6];
    return ((b.term_bits | b.dict_bits) >> (node & 63)) & 1;
  }
  // Children of a node are consecutive, sorted by label; those of node + 1 follow.
  uint32_t First_Child(uint32_t node) const {
    return blocks_[node >> 6].child_base + child_off_[node];
  }
  uint32_t Long_Key_Length(uint32_t key) const;
  // The failure link of a node, kept in as few bytes as the largest link needs.
  uint32_t Fail(uint32_t node) const {
    const uint8_t* p = fail_.data() + size_t{node} * fail_width_;
    if (fail_width_ == 1) return *p;
    if (fail_width_ == 2) return uint32_t{p[0]} | uint32_t{p[1]} << 8;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  // A state's entry: tabled states keep (row offset << 1) | has-output, others kSparse|(id<<1)|1.
  uint32_t Encode(uint32_t node) const;
  uint32_t Decode(uint32_t entry) const {
    return entry & kSparse ? (entry & ~kSparse) >> 1 : entry >> 1 >> row_shift_;
  }
  uint32_t Child(uint32_t node, uint16_t cls) const;
  uint32_t Step(uint32_t node, uint16_t cls) const;
  // First position in [pos, end) where a key may start.
  size_t Skip(const uint8_t* t, size_t pos, size_t end) const;
  template <class On_Match>
  [[gnu::always_inline]] bool Report(uint32_t node, size_t at, On_Match& on_match) const;

  std::vector<uint16_t> class_;  // byte -> class; 0 for bytes no key holds
  uint32_t classes_ = 1;
  uint32_t row_shift_ = 0;           // log2 of the width of a tabled row
  std::vector<Node_Block> blocks_;   // see Node_Block; one more node than there are
  std::vector<uint16_t> child_off_;  // first child of node i: child_base of its block + this
  std::vector<uint8_t> label_;       // the class of each node's last byte, less one
  std::vector<uint8_t> fail_;        // see Fail
  uint32_t fail_width_ = 1;
  // Per node that ends a key, in node order: the key; empty when the keys are numbered so.
  std::vector<uint32_t> term_key_;
  bool numbered_ = false;
  std::vector<uint32_t> dict_;  // per node with a dictionary link, in node order: the link
  // The key and the dictionary link of the first nodes, read directly: the keys of a small
  // automaton, met at almost every byte of some texts, are reported without counting bits.
  struct Shallow_Output {
    uint32_t term, dict;
  };
  std::vector<Shallow_Output> shallow_;
  std::vector<uint32_t> dense_;  // the transitions of the first dense_states_ nodes
  uint32_t dense_states_ = 0;
  std::vector<uint8_t> key_length_;                       // or kLong_Key
  std::vector<std::pair<uint32_t, uint32_t>> long_keys_;  // (key, length) of keys that long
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
inline bool Aho_Corasick::Report(uint32_t node, size_t at, On_Match& on_match) const {
  if (node < shallow_.size()) {
    // A shallow node's links lead to shallower ones.
    for (uint32_t d = node; d != kNo_Key;) {
      const Shallow_Output& o = shallow_[d];
      if (o.term != kNo_Key && on_match(at, o.term)) return true;
      d = o.dict;
    }
    return false;
  }
  const Node_Block& b = blocks_[node >> 6];
  const uint64_t bit = uint64_t{1} << (node & 63);
  if (b.term_bits & bit) {
    const uint32_t rank = b.term_rank + Below(b.term_bits, node);
    if (on_match(at, numbered_ ? rank : term_key_[rank])) return true;
  }
  if (!(b.dict_bits & bit)) return false;
  for (uint32_t d = dict_[b.dict_rank + Below(b.dict_bits, node)]; d != kNo_Key; d = Dict(d))
    if (on_match(at, Term(d))) return true;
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
      if (Report(node, pos, on_match)) break;
    }
  }
  state = e;
  return pos;
}

}  // namespace tq
