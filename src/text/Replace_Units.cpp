// How Apply_Replace_Steps gets the literal result from one scan of the text.
//
// Units. A byte that no search holds (after folding, when a step ignores case) is never part of a
// match: it is never replaced and no match spans it. So the text between two such bytes, a unit,
// evolves on its own, and each step's Replace_All over the text equals Replace_All over each unit
// in turn. One scan with an Aho-Corasick automaton of all searches finds the units that hold an
// occurrence; every other byte is copied once. (Searches hold no CR or LF, so a unit lies within a
// line; mostly it is a word or a bit of markup.)
//
// Blocks and events. A unit is worked on as a list of blocks (one for a short unit) and a queue of
// events (step, block), taken in step order and, within a step, in text order. Taking one runs the
// step's literal Replace_All on the block: leftmost first, no overlaps; a match starting in the
// block may run on into the next blocks and then takes their leading bytes. Blocks before it are
// done for the step and blocks after it are as the step found them - what the one-pass scan sees.
//
// Why nothing is missed. For every key (distinct folded search) occurring from a block, the queue
// holds an event under the next step of that key. At the start every block is scanned. After a
// block changes, the changed bytes are rescanned with the (longest search - 1) bytes around them,
// and each match that overlaps them, or spans the join a deletion made, is queued under the first
// later step of its key: a new occurrence holds a new byte or a new adjacency, so it lies in that
// window. An occurrence nothing touched keeps its event. A step that ignores case consumes every
// occurrence of its key that it meets; an exact step that replaces nothing re-queues its key, as
// case variants may remain. An event whose occurrence was destroyed finds nothing and costs one
// block search. Sizes are summed per step as count * (|replacement| - |search|), so the size after
// each step is known without building that text.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "text/Aho_Corasick.h"
#include "text/Case_Fold.h"
#include "text/Pattern_Finder.h"
#include "text/Replace_Engine_Internal.h"

namespace tq {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

class Engine {
 public:
  Engine(const std::vector<Replace_Step>& steps, size_t max_bytes, const Replace_Tuning& tuning);
  void Run(std::string& text);

 private:
  struct Block {
    std::string text;
    uint64_t label = 0;  // increases along the unit
    uint32_t prev = kNone, next = kNone;
    bool alive = false;
  };
  struct Event {
    uint32_t step, block;
    uint64_t label;
    // Removed blocks may share labels with live ones; the block breaks ties, so that copies of
    // one event still come out one after another.
    bool operator>(const Event& o) const {
      if (step != o.step) return step > o.step;
      return label != o.label ? label > o.label : block > o.block;
    }
  };

  struct Candidate {
    uint32_t start, key, next;  // next: the first step of key not yet taken
  };

  uint32_t Next_Step(uint32_t key, uint32_t from) const;
  bool Process_Blocks(const char* unit, size_t n);
  bool Process_Short_Unit(const char* unit, size_t n);  // candidates_ already found
  void Find_Edge_Candidates(const char* data, size_t n, size_t a, size_t r, uint32_t from);
  const std::vector<Candidate>& Value_Candidates(uint32_t step);
  static void Sort_Candidates(std::vector<Candidate>& list);
  uint32_t New_Block();
  void Unlink(uint32_t b);
  void Apply(uint32_t step, uint32_t b);
  uint32_t Split(uint32_t b);
  void Relabel(uint64_t min_spacing);
  void Register(uint32_t left, uint32_t first, uint32_t last, uint32_t right, bool with_left,
                uint32_t from);
  void Push(uint32_t step, uint32_t block);

  const std::vector<Replace_Step>& steps_;
  const size_t max_bytes_;
  const size_t block_bytes_;
  const int label_bits_;
  std::vector<uint32_t> step_key_;
  std::vector<uint32_t> key_first_step_, key_steps_;  // the steps of each key, ascending
  std::optional<Aho_Corasick> ac_;
  size_t context_ = 0;  // longest search - 1
  uint32_t last_step_ = 0;  // the last step with a search
  std::vector<int64_t> step_delta_;
  std::vector<uint8_t> step_hit_;

  std::vector<Block> blocks_;  // of the current unit; reused
  uint32_t block_count_ = 0, head_ = kNone;
  std::vector<Event> heap_;
  int64_t unit_size_ = 0;
  bool unit_changed_ = false;

  bool short_unit_ = false;
  std::vector<Candidate> candidates_, next_candidates_, edge_;
  // Per step, once needed: the candidates inside its replacement, for the steps after it.
  std::vector<std::pair<bool, std::vector<Candidate>>> value_candidates_;
  std::string unit_buf_;  // a changed short unit: its first unit_len_ bytes
  size_t unit_len_ = 0;

  std::string region_, scratch_, lookahead_;
  std::vector<std::pair<size_t, uint32_t>> segments_;  // region offset where a block's bytes begin
  std::vector<std::pair<uint32_t, size_t>> back_;
  std::vector<std::pair<uint32_t, uint32_t>> found_;   // (step, block)
  std::vector<size_t> hits_;
  Pattern_Finder finder_;
  uint32_t finder_step_ = kNone;
};

Engine::Engine(const std::vector<Replace_Step>& steps, size_t max_bytes,
               const Replace_Tuning& tuning)
    : steps_(steps), max_bytes_(max_bytes), block_bytes_(std::max<size_t>(tuning.block_bytes, 1)),
      label_bits_(std::clamp(tuning.label_bits, 0, 32)) {
  const size_t count = steps.size();
  bool fold = false;
  for (const Replace_Step& s : steps) fold |= s.ignore_case && !s.search.empty();
  // Keys: the distinct searches, folded when any step ignores case.
  std::string bytes;
  std::vector<size_t> start(count + 1, 0);
  std::vector<uint32_t> order;
  for (size_t k = 0; k < count; ++k) {
    for (char c : steps[k].search) bytes += fold ? Upper_1252(c) : c;
    start[k + 1] = bytes.size();
    if (!steps[k].search.empty()) order.push_back(static_cast<uint32_t>(k));
  }
  auto key_of = [&](uint32_t k) {
    return std::string_view(bytes).substr(start[k], start[k + 1] - start[k]);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key_of(a) < key_of(b); });
  step_key_.assign(count, kNone);
  std::vector<std::string_view> keys;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || key_of(order[i]) != key_of(order[i - 1])) keys.push_back(key_of(order[i]));
    step_key_[order[i]] = static_cast<uint32_t>(keys.size() - 1);
  }
  key_first_step_.assign(keys.size() + 1, 0);
  for (uint32_t key : step_key_)
    if (key != kNone) ++key_first_step_[key + 1];
  for (size_t i = 0; i < keys.size(); ++i) key_first_step_[i + 1] += key_first_step_[i];
  key_steps_.resize(order.size());
  std::vector<uint32_t> fill(key_first_step_.begin(), key_first_step_.end() - 1);
  for (size_t k = 0; k < count; ++k)
    if (step_key_[k] != kNone) {
      key_steps_[fill[step_key_[k]]++] = static_cast<uint32_t>(k);
      last_step_ = static_cast<uint32_t>(k);
    }
  ac_.emplace(keys, fold, tuning.dense_entries);
  context_ = ac_->Max_Key_Length() - 1;
  step_delta_.assign(count, 0);
  step_hit_.assign(count, 0);
  value_candidates_.resize(count);
}

inline uint32_t Engine::Next_Step(uint32_t key, uint32_t from) const {
  const uint32_t* lo = key_steps_.data() + key_first_step_[key];
  const uint32_t* hi = key_steps_.data() + key_first_step_[key + 1];
  if (*lo >= from) return *lo;
  const uint32_t* it = std::lower_bound(lo, hi, from);
  return it == hi ? kNone : *it;
}

// The new text, copied into a string kept longer than what is written; cut to size at the end.
class Text_Writer {
 public:
  explicit Text_Writer(size_t total) : total_(total) {}
  size_t Size() const { return used_; }
  // done: how much of the old text the written part stands for, to project the final size.
  void Append(const char* p, size_t n, size_t done) {
    if (n > buf_.size() - used_) Grow(n, done);
    std::memcpy(&buf_[used_], p, n);
    used_ += n;
  }
  void Finish(std::string& text) {
    buf_.resize(used_);
    text.swap(buf_);
  }

 private:
  // Reserves the projected final size, seldom moving the buffer, but lengthens the string (and
  // so touches memory) a megabyte at a time.
  void Grow(size_t n, size_t done) {
    const size_t need = used_ + n;
    if (need > buf_.capacity()) {
      const double ratio = done > 0 ? static_cast<double>(need) / static_cast<double>(done) : 1.0;
      const double rest = static_cast<double>(total_ - std::min(done, total_)) * std::max(ratio, 1.0);
      buf_.reserve(need + static_cast<size_t>(rest * 1.0625) + 4096);
    }
    buf_.resize(std::min(buf_.capacity(), std::max(need, used_ + (size_t{1} << 20))));
  }

  std::string buf_;
  size_t used_ = 0;
  const size_t total_;
};

// Room for n bytes at the start of buf, keeping its size when it has more.
char* Room(std::string& buf, size_t n) {
  if (buf.size() < n) buf.resize(std::max(n, 2 * buf.size()));
  return &buf[0];
}

void Engine::Run(std::string& text) {
  const size_t n = text.size();
  const char* t = text.data();
  std::optional<Text_Writer> out;  // made at the first change
  size_t copied = 0, pos = 0;
  while (pos < n) {
    uint32_t state = Aho_Corasick::kStart, key = kNone;
    size_t match_end = 0;
    ac_->Scan(t, pos, n, state, [&](size_t end, uint32_t k) {
      match_end = end;
      key = k;
      return true;
    });
    if (key == kNone) break;
    size_t us = match_end - ac_->Key_Length(key), ue = match_end;
    while (us > pos && !ac_->Is_Barrier(static_cast<uint8_t>(t[us - 1]))) --us;
    while (ue < n && !ac_->Is_Barrier(static_cast<uint8_t>(t[ue]))) ++ue;
    bool changed;
    short_unit_ = ue - us <= 2 * block_bytes_;
    if (short_unit_) {
      // The scan goes on through the unit: its occurrences are the short unit's candidates.
      candidates_.clear();
      auto add = [&](size_t end, uint32_t k) {
        const uint32_t next = Next_Step(k, 0);
        if (next != kNone)
          candidates_.push_back({static_cast<uint32_t>(end - us - ac_->Key_Length(k)), k, next});
        return false;
      };
      ac_->For_Each_Output(state, [&](uint32_t k) { add(match_end, k); });
      ac_->Scan(t, match_end, ue, state, add);
      changed = Process_Short_Unit(t + us, ue - us);
    } else {
      changed = Process_Blocks(t + us, ue - us);
    }
    if (changed) {
      if (!out) out.emplace(n);
      out->Append(t + copied, us - copied, us);
      if (short_unit_) {
        out->Append(unit_buf_.data(), unit_len_, ue);
      } else {
        for (uint32_t b = head_; b != kNone; b = blocks_[b].next) {
          out->Append(blocks_[b].text.data(), blocks_[b].text.size(), ue);
          std::string().swap(blocks_[b].text);  // a long unit's copy goes as it is written
        }
      }
      copied = ue;
      if (out->Size() > max_bytes_) Throw_Page_Too_Large(max_bytes_);
    }
    pos = ue;
  }
  int64_t size = static_cast<int64_t>(n);
  for (size_t k = 0; k < steps_.size(); ++k) {
    size += step_delta_[k];
    if (step_hit_[k] && size > static_cast<int64_t>(max_bytes_)) Throw_Page_Too_Large(max_bytes_);
  }
  if (!out) return;
  out->Append(t + copied, n - copied, n);
  out->Finish(text);
}

uint32_t Engine::New_Block() {
  if (block_count_ == blocks_.size()) blocks_.emplace_back();
  Block& b = blocks_[block_count_];
  b.text.clear();
  b.label = 0;
  b.prev = b.next = kNone;
  b.alive = true;
  return block_count_++;
}

void Engine::Unlink(uint32_t b) {
  Block& blk = blocks_[b];
  if (blk.prev != kNone) blocks_[blk.prev].next = blk.next;
  else head_ = blk.next;
  if (blk.next != kNone) blocks_[blk.next].prev = blk.prev;
  blk.alive = false;
  blk.text.clear();
}

// A short unit is one block: its occurrences are kept as candidates, the unit is rescanned after
// each step that changes it, and each step is a greedy walk over the candidates of its key.
bool Engine::Process_Short_Unit(const char* unit, size_t n) {
  unit_size_ = static_cast<int64_t>(n);
  unit_changed_ = false;
  Sort_Candidates(candidates_);
  const char* cur = unit;
  size_t cur_n = n;
  for (;;) {
    uint32_t k = kNone;
    for (const Candidate& c : candidates_) k = std::min(k, c.next);
    if (k == kNone) break;
    const Replace_Step& st = steps_[k];
    const uint32_t key = step_key_[k];
    const size_t len = st.search.size();
    hits_.clear();
    size_t free_from = 0;
    const uint32_t after = Next_Step(key, k + 1);
    for (Candidate& c : candidates_) {
      if (c.key != key) continue;
      if (c.start >= free_from &&
          (st.ignore_case || std::memcmp(cur + c.start, st.search.data(), len) == 0)) {
        hits_.push_back(c.start);
        free_from = c.start + len;
      }
      c.next = after;
    }
    if (hits_.empty()) continue;
    step_hit_[k] = 1;
    unit_changed_ = true;
    const size_t r = st.replacement.size();
    const int64_t shift = static_cast<int64_t>(r) - static_cast<int64_t>(len);
    const int64_t delta = static_cast<int64_t>(hits_.size()) * shift;
    unit_size_ += delta;
    step_delta_[k] += delta;
    if (unit_size_ > static_cast<int64_t>(max_bytes_)) Throw_Page_Too_Large(max_bytes_);
    const size_t new_n = static_cast<size_t>(static_cast<int64_t>(cur_n) + delta);
    char* w = Room(scratch_, new_n);
    size_t at = 0;
    for (size_t p : hits_) {
      std::memcpy(w, cur + at, p - at);
      w += p - at;
      std::memcpy(w, st.replacement.data(), r);
      w += r;
      at = p + len;
    }
    std::memcpy(w, cur + at, cur_n - at);
    unit_buf_.swap(scratch_);
    cur = unit_buf_.data();
    cur_n = unit_len_ = new_n;

    if (k >= last_step_) break;  // no step is left to look for anything
    // The candidates after the step: those no replaced byte belonged to, moved; those inside each
    // inserted value, known per step; and those across the edges of each insertion.
    const std::vector<Candidate>& inside = Value_Candidates(k);
    next_candidates_.clear();
    size_t ci = 0, old_free = 0;
    for (size_t i = 0; i <= hits_.size(); ++i) {
      const size_t limit = i < hits_.size() ? hits_[i] : SIZE_MAX;
      const int64_t moved = static_cast<int64_t>(i) * shift;
      for (; ci < candidates_.size() && candidates_[ci].start < limit; ++ci) {
        const Candidate& c = candidates_[ci];
        if (c.start >= old_free && c.start + ac_->Key_Length(c.key) <= limit && c.next != kNone)
          next_candidates_.push_back(
              {static_cast<uint32_t>(static_cast<int64_t>(c.start) + moved), c.key, c.next});
      }
      if (i == hits_.size()) break;
      old_free = hits_[i] + len;
      const auto a = static_cast<uint32_t>(static_cast<int64_t>(hits_[i]) + moved);
      // In order of start, nearly: edge ones starting before the value, inside, the others.
      Find_Edge_Candidates(cur, cur_n, a, r, k + 1);
      size_t e = 0;
      for (; e < edge_.size() && edge_[e].start < a; ++e) next_candidates_.push_back(edge_[e]);
      for (const Candidate& c : inside) next_candidates_.push_back({a + c.start, c.key, c.next});
      next_candidates_.insert(next_candidates_.end(), edge_.begin() + static_cast<long>(e),
                              edge_.end());
    }
    Sort_Candidates(next_candidates_);
    candidates_.swap(next_candidates_);
  }
  return unit_changed_;
}

// The occurrences across an edge of the value inserted at [a, a + r), into edge_ by start.
void Engine::Find_Edge_Candidates(const char* data, size_t n, size_t a, size_t r, uint32_t from) {
  edge_.clear();
  auto scan = [&](size_t lo, size_t hi) {
    uint32_t state = Aho_Corasick::kStart;
    ac_->Scan(data, lo, hi, state, [&](size_t end, uint32_t key) {
      const size_t start = end - ac_->Key_Length(key);
      if ((start < a && end > a) || (start < a + r && end > a + r)) {
        const uint32_t next = Next_Step(key, from);
        if (next != kNone) edge_.push_back({static_cast<uint32_t>(start), key, next});
      }
      return false;
    });
  };
  const size_t lo = a - std::min(a, context_), hi = std::min(n, a + r + context_);
  if (r <= 2 * context_) {
    scan(lo, hi);
  } else {
    scan(lo, a + context_);
    scan(a + r - context_, hi);
  }
  Sort_Candidates(edge_);
}

const std::vector<Engine::Candidate>& Engine::Value_Candidates(uint32_t k) {
  auto& [ready, list] = value_candidates_[k];
  if (!ready) {
    ready = true;
    const std::string& v = steps_[k].replacement;
    uint32_t state = Aho_Corasick::kStart;
    ac_->Scan(v.data(), 0, v.size(), state, [&](size_t end, uint32_t key) {
      const uint32_t next = Next_Step(key, k + 1);
      if (next != kNone)
        list.push_back({static_cast<uint32_t>(end - ac_->Key_Length(key)), key, next});
      return false;
    });
  }
  return list;
}

// Orders candidates by start (they come nearly ordered) and drops copies.
void Engine::Sort_Candidates(std::vector<Candidate>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    const Candidate c = list[i];
    size_t j = i;
    for (; j > 0 && (list[j - 1].start > c.start ||
                     (list[j - 1].start == c.start && list[j - 1].key > c.key));
         --j)
      list[j] = list[j - 1];
    list[j] = c;
  }
  list.erase(std::unique(list.begin(), list.end(),
                         [](const Candidate& x, const Candidate& y) {
                           return x.start == y.start && x.key == y.key;
                         }),
             list.end());
}

bool Engine::Process_Blocks(const char* unit, size_t n) {
  if (blocks_.size() > 64) std::vector<Block>().swap(blocks_);  // after a long unit
  block_count_ = 0;
  heap_.clear();
  unit_size_ = static_cast<int64_t>(n);
  unit_changed_ = false;
  const size_t parts = n <= 2 * block_bytes_ ? 1 : n / block_bytes_;
  uint32_t prev = kNone;
  for (size_t i = 0; i < parts; ++i) {
    const size_t begin = i * block_bytes_, end = i + 1 == parts ? n : begin + block_bytes_;
    const uint32_t b = New_Block();
    blocks_[b].text.assign(unit + begin, end - begin);
    blocks_[b].label = uint64_t{i + 1} << label_bits_;
    blocks_[b].prev = prev;
    if (prev != kNone) blocks_[prev].next = b;
    prev = b;
  }
  head_ = 0;
  for (uint32_t b = head_; b != kNone; b = blocks_[b].next)
    Register(blocks_[b].prev, b, b, blocks_[b].next, false, 0);
  uint32_t last_step = kNone, last_block = kNone;
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    const Event ev = heap_.back();
    heap_.pop_back();
    if (ev.step == last_step && ev.block == last_block) continue;
    last_step = ev.step;
    last_block = ev.block;
    if (blocks_[ev.block].alive) Apply(ev.step, ev.block);
  }
  return unit_changed_;
}

void Engine::Push(uint32_t step, uint32_t block) {
  if (step == kNone) return;
  heap_.push_back({step, block, blocks_[block].label});
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
}

void Engine::Register(uint32_t left, uint32_t first, uint32_t last, uint32_t right,
                      bool with_left, uint32_t from) {
  // The region: context_ bytes before the span, the span (blocks first..last, or nothing when
  // first is kNone), context_ bytes after it.
  const char* data;
  size_t size, span_start, span_end;
  segments_.clear();
  if (first != kNone && first == last && (!with_left || left == kNone || context_ == 0) &&
      (right == kNone || context_ == 0)) {
    segments_.push_back({0, first});
    data = blocks_[first].text.data();
    size = span_end = blocks_[first].text.size();
    span_start = 0;
  } else {
    region_.clear();
    if (with_left) {
      back_.clear();
      size_t need = context_;
      for (uint32_t b = left; b != kNone && need > 0; b = blocks_[b].prev) {
        const size_t take = std::min(need, blocks_[b].text.size());
        back_.push_back({b, take});
        need -= take;
      }
      for (auto it = back_.rbegin(); it != back_.rend(); ++it) {
        const std::string& s = blocks_[it->first].text;
        segments_.push_back({region_.size(), it->first});
        region_.append(s, s.size() - it->second, it->second);
      }
    }
    span_start = region_.size();
    for (uint32_t b = first; b != kNone; b = blocks_[b].next) {
      segments_.push_back({region_.size(), b});
      region_ += blocks_[b].text;
      if (b == last) break;
    }
    span_end = region_.size();
    size_t need = context_;
    for (uint32_t b = right; b != kNone && need > 0; b = blocks_[b].next) {
      const size_t take = std::min(need, blocks_[b].text.size());
      region_.append(blocks_[b].text, 0, take);
      need -= take;
    }
    data = region_.data();
    size = region_.size();
  }
  found_.clear();
  uint32_t state = Aho_Corasick::kStart, last_key = kNone, last_owner = kNone;
  ac_->Scan(data, 0, size, state, [&](size_t end, uint32_t key) {
    const size_t start = end - ac_->Key_Length(key);
    if (start >= span_end || end <= span_start) return false;
    uint32_t owner = segments_[0].second;
    if (segments_.size() > 1) {
      auto seg = std::upper_bound(segments_.begin(), segments_.end(),
                                  std::pair<size_t, uint32_t>{start, kNone});
      owner = std::prev(seg)->second;
    }
    if (key == last_key && owner == last_owner) return false;
    last_key = key;
    last_owner = owner;
    const uint32_t step = Next_Step(key, from);
    if (step != kNone) found_.push_back({step, owner});
    return false;
  });
  if (found_.size() > 1) {
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
  }
  for (const auto& [step, owner] : found_) Push(step, owner);
}

void Engine::Apply(uint32_t k, uint32_t b) {
  const Replace_Step& st = steps_[k];
  const size_t len = st.search.size();
  if (finder_step_ != k) {
    finder_.Reset(st.search, st.ignore_case);
    finder_step_ = k;
  }
  const size_t n = blocks_[b].text.size();
  const char* data = blocks_[b].text.data();
  size_t total = n;
  if (len > 1 && blocks_[b].next != kNone) {
    // A match may start here and run on into the following blocks.
    lookahead_.assign(blocks_[b].text);
    size_t need = len - 1;
    for (uint32_t c = blocks_[b].next; c != kNone && need > 0; c = blocks_[c].next) {
      const size_t take = std::min(need, blocks_[c].text.size());
      lookahead_.append(blocks_[c].text, 0, take);
      need -= take;
    }
    data = lookahead_.data();
    total = lookahead_.size();
  }
  hits_.clear();
  for (size_t from = 0; from < n;) {
    const size_t p = finder_.Find(data, total, from);
    if (p == Pattern_Finder::kNone || p >= n) break;
    hits_.push_back(p);
    from = p + len;
  }
  if (hits_.empty()) {
    if (!st.ignore_case) Push(Next_Step(step_key_[k], k + 1), b);
    return;
  }
  step_hit_[k] = 1;
  unit_changed_ = true;
  const int64_t delta = static_cast<int64_t>(hits_.size()) *
                        (static_cast<int64_t>(st.replacement.size()) - static_cast<int64_t>(len));
  unit_size_ += delta;
  step_delta_[k] += delta;
  // While a growing step works through the unit, the unit only grows: already too large then.
  if (delta > 0 && unit_size_ > static_cast<int64_t>(max_bytes_)) Throw_Page_Too_Large(max_bytes_);

  const std::string& old = blocks_[b].text;
  scratch_.clear();
  size_t at = 0;
  for (size_t p : hits_) {
    scratch_.append(old, at, p - at);
    scratch_ += st.replacement;
    at = p + len;
  }
  size_t spill = 0;
  if (at >= n) spill = at - n;
  else scratch_.append(old, at, n - at);
  blocks_[b].text.swap(scratch_);
  for (uint32_t c = blocks_[b].next; spill > 0;) {
    const size_t take = std::min(spill, blocks_[c].text.size());
    blocks_[c].text.erase(0, take);
    spill -= take;
    const uint32_t next = blocks_[c].next;
    if (blocks_[c].text.empty()) Unlink(c);
    c = next;
  }
  uint32_t last = b;
  if (blocks_[b].text.size() > 2 * block_bytes_) last = Split(b);
  if (blocks_[b].text.empty()) {
    const uint32_t left = blocks_[b].prev, right = blocks_[b].next;
    Unlink(b);
    Register(left, kNone, kNone, right, true, k + 1);
  } else {
    Register(blocks_[b].prev, b, last, blocks_[last].next, true, k + 1);
  }
}

uint32_t Engine::Split(uint32_t b) {
  const size_t size = blocks_[b].text.size(), parts = size / block_bytes_;
  const uint32_t next = blocks_[b].next;
  auto room = [&]() -> uint64_t {
    const uint64_t lo = blocks_[b].label;
    if (next != kNone) return blocks_[next].label - lo;
    const uint64_t want = uint64_t{parts + 1} << label_bits_;
    return lo > UINT64_MAX - want ? 0 : want;
  };
  if (room() <= parts) Relabel(parts + 1);
  const uint64_t step = room() / parts;
  std::string whole;
  whole.swap(blocks_[b].text);
  blocks_[b].text.assign(whole, 0, size / parts);
  uint32_t prev = b;
  for (size_t i = 1; i < parts; ++i) {
    const size_t begin = i * (size / parts), end = i + 1 == parts ? size : begin + size / parts;
    const uint32_t c = New_Block();
    blocks_[c].text.assign(whole, begin, end - begin);
    blocks_[c].label = blocks_[b].label + step * i;
    blocks_[c].prev = prev;
    blocks_[c].next = next;
    blocks_[prev].next = c;
    if (next != kNone) blocks_[next].prev = c;
    prev = c;
  }
  return prev;
}

void Engine::Relabel(uint64_t min_spacing) {
  const uint64_t spacing = std::max(uint64_t{1} << label_bits_, min_spacing);
  uint64_t label = 0;
  for (uint32_t b = head_; b != kNone; b = blocks_[b].next) blocks_[b].label = label += spacing;
  // Relabelling keeps the order of live blocks; events of removed blocks are dropped.
  heap_.erase(std::remove_if(heap_.begin(), heap_.end(),
                             [&](const Event& e) { return !blocks_[e.block].alive; }),
              heap_.end());
  for (Event& e : heap_) e.label = blocks_[e.block].label;
  std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
}

}  // namespace

void Apply_Replace_Steps_Engine(std::string& text, const std::vector<Replace_Step>& steps,
                                size_t max_bytes, const Replace_Tuning& tuning) {
  bool any = false;
  for (const Replace_Step& s : steps) any |= !s.search.empty();
  if (!any) return;
  Engine engine(steps, max_bytes, tuning);
  engine.Run(text);
}

}  // namespace tq
