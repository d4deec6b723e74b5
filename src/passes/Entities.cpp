#include "passes/Entities.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "Tq_Failure.h"
#include "text/Byte_Scan.h"
#include "text/Byte_Vector.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/String_Fill.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

const TReplaceRec Entity_Table[19] = {
    {"\xE4", "&auml;"},  {"\xF6", "&ouml;"}, {"\xFC", "&uuml;"},     {"\xC4", "&Auml;"},
    {"\xD6", "&Ouml;"},  {"\xDC", "&Uuml;"}, {"\xDF", "&szlig;"},    {" < ", " &lt; "},
    {" > ", " &gt; "},   {" & ", " &amp; "}, {" <> ", " &lt;&gt; "}, {" <= ", " &lt;= "},
    {" >= ", " &gt;= "}, {"<.", "&lt;."},    {".>", ".&gt;"},        {"[<", "[&lt;"},
    {">]", "&gt;]"},     {"<<", "&lt;&lt;"}, {">>", "&gt;&gt;"},
};

std::vector<Replace_Step> Entity_Steps() {
  std::vector<Replace_Step> steps;
  for (const TReplaceRec& row : Entity_Table)
    steps.push_back(Replace_Step{std::string(row.search), std::string(row.replacement), false});
  return steps;
}

namespace {

// Every byte that some row searches for. A byte outside this set is in no occurrence of
// any row, before or after any row ran, and no row ever removes it: so the rows act on
// each run of bytes between such bytes on its own, and the page's result is the result
// of every run in its place. The runs here are made of the search bytes and every byte
// from 0xC4 on (which the vector compares find in one step); a run holding other bytes
// too is still a piece between bytes no row searches for. CR and LF border runs.
struct Entity_Bytes {
  bool in_search[256] = {};
  bool whole_row[256] = {};  // the byte alone is a row's search
  bool run_byte[256] = {};   // a search byte, or 0xC4 and above: the bytes runs are made of
};
Entity_Bytes Make_Entity_Bytes() {
  Entity_Bytes e;
  for (const TReplaceRec& row : Entity_Table) {
    for (char c : row.search) e.in_search[static_cast<uint8_t>(c)] = true;
    if (row.search.size() == 1) e.whole_row[static_cast<uint8_t>(row.search[0])] = true;
  }
  for (int b = 0; b < 256; ++b) e.run_byte[b] = e.in_search[b] || b >= 0xC4;
  return e;
}
const Entity_Bytes kEntity_Bytes = Make_Entity_Bytes();

// Bits for the 64 bytes at block: anchor ('<', '>', '&'), search (a byte of some row's
// search, or 0xC4 and above) and high (0xC4 and above, which holds the one-byte rows).
struct Block_Classes {
  uint64_t anchor, search, high;
};
// The classes of the count (at most 64) bytes at block, one by one.
Block_Classes Classify_Tail(const char* block, size_t count) {
  Block_Classes c{0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = static_cast<uint8_t>(block[i]);
    c.anchor |= static_cast<uint64_t>(b == '<' || b == '>' || b == '&') << i;
    c.search |= static_cast<uint64_t>(kEntity_Bytes.run_byte[b]) << i;
    c.high |= static_cast<uint64_t>(b >= 0xC4) << i;
  }
  return c;
}

inline Block_Classes Classify_64(const char* block) {
  using namespace bytes;
  Block_Classes c{0, 0, 0};
  const Vector lt = Splat('<'), gt = Splat('>'), amp = Splat('&');
  const Vector blank = Splat(' '), equal = Splat('='), dot = Splat('.');
  const Vector open = Splat('['), close = Splat(']');
  const Vector high_from = Splat(0xC4);
  for (int i = 0; i < 4; ++i) {
    const Vector v = Load(block + 16 * i);
    const Vector anchor = Or(Or(Equal(v, lt), Equal(v, gt)), Equal(v, amp));
    const Vector high = At_Least(v, high_from);
    Vector other = Or(Equal(v, blank), Equal(v, equal));
    other = Or(other, Or(Equal(v, dot), Equal(v, open)));
    other = Or(other, Or(Equal(v, close), high));
    const int shift = 16 * i;
    c.anchor |= static_cast<uint64_t>(Mask(anchor)) << shift;
    c.search |= static_cast<uint64_t>(Mask(Or(other, anchor))) << shift;
    c.high |= static_cast<uint64_t>(Mask(high)) << shift;
  }
  return c;
}

// The rows' result for the runs of search bytes. The short ones repeat all over a page (a
// page of German prose holds a few hundred kinds) and are worked out once each; a long
// one is worked out where it stands. Each result has a number.
class Run_Results {
 public:
  static constexpr uint32_t kNone = ~uint32_t{0};
  // The number of the result of the size bytes at p (room bytes from p are readable);
  // kNone when the page holds too many kinds of runs or too many long ones.
  uint32_t Find(const char* p, size_t size, size_t room) {
    if (size > kMax_Keyed) return Add(std::string_view(p, size));
    const Key key = Key_Of(p, size, room);
    for (size_t i = Slot_Of(key);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.size == size && slot.word == key.word &&
          (size <= 8 || entries_[slot.id].run == std::string_view(p, size)))
        return slot.id;
      if (slot.size == 0) {
        const uint32_t id = Add(std::string_view(p, size));
        if (id == kNone) return id;
        slot = Slot{key.word, static_cast<uint32_t>(size), id};
        if (2 * keyed_count_ > slots_.size()) Grow();
        return id;
      }
    }
  }
  size_t Run_Size(uint32_t id) const { return Of(id).run.size(); }
  const std::string& Result(uint32_t id) const { return Of(id).result; }
  bool Changes(uint32_t id) const { return Of(id).result.size() != Of(id).run.size(); }

 private:
  // Runs up to kMax_Keyed bytes are looked up by their bytes (a page may repeat a long run
  // on every line); the short ones are worked out pass by pass, the others by the engine.
  static constexpr size_t kMax_Entries = 2048, kMax_Short = 64, kMax_Keyed = 1024, kMax_Long = 4096;
  struct Entry {
    std::string run, result;
  };
  struct Slot {
    uint64_t word = 0;
    uint32_t size = 0;  // 0: free
    uint32_t id = 0;
  };
  // A run's first eight bytes (or fewer) in one word, and its hash; longer runs are
  // hashed whole.
  struct Key {
    uint64_t word, hash;
  };
  static Key Key_Of(const char* p, size_t size, size_t room) {
    uint64_t word = 0;
    if (room >= 8) {
      std::memcpy(&word, p, 8);
      if (size < 8) word &= (uint64_t{1} << (8 * size)) - 1;
    } else {
      std::memcpy(&word, p, std::min<size_t>(size, 8));
    }
    uint64_t h = (word ^ size) * 0x9E3779B97F4A7C15ULL;
    for (size_t k = 8; k < size; ++k) h = (h ^ static_cast<uint8_t>(p[k])) * 0x100000001b3ULL;
    return Key{word, h};
  }
  size_t Slot_Of(const Key& key) const { return static_cast<size_t>(key.hash >> shift_); }
  // Doubles the table (a piece with many kinds of runs), up to the most kinds kept.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    --shift_;
    for (const Slot& slot : old) {
      if (slot.size == 0) continue;
      const std::string& run = entries_[slot.id].run;
      size_t i = Slot_Of(Key_Of(run.data(), run.size(), run.size()));
      while (slots_[i].size != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }
  // Works out the result of a run not seen yet (or a long one); kNone past the limits.
  uint32_t Add(std::string_view run) {
    const bool keyed = run.size() <= kMax_Keyed;
    if (keyed ? keyed_count_ == kMax_Entries : long_count_ == kMax_Long) return kNone;
    ++(keyed ? keyed_count_ : long_count_);
    Entry entry{std::string(run), std::string(run)};
    if (run.size() > kMax_Short)
      Apply_Replace_Steps(entry.result, steps_);
    else
      Apply_Replace_Steps_Literal(entry.result, steps_);
    entry.result.shrink_to_fit();  // thousands of results are kept: none keeps a reserve
    entries_.push_back(std::move(entry));
    return static_cast<uint32_t>(entries_.size() - 1);
  }
  const Entry& Of(uint32_t id) const { return entries_[id]; }
  const Replace_Step_List steps_{Entity_Steps()};
  std::vector<Slot> slots_ = std::vector<Slot>(256);
  int shift_ = 64 - 8;  // the hash's top bits number the slots
  std::vector<Entry> entries_;
  size_t keyed_count_ = 0, long_count_ = 0;
};

// A run that changes: where it starts and the number of its result.
struct Changed_Run {
  uint32_t start, id;
};

[[noreturn]] void Throw_Too_Large() {
  throw Tq_Failure("page too large", "Apply_Entity_Table", "The page would grow past 1 GiB.");
}

// The runs of text that change, in order, with their results; false when the page has
// runs too long or too many kinds of them, which the replacement engine then takes.
bool Find_Changed_Runs(std::string_view text, Run_Results& runs,
                       std::vector<Changed_Run>& changed) {
  const char* t = text.data();
  const size_t n = text.size();
  if (n > UINT32_MAX) return false;
  auto run_byte = [&](size_t i) { return kEntity_Bytes.run_byte[static_cast<uint8_t>(t[i])]; };
  size_t resume = 0;           // the runs before resume are dealt with
  uint64_t search_before = 0;  // bit 0: the byte before the block is a run byte
  for (size_t block = 0; block < n; block += 64) {
    const size_t count = std::min<size_t>(64, n - block);
    const Block_Classes c = count == 64 ? Classify_64(t + block) : Classify_Tail(t + block, count);
    // Only a run holding an occurrence of some row can change. Every occurrence is a
    // one-byte row or holds an anchor with a search byte beside it.
    const uint64_t after = block + 64 < n && run_byte(block + 64);
    const uint64_t beside = (c.search << 1 | search_before) | (c.search >> 1 | after << 63);
    search_before = c.search >> 63;
    uint64_t mask = (c.anchor & beside) | c.high;
    if (resume > block) mask &= resume - block >= 64 ? 0 : ~uint64_t{0} << (resume - block);
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
      const size_t i = block + bit;
      mask &= mask - 1;
      if (!(beside >> bit & 1) && !kEntity_Bytes.whole_row[static_cast<uint8_t>(t[i])]) continue;
      // The run around i: its ends inside the block from the mask, past it byte by byte.
      const uint64_t gaps = ~c.search;
      const uint64_t below = bit == 0 ? 0 : gaps & (~uint64_t{0} >> (64 - bit));
      size_t start = below != 0 ? block + 64 - static_cast<size_t>(std::countl_zero(below)) : block;
      if (below == 0)
        while (start > resume && run_byte(start - 1)) --start;
      const uint64_t above = gaps & (~uint64_t{0} << bit);
      size_t stop = above != 0 ? block + static_cast<size_t>(std::countr_zero(above)) : block + 64;
      if (above == 0)
        while (stop < n && run_byte(stop)) ++stop;
      if (stop > n) stop = n;
      const uint32_t id = runs.Find(t + start, stop - start, n - start);
      if (id == Run_Results::kNone) return false;
      if (runs.Changes(id)) changed.push_back(Changed_Run{static_cast<uint32_t>(start), id});
      resume = stop;
      if (stop >= block + 64) break;
      mask &= ~uint64_t{0} << (stop - block);
    }
  }
  return true;
}

}  // namespace

void Apply_Entity_Table(Line_List& source, const Entity_Options& options) {
  // Every row rebuilds the list, whether it finds anything or not.
  source.Normalise_Lines();
  const std::string& joined = source.Get_Joined_Text();
  const size_t n = joined.size();
  // No run crosses a line end, so the page is looked at in pieces of whole lines, at the
  // same time where the platform can.
  struct Piece {
    size_t from = 0, to = 0;
    Run_Results runs;
    std::vector<Changed_Run> changed;
    bool found = false;
    std::exception_ptr failure;
  };
  std::vector<Piece> pieces;
  pieces.reserve(n / std::max<size_t>(options.chunk_bytes, 1) + 2);
  for (size_t from = 0; from < n || pieces.empty();) {
    size_t to = n;
    if (n - from > options.chunk_bytes) {
      const size_t lf = joined.find('\n', from + options.chunk_bytes - 1);
      to = lf == std::string::npos ? n : lf + 1;
    }
    pieces.emplace_back();
    pieces.back().from = from;
    pieces.back().to = to;
    from = to;
  }
  auto share_out = [&](const std::function<void(size_t)>& work) {
    if (options.platform != nullptr && pieces.size() > 1)
      options.platform->Run_Parallel(pieces.size(), work);
    else
      for (size_t k = 0; k < pieces.size(); ++k) work(k);
  };
  // Work shared out may not throw: a failure (out of memory) is kept and thrown here.
  share_out([&](size_t k) {
    Piece& piece = pieces[k];
    try {
      piece.found =
          Find_Changed_Runs(std::string_view(joined).substr(piece.from, piece.to - piece.from),
                            piece.runs, piece.changed);
    } catch (...) {
      piece.failure = std::current_exception();
    }
  });
  for (const Piece& piece : pieces)
    if (piece.failure) std::rethrow_exception(piece.failure);
  size_t growth = 0, changes = 0;  // every result is longer than its run
  for (const Piece& piece : pieces) {
    if (!piece.found) {
      std::vector<Piece>().swap(pieces);  // what the pieces found is not needed
      Apply_Steps(source, Entity_Steps(), options.max_bytes);
      return;
    }
    for (const Changed_Run& run : piece.changed)
      growth += piece.runs.Result(run.id).size() - piece.runs.Run_Size(run.id);
    changes += piece.changed.size();
  }
  if (changes == 0) return;
  if (growth > options.max_bytes - std::min(options.max_bytes, n)) Throw_Too_Large();
  // The new page is built piece by piece, at the same time like the looking: each piece
  // knows where its part starts from the growth of the pieces before it.
  std::vector<size_t> out_from(pieces.size());
  for (size_t k = 0, at = 0; k < pieces.size(); ++k) {
    out_from[k] = at;
    at += pieces[k].to - pieces[k].from;
    for (const Changed_Run& run : pieces[k].changed)
      at += pieces[k].runs.Result(run.id).size() - pieces[k].runs.Run_Size(run.id);
  }
  std::string text;
  Fill_String(text, n + growth, [&](char* out) {
    // Building copies bytes only: it cannot fail.
    share_out([&](size_t k) {
      const Piece& piece = pieces[k];
      char* w = out + out_from[k];
      size_t done = piece.from;
      for (const Changed_Run& run : piece.changed) {
        const size_t start = piece.from + run.start;
        const std::string& result = piece.runs.Result(run.id);
        Move_Bytes(w, joined.data() + done, start - done);
        w += start - done;
        Move_Bytes(w, result.data(), result.size());
        w += result.size();
        done = start + piece.runs.Run_Size(run.id);
      }
      std::memcpy(w, joined.data() + done, piece.to - done);
    });
  });
  source.Take_Joined_Text(std::move(text));
}

void Collapse_Blank_Lines(Line_List& source) {
  // Replacing CR LF CR LF by CR LF until none is left removes every empty line after
  // the first line; a leading run of them ends as one empty first line. The first
  // replacement splits lines holding breaks of their own; splitting them first ends
  // with the same lines.
  const std::string& joined = source.Get_Joined_Text();
  if (source.Split_Pending()) {
    if (joined.find("\r\n\r\n") == std::string::npos) return;
    source.Normalise_Lines();
  } else {
    // Where every CR comes before an LF, CR LF CR LF is an LF with a CR after it.
    Pattern_Finder lf_cr;
    lf_cr.Reset("\n\r", false);
    if (lf_cr.Find(joined.data(), joined.size(), 0) == Pattern_Finder::kNone) return;
  }
  std::string text = source.Release_Joined_Text();
  char* base = text.data();
  const size_t size = text.size();
  // The kept lines move forward in place; a leading run of empty lines keeps one.
  size_t p = 0, write = 0;
  if (text.compare(0, 2, "\r\n") == 0) {
    write = 2;
    while (text.compare(p, 2, "\r\n") == 0) p += 2;
  }
  size_t run = p;  // the kept lines from run on wait to be moved to write
  auto move_run = [&](size_t stop) {
    if (write != run) std::memmove(base + write, base + run, stop - run);
    write += stop - run;
  };
  Byte_Finder lf(base, size, '\n');
  while (p < size) {
    const size_t next = lf.Next(p) + 1;
    if (next - p == 2) {
      move_run(p);
      run = next;
    }
    p = next;
  }
  move_run(size);
  text.resize(write);
  source.Take_Joined_Text(std::move(text));
}

}  // namespace tq
