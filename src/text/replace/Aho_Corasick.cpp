#include "text/replace/Aho_Corasick.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <numeric>
#include <string>

#include "Tq_Failure.h"
#include "text/Byte_Vector.h"
#include "text/Case_Fold.h"

namespace tq {

namespace {
struct Listed_Keys : Aho_Corasick::Keys {
  explicit Listed_Keys(const std::vector<std::string_view>& keys) : keys_(keys) {}
  size_t Count() const override { return keys_.size(); }
  std::string_view Key(uint32_t k) const override { return keys_[k]; }
  const std::vector<std::string_view>& keys_;
};
}  // namespace

Aho_Corasick::Aho_Corasick(const std::vector<std::string_view>& keys, bool fold,
                           size_t dense_entries)
    : Aho_Corasick(Listed_Keys(keys), fold, dense_entries) {}

Aho_Corasick::Aho_Corasick(const Keys& keys, bool fold, size_t dense_entries,
                           std::vector<uint32_t>* numbering)
    : Aho_Corasick(keys, fold ? System_Case().upper.data() : nullptr, dense_entries, numbering) {}

Aho_Corasick::Aho_Corasick(const Keys& keys, const uint8_t* fold_map, size_t dense_entries,
                           std::vector<uint32_t>* numbering)
    : class_(256, 0), numbered_(numbering != nullptr) {
  const size_t key_count = keys.Count();
  // The keys are read in folded form where they stand (a million keys are not copied).
  const uint8_t* map = fold_map;
  auto byte_of = [map](char c) {
    return map ? map[static_cast<uint8_t>(c)] : static_cast<uint8_t>(c);
  };
  key_length_.reserve(key_count);
  uint16_t byte_class[256] = {};
  // Lengths by number: those of keys numbered by the automaton come as their nodes are made.
  auto add_length = [&](size_t length) {
    const auto k = static_cast<uint32_t>(key_length_.size());
    if (length < kLong_Key) {
      key_length_.push_back(static_cast<uint8_t>(length));
    } else {
      key_length_.push_back(kLong_Key);
      long_keys_.push_back({k, static_cast<uint32_t>(length)});
    }
  };
  for (uint32_t k = 0; k < key_count; ++k) {
    const std::string_view key = keys.Key(k);
    if (!numbered_) add_length(key.size());
    max_length_ = std::max(max_length_, key.size());
    for (char c : key) byte_class[byte_of(c)] = 1;
  }
  // Byte classes: each byte a key holds gets its own class, in byte order, so that sorted keys
  // give children sorted by label.
  for (int b = 0; b < 256; ++b)
    if (byte_class[b]) byte_class[b] = static_cast<uint16_t>(classes_++);
  for (int b = 0; b < 256; ++b) class_[b] = byte_class[map ? map[b] : b];

  auto key_byte = [&](uint32_t k, size_t d) { return byte_of(keys.Key(k)[d]); };
  auto key_length = [&](uint32_t k) { return keys.Key(k).size(); };
  auto less = [&](uint32_t a, uint32_t b) {
    const std::string_view x = keys.Key(a), y = keys.Key(b);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (byte_of(x[i]) != byte_of(y[i])) return byte_of(x[i]) < byte_of(y[i]);
    return x.size() < y.size();
  };
  // Keys that come sorted (as the replacement plan hands them over) keep their order and
  // need no table of it.
  bool sorted = true;
  for (uint32_t k = 1; k < key_count && sorted; ++k) sorted = !less(k, k - 1);
  std::vector<uint32_t> sorted_order;
  if (!sorted) {
    sorted_order.resize(key_count);
    std::iota(sorted_order.begin(), sorted_order.end(), 0u);
    std::sort(sorted_order.begin(), sorted_order.end(), less);
  }
  auto order = [&](size_t i) { return sorted ? static_cast<uint32_t>(i) : sorted_order[i]; };

  // The trie in breadth-first order: a node is the range of sorted keys sharing its path.
  struct Range {
    uint32_t lo, hi;
  };
  // The node count is known from the sorted keys (each adds what it does not share with the
  // key before it), so the node arrays are made once at their size; the ranges still to be
  // expanded are a queue, not a range per node, and their depth goes by level.
  size_t node_count = 1;
  for (size_t i = 0; i < key_count; ++i) {
    size_t shared = 0;
    if (i > 0) {
      const std::string_view x = keys.Key(order(i - 1)), y = keys.Key(order(i));
      while (shared < x.size() && shared < y.size() && byte_of(x[shared]) == byte_of(y[shared]))
        ++shared;
    }
    node_count += keys.Key(order(i)).size() - shared;
  }
  if (node_count >= kSparse)
    throw Tq_Failure("page too large", "Aho_Corasick", "The searches are too long.");
  blocks_.assign(node_count / 64 + 1, Node_Block{});
  child_off_.reserve(node_count + 1);
  label_.reserve(node_count);
  // The failure links while the trie is made; then kept as narrow as they allow.
  std::vector<uint32_t> fail;
  fail.reserve(node_count);
  if (numbering)
    numbering->assign(key_count, kNo_Key);
  else
    term_key_.reserve(key_count);
  uint32_t terms = 0;
  // A node is made with what it ends (its key, its dictionary link); nodes are made in order.
  auto add_node = [&](uint16_t cls, uint32_t f, uint32_t term) {
    const auto node = static_cast<uint32_t>(label_.size());
    Node_Block& b = blocks_[node >> 6];
    if ((node & 63) == 0) {
      b.term_rank = terms;
      b.dict_rank = static_cast<uint32_t>(dict_.size());
    }
    label_.push_back(static_cast<uint8_t>(cls - 1));
    fail.push_back(f);
    if (term != kNo_Key) {
      b.term_bits |= uint64_t{1} << (node & 63);
      if (numbering) {
        (*numbering)[term] = terms;
        add_length(keys.Key(term).size());
      } else {
        term_key_.push_back(term);
      }
      ++terms;
    }
    const uint32_t dict = node == 0 ? kNo_Key : Ends_Key(f) ? f : Dict(f);
    if (dict != kNo_Key) {
      b.dict_bits |= uint64_t{1} << (node & 63);
      dict_.push_back(dict);
    }
  };
  // Children of node u begin at first; nodes are expanded in order too.
  auto set_first_child = [&](uint32_t u, uint32_t first) {
    Node_Block& b = blocks_[u >> 6];
    if ((u & 63) == 0) b.child_base = first;
    child_off_.push_back(static_cast<uint16_t>(first - b.child_base));
  };
  std::deque<Range> range{{0, static_cast<uint32_t>(key_count)}};
  uint32_t created = 1;
  add_node(1, 0, kNo_Key);
  // The depth of the node being expanded: its level ends at level_end.
  uint32_t d = 0, level_end = 1;
  for (uint32_t u = 0; !range.empty(); ++u) {
    if (u == level_end) {
      ++d;
      level_end = created;
    }
    set_first_child(u, created);
    uint32_t lo = range.front().lo;
    const uint32_t hi = range.front().hi;
    range.pop_front();
    while (lo < hi) {
      const uint8_t c = key_byte(order(lo), d);
      uint32_t j = lo + 1;
      while (j < hi && key_byte(order(j), d) == c) ++j;
      const uint16_t cls = byte_class[c];
      uint32_t term = kNo_Key, child_lo = lo;
      if (key_length(order(lo)) == d + 1) term = order(child_lo++);
      range.push_back({child_lo, j});
      ++created;
      // The failure link: the longest proper suffix that is a path; its node is shallower,
      // so it already has its children.
      uint32_t f = 0;
      if (u != 0) {
        for (uint32_t g = fail[u];; g = fail[g]) {
          const uint32_t ch = Child(g, cls);
          if (ch != kNo_Key) {
            f = ch;
            break;
          }
          if (g == 0) break;
        }
      }
      add_node(cls, f, term);
      lo = j;
    }
  }
  set_first_child(created, created);
  const uint32_t nodes = created;

  // Tabled transitions for the shallow states, where a scan spends its time.
  // Rows are a power of two wide, so that a row offset turns into a state by a shift.
  while ((1u << row_shift_) < classes_) ++row_shift_;
  const size_t row = size_t{1} << row_shift_;
  const size_t budget = std::min<size_t>(std::max<size_t>(dense_entries, row), size_t{1} << 29);
  dense_states_ = static_cast<uint32_t>(std::min<size_t>(nodes, budget / row));
  dense_.assign(size_t{dense_states_} * row, 0);
  for (uint32_t s = 0; s < dense_states_; ++s) {
    for (uint16_t c = 0; c < classes_; ++c) {
      uint32_t target = Child(s, c);
      if (target == kNo_Key)
        target = s == 0 ? 0 : Decode(dense_[(size_t{fail[s]} << row_shift_) + c]);
      dense_[(size_t{s} << row_shift_) + c] = Encode(target);
    }
  }
  shallow_.resize(std::min<size_t>(nodes, size_t{1} << 16));
  for (uint32_t s = 0; s < shallow_.size(); ++s)
    shallow_[s] = {Ends_Key(s) ? Term(s) : kNo_Key, Dict(s)};
  // Only the states past the tabled ones follow failure links while scanning; theirs mostly
  // lead to shallow nodes, whose numbers are small.
  uint32_t widest = 0;
  for (uint32_t s = dense_states_; s < nodes; ++s) widest = std::max(widest, fail[s]);
  fail_width_ = widest < 256 ? 1 : widest < 65536 ? 2 : 4;
  fail_.assign(size_t{nodes} * fail_width_, 0);
  for (uint32_t s = dense_states_; s < nodes; ++s)
    for (uint32_t i = 0; i < fail_width_; ++i)
      fail_[size_t{s} * fail_width_ + i] = static_cast<uint8_t>(fail[s] >> (8 * i));
  std::vector<uint32_t>().swap(fail);

  for (int b = 0; b < 256; ++b) {
    uint8_t* held = b < 128 ? held_low_ : held_high_;
    if (class_[b] != 0) held[b & 15] |= static_cast<uint8_t>(1u << ((b >> 4) & 7));
  }
  barrier_vector_ = bytes::Has_Table_Lookup();

  // Skipping in the start state.
  bool opens[256];
  for (int b = 0; b < 256; ++b) opens[b] = class_[b] != 0 && Child(0, class_[b]) != kNo_Key;
  uint8_t openers[Byte_Set_Finder::kMax_Bytes];
  int count = 0;
  for (int b = 0; b < 256; ++b)
    if (opens[b]) {
      if (count < Byte_Set_Finder::kMax_Bytes) openers[count] = static_cast<uint8_t>(b);
      ++count;
    }
  use_first_finder_ = count >= 1 && count <= Byte_Set_Finder::kMax_Bytes;
  if (use_first_finder_) {
    first_finder_.Reset(openers, count);
    return;
  }
  // The first three bytes of the keys, for the filter. A key ending early allows any byte after.
  std::vector<std::vector<uint8_t>> bytes_of_class(classes_);
  for (int b = 0; b < 256; ++b) bytes_of_class[class_[b]].push_back(static_cast<uint8_t>(b));
  std::vector<uint64_t> pair_bits(1024, 0);
  std::vector<Pair_Filter::Byte_Set> third(256, Pair_Filter::Byte_Set{});
  auto add = [](uint64_t* set, int b) { set[b >> 6] |= uint64_t{1} << (b & 63); };
  for (int b0 = 0; b0 < 256; ++b0) {
    if (!opens[b0]) continue;
    const uint32_t n1 = Child(0, class_[b0]);
    if (Ends_Key(n1)) {
      for (int b = 0; b < 256; ++b) add(pair_bits.data(), b0 << 8 | b);
      third[b0].fill(~uint64_t{0});
      continue;
    }
    for (uint32_t n2 = First_Child(n1); n2 < First_Child(n1 + 1); ++n2) {
      for (uint8_t b1 : bytes_of_class[label_[n2] + 1]) add(pair_bits.data(), b0 << 8 | b1);
      if (Ends_Key(n2)) third[b0].fill(~uint64_t{0});
      for (uint32_t n3 = First_Child(n2); n3 < First_Child(n2 + 1); ++n3)
        for (uint8_t b2 : bytes_of_class[label_[n3] + 1]) add(third[b0].data(), b2);
    }
  }
  pair_filter_.emplace(pair_bits, opens, third);
}

uint32_t Aho_Corasick::Encode(uint32_t node) const {
  if (node < dense_states_) return node << row_shift_ << 1 | (Has_Output(node) ? 1u : 0u);
  return kSparse | node << 1 | 1u;
}

uint32_t Aho_Corasick::Child(uint32_t node, uint16_t cls) const {
  if (cls == 0) return kNo_Key;  // a byte no key holds
  const uint8_t* lo = label_.data() + First_Child(node);
  const uint8_t* hi = label_.data() + First_Child(node + 1);
  const auto want = static_cast<uint8_t>(cls - 1);
  const uint8_t* it = std::lower_bound(lo, hi, want);
  return it != hi && *it == want ? static_cast<uint32_t>(it - label_.data()) : kNo_Key;
}

uint32_t Aho_Corasick::Long_Key_Length(uint32_t key) const {
  const auto it = std::lower_bound(
      long_keys_.begin(), long_keys_.end(), key,
      [](const std::pair<uint32_t, uint32_t>& e, uint32_t k) { return e.first < k; });
  return it->second;
}

uint32_t Aho_Corasick::Find(std::string_view bytes) const {
  uint32_t node = 0;
  for (char c : bytes) {
    const uint16_t cls = class_[static_cast<uint8_t>(c)];
    if (cls == 0 || (node = Child(node, cls)) == kNo_Key) return kNo_Key;
  }
  return Ends_Key(node) ? Term(node) : kNo_Key;
}

uint32_t Aho_Corasick::Step(uint32_t node, uint16_t cls) const {
  for (;;) {
    if (node < dense_states_) return Decode(dense_[(size_t{node} << row_shift_) + cls]);
    const uint32_t ch = Child(node, cls);
    if (ch != kNo_Key) return ch;
    node = Fail(node);
  }
}

// 16 bytes at a time: a byte is held when its low nibble's entry, in the table of its high
// nibble's half, has the bit of its high nibble.
TQ_TABLE_LOOKUP_TARGET size_t Aho_Corasick::Next_Barrier_Vector(const char* data, size_t pos,
                                                                size_t limit, size_t n) const {
  using namespace bytes;
  const Vector low = Load(held_low_), high = Load(held_high_);
  static constexpr uint8_t kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const Vector bits = Load(kBits);
  const Vector index_mask = Splat(0x8F), top = Splat(0x80);
  for (; pos < limit && pos + 16 <= n; pos += 16) {
    const Vector v = Load(data + pos);
    const Vector index = And(v, index_mask);  // a set top bit gives 0
    const Vector row = Or(Table_Lookup(low, index), Table_Lookup(high, Xor(index, top)));
    const Vector bit = Table_Lookup(bits, High_Nibbles(v));
    const uint32_t mask = Mask(Equal(And(row, bit), Splat(0)));
    if (mask != 0) return std::min(limit, pos + static_cast<size_t>(std::countr_zero(mask)));
  }
  while (pos < limit && !Is_Barrier(static_cast<uint8_t>(data[pos]))) ++pos;
  return std::min(pos, limit);
}

size_t Aho_Corasick::Skip(const uint8_t* t, size_t pos, size_t end) const {
  if (use_first_finder_) return static_cast<size_t>(first_finder_.Find(t + pos, t + end) - t);
  return pair_filter_->Find(t, pos, end);
}

}  // namespace tq
