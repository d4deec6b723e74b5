// How Apply_Replace_Steps gets the literal result from one scan of the text.
//
// Units. A byte that no search holds (after folding, when a step ignores case) is never part of a
// match: it is never replaced and no match spans it. So the text between two such bytes, a unit,
// evolves on its own, and each step's Replace_All over the text equals Replace_All over each unit
// in turn. One scan with an Aho-Corasick automaton of all searches finds the units that hold an
// occurrence; every other byte is copied once, and not at all when nothing changes. (Searches
// hold no CR or LF, so a unit lies within a line; mostly it is a word or a bit of markup.)
//
// Short units (Replace_Short_Unit.cpp) keep every occurrence of every key (distinct folded
// search) as a candidate, with the next step of its key. The least such step is taken next; its
// Replace_All is the greedy walk over the candidates of its key in order of start (exact steps
// compare the bytes; see UTF-8 pages below), which is leftmost-first without overlaps because the
// list holds every occurrence in the unit as it stands. Afterwards a candidate stays if no replaced
// byte was in it; new occurrences hold an inserted byte or a join a deletion made, so they lie
// inside an inserted value (found once per step by scanning its replacement) or within (longest
// search - 1) bytes across an edge of one (found by scanning that window). Together that is again
// every occurrence.
//
// Known units (Replace_Unit_Cache.cpp). A unit's result, and the replacements booked on the
// way, depend only on its bytes, so a short unit met again is replayed, and what it books is
// booked once per kind of unit at the end (it stayed within bounds the first time); one that
// grew long on the way too. A unit that is exactly one occurrence of a key and holds no other
// has one candidate; the first step of the key that takes it (one that ignores case, or an
// exact one spelled as the unit) replaces it whole, and from then on it is that step's value:
// such units are known by that step alone, and a result of theirs too long to keep is copied
// from where it was written in the new text.
// Units are bounded by barriers, so once units are kept, the unit around the next position where
// a key may start is looked up by its bytes before the automaton runs through it; a unit not
// found there is scanned as ever (it may even hold no occurrence, and then the scan goes on).
//
// Long units, and short ones that grew long, are worked on as blocks (Replace_Blocks.cpp) with a
// queue of events (step, block) in step order and, within a step, in text order; an event means
// an occurrence of the step's key may start in the block. Taking one runs the step's literal
// Replace_All on the block; a match starting in it may run on into the next blocks and takes
// their leading bytes. Blocks before it are done for the step, blocks after it are as the step
// found them - what the one-pass scan sees. Every block is scanned at the start; after a change,
// the changed bytes and (longest search - 1) bytes around them are rescanned and each occurrence
// overlapping them or spanning the join is queued under the next later step of its key. An
// occurrence nothing touched keeps its event. A step that ignores case consumes every occurrence
// of its key that it meets; an exact step (or one that checks, in a UTF-8 page) that replaces
// nothing in a block re-queues its key, as case variants may remain. A block search costs O(block),
// so no step costs more than its blocks with occurrences; blocks split when they grow past twice
// their size.
//
// Sizes. Every step's count * (|replacement| - |search|) is summed per step, so the size after
// each step is known without building that text. Units are worked out left to right, and the
// page after step k is at least as long as the units worked out so far after step k: the others
// can only shrink to nothing, bytes outside units never change. A growing step that takes them
// past the limit fails the page (the step-by-step form fails at that step or before), so what
// is done before "page too large" is bounded by the bytes read and the limit, not by what the
// text would become. (Replayed units are booked at the end, and left out until then.)
//
// UTF-8 pages. There a letter's fold depends on the byte before or after it, which no byte table
// can say. When a step that ignores case holds a letter, the keys fold by a table that folds
// every byte with each byte it may fold to in some neighbours (kUtf8_Fold_Cover: more
// occurrences than there are), and every step checks an occurrence as an exact step does, by
// comparing it with its search ignoring case (Replace_Plan::Takes); an occurrence a step does not
// take goes on to the key's next step, as case variants do for exact steps. A window and a
// search are upper-cased each on its own, so an occurrence depends on its bytes alone here too.
//
// Edits. The same scan can hand its result over as edits of the text instead of a new text: the
// place of each changed unit and its new bytes, held once for the results the cache numbers and
// for short ones that repeat. A text shared out in pieces (each ending after a byte no search
// holds, so that each evolves on its own) is worked out that way, piece by piece, and the new
// text is then written once, from the old text and the edits.
#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/Byte_Scan.h"
#include "text/replace/Aho_Corasick.h"
#include "text/replace/Replace_Blocks.h"
#include "text/replace/Replace_Engine_Internal.h"
#include "text/replace/Replace_Plan.h"
#include "text/replace/Replace_Short_Unit.h"
#include "text/replace/Replace_Unit_Cache.h"

namespace tq {

namespace {

// The new text, copied into a string kept longer than what is written; cut to size at the end.
// A text that would pass max_bytes fails before the room for it is asked for: the result is
// then too large whatever the rest of the page does, since every step only grows the units
// it works on and the written part is final.
class Text_Writer {
 public:
  Text_Writer(size_t total, size_t max_bytes) : total_(total), max_(max_bytes) {}
  size_t Size() const { return used_; }
  // Copies the old text's bytes [from, to), then a unit's new text [to, unit_end) follows.
  void Copy_Text(const char* t, size_t from, size_t to) { Append(t + from, to - from, to); }
  void Begin_Unit(size_t, size_t, uint32_t) {}
  // done: how much of the old text the written part stands for, to project the final size.
  void Append(const char* p, size_t n, size_t done) {
    if (n > max_ - std::min(max_, used_)) Throw_Page_Too_Large(max_);
    if (n > buf_.size() - used_) Grow(n, done, n);
    std::memcpy(&buf_[used_], p, n);
    used_ += n;
  }
  // Appends again the n bytes written at offset at.
  void Append_Written(size_t at, size_t n, size_t done) {
    if (n > max_ - std::min(max_, used_)) Throw_Page_Too_Large(max_);
    if (n > buf_.size() - used_) Grow(n, done, n);
    std::memcpy(&buf_[used_], &buf_[at], n);
    used_ += n;
  }
  // Makes room for n more bytes, written before done bytes of the old text are.
  void Expect(size_t n, size_t done) {
    if (n > max_ - std::min(max_, used_)) Throw_Page_Too_Large(max_);
    if (used_ + n > buf_.capacity()) Grow(n, done, 0);
  }
  void Finish(std::string& text) {
    buf_.resize(used_);
    text.swap(buf_);
  }

 private:
  // Reserves the projected final size, seldom moving the buffer, but lengthens the string (and
  // so touches memory) by touch bytes, at least a megabyte.
  void Grow(size_t n, size_t done, size_t touch) {
    const size_t need = used_ + n;
    const double ratio = done > 0 ? static_cast<double>(need) / static_cast<double>(done) : 1.0;
    const double rest = static_cast<double>(total_ - std::min(done, total_)) * std::max(ratio, 1.0);
    const double guess = static_cast<double>(need) + rest * 1.0625 + 4096;
    const size_t want =
        guess < static_cast<double>(max_) ? static_cast<size_t>(guess) : std::max(need, max_);
    // The first guess rests on the first change alone: while little is written, a better one
    // moves the buffer cheaply, instead of all of it near the end.
    if (need > buf_.capacity() || (want > buf_.capacity() && used_ < buf_.capacity() / 8))
      buf_.reserve(want);
    buf_.resize(std::min(buf_.capacity(), used_ + std::max(touch, size_t{1} << 20)));
  }

  std::string buf_;
  size_t used_ = 0;
  const size_t total_, max_;
};

// The new text as edits of the old one (see Replace_Edits): the old text's bytes between the
// changed units are not copied, and the short new texts that repeat are held once. The size
// and the page limit are those of the text it stands for.
class Edit_Writer {
 public:
  Edit_Writer(size_t, size_t max_bytes) : max_(max_bytes) {}
  size_t Size() const { return size_; }
  void Copy_Text(const char*, size_t from, size_t to) { Grow(to - from); }
  void Begin_Unit(size_t start, size_t end, uint32_t entry) {
    Close_Unit();
    open_ = true;
    open_entry_ = entry;
    open_start_ = start;
    open_size_ = end - start;
    open_new_at_ = size_;
    open_bytes_at_ = out_.bytes.size();
  }
  void Append(const char* p, size_t n, size_t) {
    Grow(n);
    out_.bytes.append(p, n);
  }
  // Appends again the n bytes that stand at offset at of the new text: the start of an
  // earlier unit's new bytes, one too long to be held once per kind.
  void Append_Written(size_t at, size_t n, size_t) {
    const auto w = std::lower_bound(written_.begin(), written_.end(), at,
                                    [](const Written& x, size_t v) { return x.new_at < v; });
    if (w == written_.end() || w->new_at != at)
      throw std::logic_error("a unit's new bytes were not kept");
    Grow(n);
    out_.bytes.append(out_.bytes.data() + out_.kinds[w->kind].bytes_at, n);
  }
  void Expect(size_t n, size_t) {
    if (n > max_ - std::min(max_, size_)) Throw_Page_Too_Large(max_);
  }
  void Finish(Replace_Edits& edits) {
    Close_Unit();
    out_.size = size_;
    edits = std::move(out_);
  }

 private:
  static constexpr size_t kShort = 16;  // new texts up to this long are held once per kind
  struct Written {
    size_t new_at;
    uint32_t kind;
  };
  void Grow(size_t n) {
    if (n > max_ - std::min(max_, size_)) Throw_Page_Too_Large(max_);
    size_ += n;
  }
  // Ends the unit begun last: its new bytes become a kind, or are found to be one already.
  void Close_Unit() {
    if (!open_) return;
    open_ = false;
    const auto bytes_size = static_cast<uint32_t>(out_.bytes.size() - open_bytes_at_);
    const std::string_view bytes(out_.bytes.data() + open_bytes_at_, bytes_size);
    const auto unit_size = static_cast<uint32_t>(open_size_);
    uint32_t kind;
    if (open_entry_ != kNo_Step) {
      // A result the cache numbered: one kind per number.
      if (open_entry_ >= kind_of_entry_.size()) kind_of_entry_.resize(open_entry_ + 1, kFree);
      kind = kind_of_entry_[open_entry_];
      if (kind != kFree && out_.kinds[kind].unit_size == unit_size &&
          out_.kinds[kind].bytes_size == bytes_size) {
        out_.bytes.resize(open_bytes_at_);  // held already
      } else {
        kind = kind_of_entry_[open_entry_] = New_Kind(unit_size, bytes_size);
        if (bytes_size > kShort) written_.push_back({open_new_at_, kind});
      }
    } else if (bytes_size <= kShort) {
      if (slots_.empty()) slots_.assign(256, kFree);
      uint64_t h = 0xcbf29ce484222325ULL ^ unit_size;
      for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
      size_t i = static_cast<size_t>(h ^ (h >> 29)) & (slots_.size() - 1);
      for (;; i = (i + 1) & (slots_.size() - 1)) {
        const uint32_t k = slots_[i];
        if (k == kFree) break;
        const Replace_Edits::Kind& o = out_.kinds[k];
        if (o.unit_size == unit_size && o.bytes_size == bytes_size &&
            std::string_view(out_.bytes).substr(o.bytes_at, o.bytes_size) == bytes)
          break;
      }
      if (slots_[i] != kFree) {
        kind = slots_[i];
        out_.bytes.resize(open_bytes_at_);  // held already
      } else {
        kind = New_Kind(unit_size, bytes_size);
        slots_[i] = kind;
        if (2 * ++short_kinds_ > slots_.size()) Grow_Slots();
      }
    } else {
      kind = New_Kind(unit_size, bytes_size);
      written_.push_back({open_new_at_, kind});
    }
    out_.edits.push_back({static_cast<uint32_t>(open_start_), kind});
  }
  uint32_t New_Kind(uint32_t unit_size, uint32_t bytes_size) {
    out_.kinds.push_back({unit_size, static_cast<uint32_t>(open_bytes_at_), bytes_size});
    return static_cast<uint32_t>(out_.kinds.size() - 1);
  }
  void Grow_Slots() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, kFree);
    for (uint32_t k : old) {
      if (k == kFree) continue;
      const Replace_Edits::Kind& o = out_.kinds[k];
      uint64_t h = 0xcbf29ce484222325ULL ^ o.unit_size;
      for (uint32_t j = 0; j < o.bytes_size; ++j)
        h = (h ^ static_cast<uint8_t>(out_.bytes[o.bytes_at + j])) * 0x100000001b3ULL;
      size_t i = static_cast<size_t>(h ^ (h >> 29)) & (slots_.size() - 1);
      while (slots_[i] != kFree) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = k;
    }
  }
  static constexpr uint32_t kFree = ~uint32_t{0};
  Replace_Edits out_;
  std::vector<uint32_t> kind_of_entry_;  // per result the cache numbered: its kind, or kFree
  std::vector<uint32_t> slots_;          // kinds of short new texts, by their bytes and unit size
  size_t short_kinds_ = 0;
  std::vector<Written> written_;  // where the long new texts start in the new text
  bool open_ = false;
  uint32_t open_entry_ = kNo_Step;
  size_t open_start_ = 0, open_size_ = 0, open_new_at_ = 0, open_bytes_at_ = 0;
  size_t size_ = 0;
  const size_t max_;
};

// The engine's scan of text, its result handed to a Writer; false when nothing changes.
template <typename Writer, typename Result>
bool Run_Engine(std::string_view text, const Replace_Step_List& steps, size_t first_step,
                size_t max_bytes, const Replace_Tuning& tuning, Result& result) {
  bool any = false;
  for (size_t k = first_step; k < steps.Size(); ++k) any |= !steps[k].search.empty();
  if (!any) return false;
  Replace_Plan plan(steps, first_step, max_bytes, tuning.dense_entries);
  const Aho_Corasick& ac = plan.Automaton();
  Short_Unit_Rewriter short_units(plan, 8 * std::max<size_t>(tuning.block_bytes, 1));
  Block_Rewriter long_units(plan, tuning.block_bytes, tuning.label_bits);
  Unit_Cache cache(plan);
  const size_t short_bytes = 2 * std::max<size_t>(tuning.block_bytes, 1);

  const size_t n = text.size();
  const char* t = text.data();
  std::optional<Writer> out;  // made at the first change
  size_t copied = 0, pos = 0;
  size_t worked = 0;  // the bytes of the units worked out so far (see Replace_Plan::Set_Worked)
  std::string grown;  // the text of a unit that grew long and ended short
  // entry: the cache's number of the unit's result, or kNo_Step.
  auto write = [&](size_t us, size_t ue, size_t unit_bytes, uint32_t entry) {
    if (!out) out.emplace(n, max_bytes);
    out->Expect(us - copied + unit_bytes, ue);
    out->Copy_Text(t, copied, us);
    out->Begin_Unit(us, ue, entry);
  };
  auto is_barrier = [&](size_t i) { return ac.Is_Barrier(static_cast<uint8_t>(t[i])); };
  Pair_Filter::Cursor starts;
  while (pos < n) {
    size_t from = pos;
    if (cache.Keeps_Bytes()) {
      // A unit met before is known by its bytes, without running the automaton through it.
      from = ac.First_Start(t, pos, n, starts);
      if (from >= n) break;
      constexpr size_t kMax = Unit_Cache::kMax_Keyed_Bytes;
      size_t us = from, ue = from;
      while (us > pos && from - us <= kMax && !is_barrier(us - 1)) --us;
      ue = ac.Next_Barrier(t, from, std::min(n, us + kMax + 1), n);
      bool changed = false;
      const char* unit_text = nullptr;
      size_t unit_bytes = 0;
      if (ue - us <= kMax && cache.Lookup_Bytes(t + us, ue - us, changed, unit_text, unit_bytes)) {
        if (changed) {
          write(us, ue, unit_bytes, cache.Last_Entry());
          out->Append(unit_text, unit_bytes, ue);
          copied = ue;
          if (out->Size() > max_bytes) Throw_Page_Too_Large(max_bytes);
        }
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
    size_t us = match_end - ac.Key_Length(key), ue = match_end;
    while (us > pos && !is_barrier(us - 1)) --us;
    while (ue < n && !is_barrier(ue)) ++ue;
    const bool is_short = ue - us <= short_bytes;
    bool changed;
    const char* unit_text = nullptr;  // a short unit's new text
    size_t unit_bytes = 0;
    bool in_blocks = false;     // the new text is in long_units
    uint32_t entry = kNo_Step;  // the cache's number of the result
    const bool one_key = ue - us == ac.Key_Length(key);
    if (one_key && cache.Lookup_Lone(t + us, ue - us, key, changed, unit_text, unit_bytes)) {
      // Known: the result of the step that takes it.
      entry = cache.Last_Entry();
    } else if (is_short && ue - us <= Unit_Cache::kMax_Keyed_Bytes && cache.Keeps_Bytes() &&
               cache.Lookup_Bytes(t + us, ue - us, changed, unit_text, unit_bytes)) {
      // Known: a unit of the same bytes came before.
      entry = cache.Last_Entry();
    } else if (is_short) {
      plan.Set_Worked(worked += ue - us);
      // The scan goes on through the unit: its occurrences are the short unit's candidates.
      std::vector<Replace_Candidate>& found = short_units.Candidates();
      found.clear();
      auto add = [&](size_t end, uint32_t k) {
        const uint32_t next = plan.Next_Step(k, 0);
        if (next != kNo_Step)
          found.push_back({static_cast<uint32_t>(end - us - ac.Key_Length(k)), k, next});
        return false;
      };
      ac.For_Each_Output(state, [&](uint32_t k) { add(match_end, k); });
      ac.Scan(t, match_end, ue, state, add);
      const uint32_t lone_key = one_key && found.size() == 1 ? key : kNo_Step;
      cache.Begin();
      changed = short_units.Rewrite(t + us, ue - us);
      if (short_units.Resume_From() != kNo_Step) {
        // Grown long, it goes on in blocks, and is kept all the same: copies of a unit that grows
        // and shrinks again are replayed (and a lone unit's long result copied, see below).
        cache.Going_On_In_Blocks();
        long_units.Rewrite(short_units.Text(), short_units.Size(), short_units.Resume_From());
        unit_bytes = static_cast<size_t>(long_units.Size());
        if (unit_bytes <= Unit_Cache::kMax_Unit_Bytes) {
          grown.clear();
          long_units.Emit([&](const char* p, size_t size) { grown.append(p, size); });
          unit_text = grown.data();
        }
      } else {
        unit_text = short_units.Text();
        unit_bytes = short_units.Size();
      }
      const size_t written_at = (out ? out->Size() : 0) + (us - copied);
      cache.End(t + us, ue - us, lone_key, changed, unit_text, unit_bytes, written_at);
      entry = cache.Last_Entry();
      in_blocks = unit_text == nullptr;
    } else {
      plan.Set_Worked(worked += ue - us);
      changed = long_units.Rewrite(t + us, ue - us);
      unit_bytes = static_cast<size_t>(long_units.Size());
      in_blocks = true;
    }
    if (changed) {
      write(us, ue, unit_bytes, entry);
      if (in_blocks)
        long_units.Emit([&](const char* p, size_t size) { out->Append(p, size, ue); });
      else if (unit_text != nullptr)
        out->Append(unit_text, unit_bytes, ue);
      else
        out->Append_Written(cache.Written_At(), unit_bytes, ue);  // known, long: written before
      copied = ue;
      if (out->Size() > max_bytes) Throw_Page_Too_Large(max_bytes);
    }
    pos = ue;
  }
  cache.Book_Replays();
  plan.Check_Sizes(n);
  if (!out) return false;
  out->Copy_Text(t, copied, n);
  out->Finish(result);
  return true;
}

}  // namespace

void Apply_Replace_Steps_Engine(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                                const Replace_Tuning& tuning, size_t first_step) {
  std::string result;
  if (Run_Engine<Text_Writer>(text, steps, first_step, max_bytes, tuning, result))
    text.swap(result);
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

bool Edits_By_Engine(std::string_view text, const Replace_Step_List& steps, size_t max_bytes,
                     const Replace_Tuning& tuning, Replace_Edits& edits) {
  return Run_Engine<Edit_Writer>(text, steps, 0, max_bytes, tuning, edits);
}

}  // namespace tq
