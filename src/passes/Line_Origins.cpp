#include "passes/Line_Origins.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"

namespace tq {

void Line_Origins::Start(std::string_view name) {
  names_.clear();
  files_.clear();
  Add_File(name, Line_Origin{kNo_File, 0});
  runs_.assign(1, {0, Line_Origin{0, 1}});
}

size_t Count_Line_Feeds(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size(), count = 0;
  for (; left >= 64; p += 64, left -= 64) count += std::popcount(Byte_Mask_64(p, '\n'));
  return count + std::popcount(Byte_Mask_Tail(p, left, '\n'));
}

size_t Count_Lines(const Line_List& list) {
  return list.Split_Pending() ? list.Line_Count() : Count_Line_Feeds(list.Get_Joined_Text());
}

Line_Origin Line_Origins::At(size_t index) const {
  const auto after = std::upper_bound(
      runs_.begin(), runs_.end(), index,
      [](size_t i, const std::pair<uint32_t, Line_Origin>& run) { return i < run.first; });
  if (after == runs_.begin()) return Line_Origin{};
  const auto& [start, origin] = *(after - 1);
  return Line_Origin{origin.file, origin.line + static_cast<uint32_t>(index - start)};
}

void Line_Origins::Builder::Push(uint32_t start, Line_Origin origin) {
  // A run that goes on where the last one would have gone on adds nothing; a run in the place
  // of an empty one takes it over.
  while (!runs_.empty()) {
    const auto& [last_start, last] = runs_.back();
    if (last.file == origin.file && last.line + (start - last_start) == origin.line) return;
    if (last_start != start) break;
    runs_.pop_back();
  }
  runs_.emplace_back(start, origin);
}

void Line_Origins::Builder::Keep(uint32_t from, uint32_t to) {
  if (from >= to) return;
  const auto& runs = old_.runs_;
  Push(next_, old_.At(from));
  auto k = std::upper_bound(
      runs.begin(), runs.end(), from,
      [](uint32_t i, const std::pair<uint32_t, Line_Origin>& run) { return i < run.first; });
  for (; k != runs.end() && k->first < to; ++k) Push(next_ + (k->first - from), k->second);
  next_ = to == kOpen_End ? kOpen_End : next_ + (to - from);
}

void Line_Origins::Builder::Add_Run(Line_Origin first, uint32_t count) {
  if (count == 0) return;
  Push(next_, first);
  next_ += count;
}

void Line_Origins::Builder::Finish(Line_Origins& target) {
  if (runs_.empty()) runs_.emplace_back(0, Line_Origin{});
  target.runs_ = std::move(runs_);
}

uint32_t Line_Origins::Add_File(std::string_view name, Line_Origin included_at) {
  files_.push_back(File{names_.size(), static_cast<uint32_t>(name.size()), included_at, false});
  names_.append(name);
  return static_cast<uint32_t>(files_.size() - 1);
}

std::vector<Line_Origin> Line_Origins::Chain(uint32_t file) const {
  std::vector<Line_Origin> chain;
  for (Line_Origin at = files_[file].included_at; at.file != kNo_File;
       at = files_[at.file].included_at)
    chain.push_back(at);
  return chain;
}

void Line_Origins::Remove_Lines(const std::vector<uint32_t>& removed) {
  if (removed.empty()) return;
  Builder builder(*this);
  uint32_t from = 0;
  for (uint32_t r : removed) {
    builder.Keep(from, r);
    from = r + 1;
  }
  builder.Keep(from, kOpen_End);
  builder.Finish(*this);
}

std::vector<size_t> Split_Line_Starts(std::string_view text) {
  // The steps of Canonical_Joined_Text, noting where each line starts instead of copying it.
  std::vector<size_t> starts;
  const char* begin = text.data();
  const char* p = begin;
  const char* end = p + text.size();
  while (p < end) {
    starts.push_back(static_cast<size_t>(p - begin));
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    if (p < end && *p == '\0') break;
  }
  return starts;
}

std::vector<uint32_t> Kept_Line_Numbers(size_t line_count, const std::vector<uint32_t>& removed) {
  std::vector<uint32_t> kept;
  kept.reserve(line_count - removed.size());
  size_t r = 0;
  for (uint32_t i = 0; i < line_count; ++i) {
    if (r < removed.size() && removed[r] == i)
      ++r;
    else
      kept.push_back(i + 1);
  }
  return kept;
}

std::vector<std::pair<uint32_t, uint32_t>> Kept_Line_Runs(size_t line_count,
                                                          const std::vector<uint32_t>& removed) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  uint32_t from = 0;
  for (size_t r = 0; r <= removed.size(); ++r) {
    const auto to = static_cast<uint32_t>(r < removed.size() ? removed[r] : line_count);
    if (to > from) runs.emplace_back(from + 1, to - from);
    from = to + 1;
  }
  return runs;
}

void Line_Origins::Follow_Rebuild(const Line_List& list, const Pattern_Finder* finder, size_t first,
                                  std::string_view replacement) {
  const std::string& old = list.Get_Joined_Text();
  // Where the list's lines start in its joined text: at every LF, unless lines hold breaks.
  std::vector<size_t> old_starts;
  if (list.Split_Pending()) {
    size_t at = 0;
    for (size_t i = 0; i < list.Line_Count(); ++i) {
      old_starts.push_back(at);
      at += list.Get_Line(i).size() + 2;
    }
  } else {
    for (size_t p = 0; p < old.size(); p = old.find('\n', p) + 1) old_starts.push_back(p);
  }
  // The new text and, for every match, where it stood and where its replacement stands.
  struct Match {
    size_t old_at, new_at;
  };
  std::vector<Match> matches;
  std::string rebuilt;
  const std::string* text = &old;
  if (finder != nullptr && first != kNo_Match) {
    size_t done = 0;
    for (size_t p = first; p != Pattern_Finder::kNone;
         p = finder->Find(old.data(), old.size(), done)) {
      rebuilt.append(old, done, p - done);
      matches.push_back(Match{p, rebuilt.size()});
      rebuilt.append(replacement);
      done = p + finder->Size();
    }
    rebuilt.append(old, done, std::string::npos);
    text = &rebuilt;
  }
  const size_t search_size = finder != nullptr ? finder->Size() : 0;
  Builder builder(*this);
  size_t m = 0, line = 0;
  for (size_t start : Split_Line_Starts(*text)) {
    // The old byte this line starts at: a replacement's bytes stand where their match stood.
    while (m < matches.size() && matches[m].new_at + replacement.size() <= start) ++m;
    size_t old_at;
    if (m < matches.size() && matches[m].new_at <= start)
      old_at = matches[m].old_at;
    else if (m > 0)
      old_at = start - (matches[m - 1].new_at + replacement.size()) +
               (matches[m - 1].old_at + search_size);
    else
      old_at = start;
    while (line + 1 < old_starts.size() && old_starts[line + 1] <= old_at) ++line;
    builder.Add(At(line));
  }
  builder.Finish(*this);
}

}  // namespace tq
