/*
 * Maps page line indexes to the file and line they came from, kept as runs sorted by first page
 * line and found by binary search. Start sets up the source's single run; a pass that drops or
 * rebuilds lines then describes the new page to a Builder in page order. The Builder reads the old
 * runs while it collects new ones, so nothing changes until Finish moves them in, and Finish has
 * to come last. The counting functions rest on a line ending in one line feed.
 */
#include "passes/Line_Origins.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/Line_Scan.h"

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
  // from may lie in the middle of an old run, so its origin is computed; the runs that start after
  // from are then copied, shifted to their new place.
  Push(next_, old_.At(from));
  auto k = std::upper_bound(
      runs.begin(), runs.end(), from,
      [](uint32_t i, const std::pair<uint32_t, Line_Origin>& run) { return i < run.first; });
  for (; k != runs.end() && k->first < to; ++k) Push(next_ + (k->first - from), k->second);
  // After an open-ended range no index is left, so nothing may be added behind it.
  next_ = to == kOpen_End ? kOpen_End : next_ + (to - from);
}

void Line_Origins::Builder::Add_Run(Line_Origin first, uint32_t count) {
  if (count == 0) return;
  Push(next_, first);
  next_ += count;
}

void Line_Origins::Builder::Finish(Line_Origins& target) {
  // Even an empty page gets one run.
  if (runs_.empty()) runs_.emplace_back(0, Line_Origin{});
  target.runs_ = std::move(runs_);
}

uint32_t Line_Origins::Add_File(std::string_view name, Line_Origin included_at) {
  // The name's offset is the buffer's size before the append below, so these two steps can't be
  // swapped.
  files_.push_back(File{names_.size(), static_cast<uint32_t>(name.size()), included_at});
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
    // Removing 2 and 3 keeps 0 to 1, then the empty range 3 to 3, which Keep ignores, then
    // everything from 4.
    builder.Keep(from, r);
    from = r + 1;
  }
  builder.Keep(from, kOpen_End);
  builder.Finish(*this);
}

std::vector<uint32_t> Kept_Line_Numbers(size_t line_count, const std::vector<uint32_t>& removed) {
  std::vector<uint32_t> kept;
  // removed may hold no index twice and none past the end, or this subtraction wraps around.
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
  // One round more than there are removed lines: the last takes line_count as its end. Five lines
  // without index 2 give (1, 2) and (4, 2).
  for (size_t r = 0; r <= removed.size(); ++r) {
    const auto to = static_cast<uint32_t>(r < removed.size() ? removed[r] : line_count);
    if (to > from) runs.emplace_back(from + 1, to - from);
    from = to + 1;
  }
  return runs;
}

void Line_Origins::Rebuilt(const std::vector<uint32_t>& old_line_of) {
  Builder builder(*this);
  for (const uint32_t line : old_line_of) builder.Add(At(line));
  builder.Finish(*this);
}

}  // namespace tq
