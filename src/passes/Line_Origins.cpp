#include "passes/Line_Origins.h"

#include <cstring>

#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"

namespace tq {

void Line_Origins::Start(std::string_view name, size_t line_count) {
  names_.clear();
  name_index_.clear();
  files_.clear();
  lines_.clear();
  Add_File(name, Line_Origin{kNo_File, 0});
  lines_.reserve(line_count);
  for (size_t i = 0; i < line_count; ++i)
    lines_.push_back(Line_Origin{0, static_cast<uint32_t>(i + 1)});
}

uint32_t Line_Origins::Add_File(std::string_view name, Line_Origin included_at) {
  const auto [it, fresh] =
      name_index_.try_emplace(std::string(name), static_cast<uint32_t>(names_.size()));
  if (fresh) names_.emplace_back(name);
  files_.push_back(File{it->second, included_at});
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
  size_t write = 0, r = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (r < removed.size() && removed[r] == i) {
      ++r;
      continue;
    }
    lines_[write++] = lines_[i];
  }
  lines_.resize(write);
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
  std::vector<Line_Origin> lines;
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
    lines.push_back(line < lines_.size() ? lines_[line] : Line_Origin{});
  }
  lines_ = std::move(lines);
}

}  // namespace tq
