#include "text/replace/Replace_Blocks.h"

#include <algorithm>
#include <functional>

namespace tq {

// Slots are reused from one unit to the next, but within a unit a removed block's number is not
// handed out again, so an event left for it still finds alive false.
uint32_t Block_Rewriter::New_Block() {
  if (block_count_ == blocks_.size()) blocks_.emplace_back();
  Block& b = blocks_[block_count_];
  b.text.clear();
  b.label = 0;
  b.prev = b.next = kNo_Step;
  b.alive = true;
  return block_count_++;
}

// Events queued for the block stay in the heap; Rewrite drops them when they come up, or Relabel
// does before that.
void Block_Rewriter::Unlink(uint32_t b) {
  Block& blk = blocks_[b];
  if (blk.prev != kNo_Step)
    blocks_[blk.prev].next = blk.next;
  else
    head_ = blk.next;
  if (blk.next != kNo_Step) blocks_[blk.next].prev = blk.prev;
  blk.alive = false;
  blk.text.clear();
}

bool Block_Rewriter::Rewrite(const char* unit, size_t n, uint32_t first_step) {
  if (blocks_.size() > 64) std::vector<Block>().swap(blocks_);  // after a long unit
  block_count_ = 0;
  heap_.clear();
  unit_size_ = static_cast<int64_t>(n);
  unit_changed_ = false;
  const size_t parts = n <= 2 * block_bytes_ ? 1 : n / block_bytes_;
  uint32_t prev = kNo_Step;
  for (size_t i = 0; i < parts; ++i) {
    const size_t begin = i * block_bytes_, end = i + 1 == parts ? n : begin + block_bytes_;
    const uint32_t b = New_Block();
    blocks_[b].text.assign(unit + begin, end - begin);
    blocks_[b].label = uint64_t{i + 1} << label_bits_;
    blocks_[b].prev = prev;
    if (prev != kNo_Step) blocks_[prev].next = b;
    prev = b;
  }
  head_ = 0;
  Register(kNo_Step, head_, prev, kNo_Step, 0, 0, first_step, unit);  // one scan of the unit
  uint32_t last_step = kNo_Step, last_block = kNo_Step;
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    const Event ev = heap_.back();
    heap_.pop_back();
    if (ev.step == last_step && ev.block == last_block) continue;
    // A growing step that may take the page past the limit is counted first: it then fails
    // before it builds.
    if (ev.step != last_step && plan_.May_Pass(ev.step, unit_size_)) Count_Ahead(ev.step, ev.block);
    last_step = ev.step;
    last_block = ev.block;
    if (blocks_[ev.block].alive) Apply(ev.step, ev.block);
  }
  return unit_changed_;
}

void Block_Rewriter::Push(uint32_t step, uint32_t block) {
  if (step == kNo_Step) return;
  heap_.push_back({step, block, blocks_[block].label});
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
}

void Block_Rewriter::Register(uint32_t left, uint32_t first, uint32_t last, uint32_t right,
                              size_t left_need, size_t right_need, uint32_t from,
                              const char* whole) {
  // The region: left_need bytes before the span, the span (blocks first..last, or nothing
  // when first is kNo_Step), right_need bytes after it; or the whole unit's bytes as given.
  const char* data;
  size_t size, span_start, span_end;
  segments_.clear();
  if (whole != nullptr) {
    size = 0;
    for (uint32_t b = first; b != kNo_Step; b = blocks_[b].next) {
      segments_.push_back({size, b});
      size += blocks_[b].text.size();
    }
    data = whole;
    span_start = 0;
    span_end = size;
  } else if (first != kNo_Step && first == last && (left == kNo_Step || left_need == 0) &&
             (right == kNo_Step || right_need == 0)) {
    segments_.push_back({0, first});
    data = blocks_[first].text.data();
    size = span_end = blocks_[first].text.size();
    span_start = 0;
  } else {
    region_.clear();
    if (left_need > 0) {
      back_.clear();
      size_t need = left_need;
      for (uint32_t b = left; b != kNo_Step && need > 0; b = blocks_[b].prev) {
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
    for (uint32_t b = first; b != kNo_Step; b = blocks_[b].next) {
      segments_.push_back({region_.size(), b});
      region_ += blocks_[b].text;
      if (b == last) break;
    }
    span_end = region_.size();
    size_t need = right_need;
    for (uint32_t b = right; b != kNo_Step && need > 0; b = blocks_[b].next) {
      const size_t take = std::min(need, blocks_[b].text.size());
      region_.append(blocks_[b].text, 0, take);
      need -= take;
    }
    data = region_.data();
    size = region_.size();
  }
  // Each key is queued once per block it starts in. A key met again in the block it was queued
  // for, its occurrence within that block, ends the report at this end: the shorter keys that
  // end here are suffixes of it, and were queued for this block when it was first met here (a
  // key's blocks only move on along the text). So the outputs read are those queued, and the
  // ones near a block's edges, not every key at every byte.
  const Aho_Corasick& ac = plan_.Automaton();
  if (seen_.size() != ac.Key_Count()) seen_.assign(ac.Key_Count(), Seen{});
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), Seen{});
    stamp_ = 1;
  }
  // The block a region offset lies in: the offsets asked for move along with the scan, so the
  // segment last found is moved from, a step at a time.
  size_t start_segment = 0, end_segment = 0;  // for starts, and for last bytes
  auto owner_of = [&](size_t at, size_t& segment) {
    while (segment > 0 && at < segments_[segment].first) --segment;
    while (segment + 1 < segments_.size() && at >= segments_[segment + 1].first) ++segment;
    return segments_[segment].second;
  };
  size_t done_end = SIZE_MAX;
  uint32_t state = Aho_Corasick::kStart;
  // Where steps check their occurrences, each occurrence finds its own step: a key met again
  // in a block is queued again when it is taken earlier there, and the shorter keys ending
  // with it are read too (their bytes may differ from those met first).
  const bool checks = plan_.Checks();
  ac.Scan(data, 0, size, state, [&](size_t end, uint32_t key) {
    if (end == done_end || end <= span_start) return false;
    const size_t start = end - ac.Key_Length(key);
    if (start >= span_end) {
      done_end = end;  // the shorter keys start later still
      return false;
    }
    const uint32_t owner = owner_of(start, start_segment);
    Seen& seen = seen_[key];
    if (checks) {
      const uint32_t step = plan_.Step_For(key, data + start, from);
      if (step == kNo_Step) return false;
      if (seen.stamp == stamp_ && seen.owner == owner && seen.step <= step) return false;
      seen = {stamp_, owner, step};
      Push(step, owner);
      return false;
    }
    if (seen.stamp == stamp_ && seen.owner == owner) {
      if (end <= span_end && owner_of(end - 1, end_segment) == owner) done_end = end;
      return false;
    }
    seen = {stamp_, owner, kNo_Step};
    Push(plan_.Next_Step(key, from), owner);
    return false;
  });
}

void Block_Rewriter::Hand_On(uint32_t k, uint32_t b, const char* data, size_t n, size_t total) {
  if (!plan_.Checks()) {
    if (!plan_.Takes_Every(k)) Push(plan_.Next_Step(plan_.Key_Of(k), k + 1), b);
    return;
  }
  // The occurrences of step k's key starting in the block: each is queued at the step that
  // takes it, the earliest of them for the block.
  const Aho_Corasick& ac = plan_.Automaton();
  const uint32_t key = plan_.Key_Of(k);
  const size_t len = ac.Key_Length(key);
  uint32_t best = kNo_Step;
  uint32_t state = Aho_Corasick::kStart;
  ac.Scan(data, 0, total, state, [&](size_t end, uint32_t found) {
    if (found == key && end - len < n)
      best = std::min(best, plan_.Step_For(key, data + end - len, k + 1));
    return false;
  });
  Push(best, b);
}

void Block_Rewriter::Apply(uint32_t k, uint32_t b) {
  const Replace_Step_View st = plan_.Step(k);
  const size_t len = st.search.size();
  if (finder_step_ != k) {
    finder_.Reset(st.search, st.ignore_case, plan_.Page_Charset());
    finder_step_ = k;
  }
  const size_t n = blocks_[b].text.size();
  const char* data = blocks_[b].text.data();
  size_t total = n;
  if (len > 1 && blocks_[b].next != kNo_Step) {
    // A match may start here and run on into the following blocks.
    lookahead_.assign(blocks_[b].text);
    size_t need = len - 1;
    for (uint32_t c = blocks_[b].next; c != kNo_Step && need > 0; c = blocks_[c].next) {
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
    Hand_On(k, b, data, n, total);
    return;
  }
  unit_changed_ = true;
  plan_.Record(k, hits_.size(), unit_size_);

  const char* old = blocks_[b].text.data();
  const size_t r = st.replacement.size();
  // The last match may run on into the following blocks: spill bytes of theirs go too.
  const size_t last_end = hits_.back() + len;
  size_t spill = last_end > n ? last_end - n : 0;
  const size_t taken_here = (hits_.size() - 1) * len + (len - spill);
  scratch_.resize(n - taken_here + hits_.size() * r);
  char* w = &scratch_[0];
  size_t at = 0;
  for (size_t p : hits_) {
    w = Copy_Bytes(w, old + at, p - at);
    w = Copy_Bytes(w, st.replacement.data(), r);
    at = p + len;
  }
  // The bytes that a replacement shares with the matched bytes at either end (those of the
  // first match at the front, of the last at the back, and there only when nothing ran on into
  // the next blocks) stand where they stood: the change lies between them.
  // Short searches are rescanned whole around the change instead (Has_Reaches).
  const bool reaches = plan_.Has_Reaches();
  size_t same_front = 0, same_back = 0;
  const char* const first_match = data + hits_[0];
  const char* const last_match = data + hits_.back();
  const std::string_view replacement = st.replacement;
  while (reaches && same_front < std::min(len, r) &&
         first_match[same_front] == replacement[same_front])
    ++same_front;
  while (reaches && spill == 0 && same_front + same_back < std::min(len, r) &&
         last_match[len - 1 - same_back] == replacement[r - 1 - same_back])
    ++same_back;
  const size_t first_change = hits_[0] + same_front,
               change_end = static_cast<size_t>(w - scratch_.data()) - same_back;
  if (at < n) Copy_Bytes(w, old + at, n - at);
  blocks_[b].text.swap(scratch_);
  for (uint32_t c = blocks_[b].next; spill > 0;) {
    const size_t take = std::min(spill, blocks_[c].text.size());
    blocks_[c].text.erase(0, take);
    spill -= take;
    const uint32_t next = blocks_[c].next;
    if (blocks_[c].text.empty()) Unlink(c);
    c = next;
  }
  // The rescan: a new occurrence holds a changed byte or a join, so one that starts before
  // the first change covers the byte before it and the change's first byte, and one that ends
  // after the last change covers its last byte and the byte after it; the plan tells how far
  // such occurrences reach. Occurrences of step k's key that start in the block and were not
  // taken are queued again, and a split block's occurrences are queued for their new blocks.
  const uint32_t left = blocks_[b].prev;
  auto byte_at = [&](size_t i) -> int {  // byte i of the block's new text, or of its neighbours
    const std::string& t = blocks_[b].text;
    if (i < t.size()) return static_cast<uint8_t>(t[i]);
    for (uint32_t c = blocks_[b].next; c != kNo_Step; c = blocks_[c].next)
      if (!blocks_[c].text.empty()) return static_cast<uint8_t>(blocks_[c].text[0]);
    return -1;
  };
  auto byte_before = [&](size_t i) -> int {
    if (i > 0) return byte_at(i - 1);
    return left == kNo_Step ? -1 : static_cast<uint8_t>(blocks_[left].text.back());
  };
  const size_t size = blocks_[b].text.size();
  size_t left_need = plan_.Context(), right_need = plan_.Context();
  if (reaches) {
    const size_t reach_left = plan_.Reach_Back(byte_before(first_change), byte_at(first_change));
    const size_t reach_right = plan_.Reach_On(byte_before(change_end), byte_at(change_end));
    left_need = reach_left > first_change ? reach_left - first_change : 0;
    right_need = std::max(change_end + reach_right, size + len - 1) - size;
  }
  uint32_t last = b;
  if (size > 2 * block_bytes_) last = Split(b);
  if (last != b) right_need = std::max(right_need, plan_.Context());
  if (size == 0) {
    const uint32_t right = blocks_[b].next;
    Unlink(b);
    Register(left, kNo_Step, kNo_Step, right, left_need, right_need, k + 1);
  } else {
    Register(left, b, last, blocks_[last].next, left_need, right_need, k + 1);
  }
}

void Block_Rewriter::Count_Ahead(uint32_t k, uint32_t first) {
  // The blocks that step k is queued for, in text order: it takes the matches starting in each,
  // a last one running on into the next blocks and taking their leading bytes, as Apply does.
  ahead_.assign(1, first);
  for (const Event& e : heap_)
    if (e.step == k) ahead_.push_back(e.block);
  std::sort(ahead_.begin(), ahead_.end(), [&](uint32_t x, uint32_t y) {
    return blocks_[x].label != blocks_[y].label ? blocks_[x].label < blocks_[y].label : x < y;
  });
  ahead_.erase(std::unique(ahead_.begin(), ahead_.end()), ahead_.end());
  const Replace_Step_View st = plan_.Step(k);
  const size_t len = st.search.size();
  if (finder_step_ != k) {
    finder_.Reset(st.search, st.ignore_case, plan_.Page_Charset());
    finder_step_ = k;
  }
  size_t count = 0;
  // The leading bytes of the blocks that the last match so far ran into: gone when the block
  // is taken.
  skips_.clear();
  auto skip_of = [&](uint32_t c) -> size_t {
    for (const auto& [block, bytes] : skips_)
      if (block == c) return std::min(bytes, blocks_[c].text.size());
    return 0;
  };
  for (const uint32_t b : ahead_) {
    if (!blocks_[b].alive) continue;
    lookahead_.assign(blocks_[b].text, skip_of(b));
    const size_t n = lookahead_.size();
    size_t need = len - 1;
    for (uint32_t c = blocks_[b].next; c != kNo_Step && need > 0; c = blocks_[c].next) {
      const size_t from = skip_of(c);
      const size_t take = std::min(need, blocks_[c].text.size() - from);
      lookahead_.append(blocks_[c].text, from, take);
      need -= take;
    }
    size_t at = 0;
    while (at < n) {
      const size_t p = finder_.Find(lookahead_.data(), lookahead_.size(), at);
      if (p == Pattern_Finder::kNone || p >= n) break;
      ++count;
      at = p + len;
    }
    if (at <= n) continue;
    // The bytes of the blocks after b that its last match takes (b was not all taken, so no
    // earlier match runs on past it).
    size_t spill = at - n;
    skips_.clear();
    for (uint32_t c = blocks_[b].next; spill > 0 && c != kNo_Step; c = blocks_[c].next) {
      const size_t take = std::min(spill, blocks_[c].text.size());
      skips_.push_back({c, take});
      spill -= take;
    }
  }
  plan_.Check_Ahead(k, count);
}

// Cuts an oversized block and returns the last piece. The first piece keeps the number and label
// of b, so queued events for b stay valid; the caller registers the whole run.
uint32_t Block_Rewriter::Split(uint32_t b) {
  const size_t size = blocks_[b].text.size(), parts = size / block_bytes_;
  const uint32_t next = blocks_[b].next;
  auto room = [&]() -> uint64_t {
    const uint64_t lo = blocks_[b].label;
    if (next != kNo_Step) return blocks_[next].label - lo;
    const uint64_t want = uint64_t{parts + 1} << label_bits_;
    // Zero stands for a label overflow and forces the relabelling below.
    return lo > UINT64_MAX - want ? 0 : want;
  };
  // More room than parts keeps step at least 1 and the new labels below the next block's: labels 8
  // and 12 with 3 parts give 9 and 10.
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
    if (next != kNo_Step) blocks_[next].prev = c;
    prev = c;
  }
  return prev;
}

void Block_Rewriter::Relabel(uint64_t min_spacing) {
  const uint64_t spacing = std::max(uint64_t{1} << label_bits_, min_spacing);
  uint64_t label = 0;
  for (uint32_t b = head_; b != kNo_Step; b = blocks_[b].next) blocks_[b].label = label += spacing;
  // Relabelling keeps the order of live blocks; events of removed blocks are dropped.
  heap_.erase(std::remove_if(heap_.begin(), heap_.end(),
                             [&](const Event& e) { return !blocks_[e.block].alive; }),
              heap_.end());
  // Events hold copies of the labels, so they must follow the blocks before the heap is rebuilt.
  for (Event& e : heap_) e.label = blocks_[e.block].label;
  std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
}

}  // namespace tq
