#include "text/replace/Replace_Short_Unit.h"

#include <algorithm>
#include <cstring>

#include "text/Byte_Scan.h"

namespace tq {

namespace {
// Room for n bytes at the start of buf, keeping its size when it has more.
char* Room(std::string& buf, size_t n) {
  if (buf.size() < n) buf.resize(std::max(n, 2 * buf.size()));
  return &buf[0];
}
}  // namespace

bool Short_Unit_Rewriter::Rewrite(const char* unit, size_t n) {
  int64_t unit_size = static_cast<int64_t>(n);
  bool changed = false;
  resume_from_ = kNo_Step;
  Sort(candidates_);
  const char* cur = unit;
  size_t cur_n = n;
  for (;;) {
    uint32_t k = kNo_Step, key = kNo_Step;  // the candidates of step k are those of its key
    for (const Replace_Candidate& c : candidates_)
      if (c.next < k) {
        k = c.next;
        key = c.key;
      }
    if (k == kNo_Step) break;
    const Replace_Step_View st = plan_.Step(k);
    const size_t len = st.search.size();
    hits_.clear();
    size_t free_from = 0;
    const uint32_t after = plan_.Next_Step(key, k + 1);
    for (Replace_Candidate& c : candidates_) {
      if (c.key != key) continue;
      if (c.start >= free_from && plan_.Takes(k, cur + c.start)) {
        hits_.push_back(c.start);
        free_from = c.start + len;
      }
      c.next = after;
    }
    if (hits_.empty()) continue;
    changed = true;
    plan_.Record(k, hits_.size(), unit_size);
    const size_t r = st.replacement.size();
    const size_t new_n = static_cast<size_t>(unit_size);
    char* w = Room(scratch_, new_n);
    size_t at = 0;
    for (size_t p : hits_) {
      w = Copy_Bytes(w, cur + at, p - at);
      w = Copy_Bytes(w, st.replacement.data(), r);
      at = p + len;
    }
    Copy_Bytes(w, cur + at, cur_n - at);
    text_.swap(scratch_);
    cur = text_.data();
    cur_n = size_ = new_n;
    if (k >= plan_.Last_Step()) break;  // no step is left to look for anything
    if (size_ > max_bytes_) {
      resume_from_ = k + 1;  // each step would rebuild it all: blocks bound that work
      break;
    }
    // A small unit is scanned again whole: cheaper than piecing the candidates together.
    if (size_ <= 4 * (plan_.Context() + 1))
      Rescan(k + 1);
    else
      Update_Candidates(k);
  }
  return changed;
}

void Short_Unit_Rewriter::Rescan(uint32_t from) {
  candidates_.clear();
  const Aho_Corasick& ac = plan_.Automaton();
  uint32_t state = Aho_Corasick::kStart;
  ac.Scan(text_.data(), 0, size_, state, [&](size_t end, uint32_t key) {
    const uint32_t next = plan_.Next_Step(key, from);
    if (next != kNo_Step)
      candidates_.push_back({static_cast<uint32_t>(end - ac.Key_Length(key)), key, next});
    return false;
  });
  Sort(candidates_);
}

// The candidates after step k replaced at hits_: those no replaced byte belonged to, moved;
// those inside each inserted value, known per step; and those across the edges of each value.
void Short_Unit_Rewriter::Update_Candidates(uint32_t k) {
  const size_t len = plan_.Step(k).search.size(), r = plan_.Step(k).replacement.size();
  const int64_t shift = static_cast<int64_t>(r) - static_cast<int64_t>(len);
  const std::vector<Replace_Candidate>& inside = plan_.Value_Candidates(k);
  next_.clear();
  size_t ci = 0, old_free = 0;
  for (size_t i = 0; i <= hits_.size(); ++i) {
    const size_t limit = i < hits_.size() ? hits_[i] : SIZE_MAX;
    const int64_t moved = static_cast<int64_t>(i) * shift;
    for (; ci < candidates_.size() && candidates_[ci].start < limit; ++ci) {
      const Replace_Candidate& c = candidates_[ci];
      if (c.start >= old_free && c.start + plan_.Key_Length(c.key) <= limit && c.next != kNo_Step)
        next_.push_back(
            {static_cast<uint32_t>(static_cast<int64_t>(c.start) + moved), c.key, c.next});
    }
    if (i == hits_.size()) break;
    old_free = hits_[i] + len;
    const auto a = static_cast<uint32_t>(static_cast<int64_t>(hits_[i]) + moved);
    // Nearly in order of start: edge ones starting before the value, inside ones, the others.
    Find_Edge_Candidates(a, r, k + 1);
    size_t e = 0;
    for (; e < edge_.size() && edge_[e].start < a; ++e) next_.push_back(edge_[e]);
    for (const Replace_Candidate& c : inside) next_.push_back({a + c.start, c.key, c.next});
    next_.insert(next_.end(), edge_.begin() + static_cast<long>(e), edge_.end());
  }
  Sort(next_);
  candidates_.swap(next_);
}

// The occurrences across an edge of the value inserted at [a, a + r), into edge_ by start: they
// lie within the longest search - 1 bytes around the edge.
void Short_Unit_Rewriter::Find_Edge_Candidates(size_t a, size_t r, uint32_t from) {
  edge_.clear();
  const Aho_Corasick& ac = plan_.Automaton();
  auto scan = [&](size_t lo, size_t hi) {
    uint32_t state = Aho_Corasick::kStart;
    ac.Scan(text_.data(), lo, hi, state, [&](size_t end, uint32_t key) {
      const size_t start = end - ac.Key_Length(key);
      if ((start < a && end > a) || (start < a + r && end > a + r)) {
        const uint32_t next = plan_.Next_Step(key, from);
        if (next != kNo_Step) edge_.push_back({static_cast<uint32_t>(start), key, next});
      }
      return false;
    });
  };
  const size_t context = plan_.Context();
  const size_t lo = a - std::min(a, context), hi = std::min(size_, a + r + context);
  if (r <= 2 * context) {
    scan(lo, hi);
  } else {
    scan(lo, a + context);
    scan(a + r - context, hi);
  }
  Sort(edge_);
}

// Orders candidates by start and key, and drops copies. The lists mostly come nearly in order
// and go by insertion; one far from it (many keys ending at each position, as with names that
// are prefixes of each other) is counted out by start instead and each run of one start
// ordered by key, so that no list costs more than about its length.
void Short_Unit_Rewriter::Sort(std::vector<Replace_Candidate>& list) {
  auto before = [](const Replace_Candidate& x, const Replace_Candidate& y) {
    return x.start != y.start ? x.start < y.start : x.key < y.key;
  };
  size_t moves = 0;
  const size_t budget = 4 * list.size() + 64;
  for (size_t i = 1; i < list.size() && moves <= budget; ++i) {
    const Replace_Candidate c = list[i];
    size_t j = i;
    for (; j > 0 && before(c, list[j - 1]); --j) list[j] = list[j - 1];
    list[j] = c;
    moves += i - j;
  }
  if (moves > budget) {
    uint32_t top = 0;
    for (const Replace_Candidate& c : list) top = std::max(top, c.start);
    counts_.assign(size_t{top} + 2, 0);
    for (const Replace_Candidate& c : list) ++counts_[c.start + 1];
    for (size_t s = 1; s < counts_.size(); ++s) counts_[s] += counts_[s - 1];
    sorted_.resize(list.size());
    for (const Replace_Candidate& c : list) sorted_[counts_[c.start]++] = c;
    list.swap(sorted_);
    for (size_t a = 0, b; a < list.size(); a = b) {
      for (b = a + 1; b < list.size() && list[b].start == list[a].start;) ++b;
      if (b - a > 1)
        std::sort(list.begin() + static_cast<long>(a), list.begin() + static_cast<long>(b), before);
    }
  }
  list.erase(std::unique(list.begin(), list.end(),
                         [](const Replace_Candidate& x, const Replace_Candidate& y) {
                           return x.start == y.start && x.key == y.key;
                         }),
             list.end());
}

}  // namespace tq
