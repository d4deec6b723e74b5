// The engine's scan: the units that hold an occurrence are found and worked out left to right
// (see Replace_Engine.h), the bytes between them copied once.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/Byte_Scan.h"
#include "text/Case_Fold.h"
#include "text/String_Fill.h"
#include "text/replace/Aho_Corasick.h"
#include "text/replace/Replace_Blocks.h"
#include "text/replace/Replace_Engine_Internal.h"
#include "text/replace/Replace_Plan.h"

namespace tq {

namespace {

// The results of short units met before. A unit's result, and what it books on the way,
// depend only on its bytes, so a unit met again is copied, and what a copy books is booked at
// the end (the unit stayed within bounds the first time). Room is bounded: at most 2^15 units,
// whose bytes take at most half the text or 4 MB (a result takes no more than the text it is
// written to once), each at most half the text (a longer one cannot recur); past it units are
// worked out as any other, and look-ups stop where units seldom recur. No unit is too long to keep,
// so no length of units makes a run slower than the one below it. A unit whose bookings are too
// many to keep (a long chain) is kept without them: at the end it is worked out once more, each
// booking counted for all its copies, so its copies cost one working out in all.
class Unit_Results {
 public:
  Unit_Results(Replace_Plan& plan, size_t max_log_entries, size_t text_bytes)
      : plan_(plan),
        max_log_entries_(std::min(max_log_entries, kMax_Log_Entries)),
        unit_room_(std::max(kMin_Unit_Room, text_bytes / 2)),
        longest_allowed_(text_bytes / 2) {}
  // The longest unit kept: no longer one can be found.
  size_t Longest() const { return longest_; }

  struct Result {
    const char* text;
    size_t size;
    bool changed;
    uint32_t entry;  // units of one entry have the same bytes and result
  };
  bool Active() const { return kept_ > 0 && !given_up_; }
  // The result kept for a unit of these bytes, or null.
  const Result* Find(const char* unit, size_t n) {
    if (given_up_ || slots_.empty() || n > longest_) return nullptr;
    if (++window_lookups_ == kWindow) {
      given_up_ = window_hits_ < kWindow / 8;
      window_lookups_ = window_hits_ = 0;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(unit, n) & mask; slots_[i].entry != kNo_Step; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (Holds(s, unit, n)) {
        // Read from the slot alone: one look-up, one cache line.
        ++window_hits_;
        ++s.uses;
        found_ = {pool_.data() + s.text_at, s.text_size, s.changed, s.entry};
        return &found_;
      }
    }
    return nullptr;
  }
  // Whether a unit of n bytes is to be kept: then Begin and End bracket its working out.
  // A unit longer than 32 bytes is kept when it is met the second time (its hash seen
  // before), so that long units that never recur cost no copies.
  bool Keeps(const char* unit, size_t n) {
    if (given_up_ || 2 * (kept_ + 1) > kMax_Slots || n > unit_room_ - unit_bytes_ ||
        n > longest_allowed_)
      return false;
    if (n <= kShort_Unit) return true;
    if (long_seen_.empty()) long_seen_.assign(kLong_Seen, 0);
    const uint64_t h = Hash(unit, n) | 1;
    uint64_t& slot = long_seen_[(h >> 1) & (kLong_Seen - 1)];
    if (slot == h) return true;
    slot = h;
    return false;
  }
  void Begin() {
    log_.clear();
    plan_.Set_Record_Log(&log_);
  }
  // Keeps the result r of the unit when it is at hand, room allowing; returns its entry, or
  // kNo_Step.
  uint32_t End(const char* unit, size_t n, bool at_hand, const Result& r) {
    plan_.Set_Record_Log(nullptr);
    // Offsets into the pool take 32 bits.
    if (!at_hand || n + r.size > UINT32_MAX - pool_.size() || n > unit_room_ - unit_bytes_)
      return kNo_Step;
    unit_bytes_ += n;
    longest_ = std::max(longest_, n);
    const bool logged = log_.size() <= max_log_entries_ - std::min(max_log_entries_, logs_.size());
    if (2 * (kept_ + 1) > slots_.size()) {
      std::vector<Slot> old(std::max<size_t>(256, 2 * slots_.size()));
      old.swap(slots_);
      for (const Slot& s : old)
        if (s.entry != kNo_Step) Put(s);
    }
    // The pool stays below 4 GiB and the logs below 2^18 entries, so their offsets fit.
    Slot s;
    s.entry = static_cast<uint32_t>(kept_++);
    s.bytes_at = static_cast<uint32_t>(pool_.size());
    s.size = static_cast<uint32_t>(n);
    if (n <= sizeof s.head)
      std::memcpy(s.head, unit, n);
    else
      pool_.append(unit, n);
    s.text_at = static_cast<uint32_t>(pool_.size());
    s.text_size = static_cast<uint32_t>(r.size);
    s.changed = r.changed;
    pool_.append(r.text, r.size);
    s.logged = logged;
    s.log_at = static_cast<uint32_t>(logs_.size());
    if (logged) {
      s.log_size = static_cast<uint32_t>(log_.size());
      logs_.insert(logs_.end(), log_.begin(), log_.end());
    }
    Put(s);
    return s.entry;
  }
  // Books the replacements of the copies with the plan; before its sizes are checked. A unit
  // kept without its bookings is handed to rework(bytes, size, copies), which books them.
  template <class Rework>
  void Book_Copies(Rework&& rework) {
    for (const Slot& s : slots_) {
      if (s.entry == kNo_Step || s.uses == 0) continue;
      if (!s.logged) rework(Bytes(s), size_t{s.size}, s.uses);
      for (size_t i = s.log_at; i < s.log_at + s.log_size; ++i)
        // The copies' replacements are found in the text, which is within the page limit: the
        // count fits a size_t of 32 bits too.
        plan_.Book(logs_[i].first, static_cast<size_t>(logs_[i].second * s.uses));
    }
  }

 private:
  static constexpr size_t kMin_Unit_Room = size_t{1} << 22, kMax_Slots = size_t{1} << 16;
  static constexpr size_t kShort_Unit = 32, kLong_Seen = size_t{1} << 12;
  static constexpr size_t kMax_Log_Entries = size_t{1} << 18;
  static constexpr uint32_t kWindow = 4096;  // look-ups are judged per window
  // A unit kept, with what a look-up needs of it.
  struct Slot {
    uint32_t entry = kNo_Step, bytes_at = 0, text_at = 0, text_size = 0;
    uint64_t uses = 0;
    uint32_t size = 0, log_at = 0, log_size = 0;  // the unit's bytes are in the pool at bytes_at
    bool changed = false, logged = true;          // logged: its bookings are in logs_
    char head[16] = {};                           // or here, when they fit
  };
  void Put(const Slot& s) {
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(Bytes(s), s.size) & mask;
    while (slots_[i].entry != kNo_Step) i = (i + 1) & mask;
    slots_[i] = s;
  }
  static uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // From the first and last eight bytes of a short unit, from every eight of a long one.
  static size_t Hash(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15u * (n + 1);
    if (n >= 8) {
      const uint64_t last = Word(p + n - 8);
      h ^= Word(p) ^ (last << 29 | last >> 35);
      if (n > kShort_Unit)
        for (size_t i = 8; i + 8 < n; i += 8) h = (h ^ Word(p + i)) * 0x100000001B3u;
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
  const char* Bytes(const Slot& s) const {
    return s.size <= sizeof s.head ? s.head : pool_.data() + s.bytes_at;
  }
  // By words, the last one overlapping: most units are shorter than a call to compare them.
  bool Holds(const Slot& s, const char* unit, size_t n) const {
    if (s.size != n) return false;
    const char* a = Bytes(s);
    if (n < 8) {
      for (size_t i = 0; i < n; ++i)
        if (a[i] != unit[i]) return false;
      return true;
    }
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Word(a + i) != Word(unit + i)) return false;
    return Word(a + n - 8) == Word(unit + n - 8);
  }

  Replace_Plan& plan_;
  const size_t max_log_entries_;
  const size_t unit_room_;
  const size_t longest_allowed_;  // a longer unit cannot recur
  size_t unit_bytes_ = 0, longest_ = 0;
  std::vector<uint64_t> long_seen_;  // hashes of long units met once, by their low bits
  std::vector<Slot> slots_;          // open addressing, at most half full
  size_t kept_ = 0;
  uint32_t window_lookups_ = 0, window_hits_ = 0;
  bool given_up_ = false;
  std::string pool_;
  std::vector<std::pair<uint32_t, size_t>> log_, logs_;
  Result found_{};
};

// The new text, begun at the first change. A text that would pass max_bytes fails before the
// room for it is asked for: the written part is final, and what follows cannot be shorter
// than nothing.
class Text_Writer {
 public:
  Text_Writer(size_t total, size_t max_bytes) : total_(total), max_(max_bytes) {}
  // Begins the changed unit [start, end) of the old text t.
  void Unit(const char* t, size_t start, size_t, uint32_t) {
    Append(t + copied_, start - copied_, start);
  }
  bool Known(uint32_t) { return false; }  // every unit's bytes are appended
  // Makes room for the old text up to the unit that starts at start and for its n new bytes:
  // the size is projected from the growth up to the unit's end, so the first guess counts
  // the first change (a guess from the copied text alone would move the whole text later).
  void Expect(size_t start, size_t n, size_t end) {
    const size_t more = start - copied_ + n;
    if (more > max_ - std::min(max_, used_)) Throw_Page_Too_Large(max_);
    if (used_ + more > out_.capacity()) Grow(more, end);
  }
  // done: how much of the old text the written part stands for, to project the final size.
  void Append(const char* p, size_t n, size_t done) {
    if (n > max_ - std::min(max_, used_)) Throw_Page_Too_Large(max_);
    if (n > out_.size() - used_) Grow(n, done);
    std::memcpy(out_.data() + used_, p, n);
    used_ += n;
  }
  void End_Unit(size_t end) { copied_ = end; }
  void Finish(const char* t, std::string& result) {
    Append(t + copied_, total_ - copied_, total_);
    out_.resize(used_);
    result.swap(out_);
  }

 private:
  // Reserves the projected final size, seldom moving the text (while little is written, a
  // better guess moves it cheaply), and lengthens the string by at least a megabyte, its bytes
  // left as they are until written.
  void Grow(size_t n, size_t done) {
    const size_t need = used_ + n;
    const double ratio = done > 0 ? static_cast<double>(need) / static_cast<double>(done) : 1.0;
    const double rest = static_cast<double>(total_ - std::min(done, total_)) * std::max(ratio, 1.0);
    const double guess = static_cast<double>(need) + rest * 1.0625 + 4096;
    const size_t want =
        guess < static_cast<double>(max_) ? static_cast<size_t>(guess) : std::max(need, max_);
    if (need > out_.capacity() || (want > out_.capacity() && used_ < out_.capacity() / 8))
      out_.reserve(want);
    const size_t size = std::min(out_.capacity(), need + (size_t{1} << 20));
    Resize_Unwritten(out_, size);
  }
  std::string out_;  // its first used_ bytes are written
  size_t used_ = 0, copied_ = 0;
  const size_t total_, max_;
};

// The new text as edits of the old one (see Replace_Edits): the bytes between changed units are
// not copied, and a kept result is held once. Size and limit are those of the new text.
class Edit_Writer {
 public:
  Edit_Writer(size_t total, size_t max_bytes) : total_(total), max_(max_bytes) {}
  void Expect(size_t, size_t, size_t) {}  // nothing is written until the end
  void Unit(const char*, size_t start, size_t end, uint32_t entry) {
    Grow(start - copied_);
    open_ = {static_cast<uint32_t>(end - start), static_cast<uint32_t>(out_.bytes.size()), 0};
    start_ = static_cast<uint32_t>(start);
    entry_ = entry;
    known_ = false;
  }
  // True when the unit's entry has its bytes here already: its edit is then made.
  bool Known(uint32_t entry) {
    if (entry >= kind_of_entry_.size() || kind_of_entry_[entry] == kNo_Step) return false;
    Grow(out_.kinds[kind_of_entry_[entry]].bytes_size);
    out_.edits.push_back({start_, kind_of_entry_[entry]});
    return known_ = true;
  }
  void Append(const char* p, size_t n, size_t) {
    Grow(n);
    out_.bytes.append(p, n);
  }
  void End_Unit(size_t end) {
    copied_ = end;
    if (known_) return;
    open_.bytes_size = static_cast<uint32_t>(out_.bytes.size() - open_.bytes_at);
    const auto kind = static_cast<uint32_t>(out_.kinds.size());
    out_.kinds.push_back(open_);
    out_.edits.push_back({start_, kind});
    if (entry_ == kNo_Step) return;
    if (entry_ >= kind_of_entry_.size()) kind_of_entry_.resize(size_t{entry_} + 1, kNo_Step);
    kind_of_entry_[entry_] = kind;
  }
  void Finish(const char*, Replace_Edits& edits) {
    Grow(total_ - copied_);
    out_.size = size_;
    edits = std::move(out_);
  }

 private:
  void Grow(size_t n) {
    if (n > max_ - std::min(max_, size_)) Throw_Page_Too_Large(max_);
    size_ += n;
  }
  Replace_Edits out_;
  Replace_Edits::Kind open_{};
  std::vector<uint32_t> kind_of_entry_;  // per entry of Unit_Results: its kind, or kNo_Step
  size_t copied_ = 0, size_ = 0;
  uint32_t start_ = 0, entry_ = kNo_Step;
  bool known_ = false;
  const size_t total_, max_;
};

// False when no step can ever match: every search holds a byte (or, ignoring case, a byte of a
// case) that neither a short text nor any replacement holds, and the steps can bring no other
// bytes. A long text is not read for it.
bool May_Match(std::string_view text, const Replace_Step_List& steps, size_t first, size_t end) {
  bool any = false, bytes[256] = {};
  size_t search_bytes = 0;
  for (size_t k = first; k < end; ++k) {
    const Replace_Step_View s = steps[k];
    any |= !s.search.empty();
    search_bytes += s.search.size();
    for (char c : s.replacement) bytes[static_cast<uint8_t>(c)] = true;
  }
  if (!any || text.size() > search_bytes) return any;
  for (char c : text) bytes[static_cast<uint8_t>(c)] = true;
  const Charset& charset = steps.Page_Charset();
  const uint8_t* upper = charset.case_table->upper.data();
  bool folded[256] = {};
  for (int b = 0; b < 256; ++b) folded[upper[b]] |= bytes[b];
  for (size_t k = first; k < end; ++k) {
    const Replace_Step_View s = steps[k];
    if (s.search.empty()) continue;
    // A UTF-8 letter's case is told by its neighbours: such a step is taken as one that may.
    if (s.ignore_case && Needs_Letter_Fold(s.search, charset)) return true;
    bool all = true;
    for (size_t i = 0; i < s.search.size() && all; ++i) {
      const auto c = static_cast<uint8_t>(s.search[i]);
      all = s.ignore_case ? folded[upper[c]] : bytes[c];
    }
    if (all) return true;
  }
  return false;
}

// The engine over text, its result handed to a Writer; false when nothing changes.
template <typename Writer, typename Result>
bool Run_Engine(std::string_view text, const Replace_Step_List& steps, size_t first_step,
                size_t end_step, size_t max_bytes, const Replace_Tuning& tuning, Result& result) {
  end_step = std::min(end_step, steps.Size());
  if (!May_Match(text, steps, first_step, end_step)) return false;
  Replace_Plan plan(steps, first_step, end_step, max_bytes, tuning.dense_entries);
  const Aho_Corasick& ac = plan.Automaton();
  Block_Rewriter units(plan, tuning.block_bytes, tuning.label_bits);
  Unit_Results known(plan, tuning.kept_bookings, text.size());
  const size_t n = text.size();
  const char* t = text.data();
  Writer out(n, max_bytes);
  bool changed_any = false;
  size_t pos = 0;
  size_t copied = 0;  // the bytes of the units copied from kept results (see Set_Worked)
  std::string kept;   // a unit's result, to be kept
  auto is_barrier = [&](size_t i) { return ac.Is_Barrier(static_cast<uint8_t>(t[i])); };
  auto write = [&](size_t us, size_t ue, const Unit_Results::Result& r) {
    changed_any = true;
    out.Expect(us, r.size, ue);
    out.Unit(t, us, ue, r.entry);
    if (!out.Known(r.entry)) out.Append(r.text, r.size, ue);
    out.End_Unit(ue);
  };
  Pair_Filter::Cursor starts;
  while (pos < n) {
    size_t from = pos;
    if (tuning.keep_results && known.Active()) {
      // A unit met before is known by its bytes, without running the automaton through it.
      from = ac.First_Start(t, pos, n, starts);
      if (from >= n) break;
      size_t us = from;
      while (us > pos && from - us <= known.Longest() && !is_barrier(us - 1)) --us;
      const size_t ue = ac.Next_Barrier(t, from, std::min(n, us + known.Longest() + 1), n);
      if (const auto* r = known.Find(t + us, ue - us)) {
        if (r->changed) write(us, ue, *r);
        copied += ue - us;
        pos = ue;
        continue;
      }
    }
    uint32_t state = Aho_Corasick::kStart, key = kNo_Step;
    size_t match_end = 0;
    ac.Scan(t, from, n, state, [&](size_t end, uint32_t k) {
      match_end = end;
      key = k;
      return true;
    });
    if (key == kNo_Step) break;
    // The unit around the first occurrence: no key ends before it, none spans a barrier.
    size_t us = match_end - ac.Key_Length(key);
    while (us > pos && !is_barrier(us - 1)) --us;
    const size_t ue = ac.Next_Barrier(t, match_end, n, n);
    pos = ue;
    const bool keeping = tuning.keep_results && known.Keeps(t + us, ue - us);
    if (keeping) {
      if (const auto* r = known.Find(t + us, ue - us)) {
        if (r->changed) write(us, ue, *r);
        copied += ue - us;
        continue;
      }
      known.Begin();
    }
    plan.Set_Worked(ue - copied);
    const bool changed = units.Rewrite(t + us, ue - us);
    if (keeping) {
      // A result past 2 GiB (past every page limit but a test's) is not at hand: it stays in
      // the blocks.
      const bool at_hand = !changed || units.Size() <= int64_t{INT32_MAX};
      kept.clear();
      if (changed && at_hand) units.Emit([&](const char* p, size_t size) { kept.append(p, size); });
      const uint32_t entry =
          known.End(t + us, ue - us, at_hand, {kept.data(), kept.size(), changed, 0});
      if (entry != kNo_Step && changed) {
        write(us, ue, {kept.data(), kept.size(), true, entry});
        continue;
      }
    }
    if (!changed) continue;
    changed_any = true;
    out.Expect(us, static_cast<size_t>(units.Size()), ue);
    out.Unit(t, us, ue, kNo_Step);
    units.Emit([&](const char* p, size_t size) { out.Append(p, size, ue); });
    out.End_Unit(ue);
  }
  known.Book_Copies([&](const char* unit, size_t size, uint64_t copies) {
    plan.Set_Copies(copies);
    units.Rewrite(unit, size);
    plan.Set_Copies(0);
  });
  plan.Check_Sizes(n);
  if (!changed_any) return false;
  out.Finish(t, result);
  return true;
}

}  // namespace

void Apply_Replace_Steps_Engine(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                                const Replace_Tuning& tuning, size_t first_step, size_t end_step) {
  std::string result;
  if (Run_Engine<Text_Writer>(text, steps, first_step, end_step, max_bytes, tuning, result))
    text.swap(result);
}

bool Edits_By_Engine(std::string_view text, const Replace_Step_List& steps, size_t max_bytes,
                     const Replace_Tuning& tuning, Replace_Edits& edits, size_t first_step,
                     size_t end_step) {
  return Run_Engine<Edit_Writer>(text, steps, first_step, end_step, max_bytes, tuning, edits);
}

void Replace_Edits::Write(const char* old_text, size_t old_size, char* out) const {
  size_t done = 0;
  for (const Edit& e : edits) {
    const Kind& k = kinds[e.kind];
    Move_Bytes(out, old_text + done, e.start - done);
    out += e.start - done;
    Move_Bytes(out, bytes.data() + k.bytes_at, k.bytes_size);
    out += k.bytes_size;
    done = e.start + k.unit_size;
  }
  std::memcpy(out, old_text + done, old_size - done);
}

}  // namespace tq
