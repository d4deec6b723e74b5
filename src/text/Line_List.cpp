#include "text/Line_List.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "text/Byte_Vector.h"
#include "text/Case_Fold.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// First byte at or after p that is CR, LF or NUL; end when none.
const char* Find_Break(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  auto has_zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  while (end - p >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if (has_zero(v) | has_zero(v ^ (kOnes * '\n')) | has_zero(v ^ (kOnes * '\r'))) break;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
  return p;
}

// True when text is already what splitting and joining it gives: it ends in LF, holds no
// NUL, and every LF follows a CR and every CR comes before an LF.
bool Is_Canonical(std::string_view text) {
  if (text.empty()) return true;
  const char* t = text.data();
  const size_t n = text.size();
  if (t[n - 1] != '\n' || t[0] == '\n' || t[0] == '\0') return false;
  // From byte 1 on: each byte is LF exactly when the byte before it is CR, and not NUL.
  size_t i = 1;
  {
    using namespace bytes;
    const Vector cr = Splat('\r'), lf = Splat('\n'), nul = Splat(0);
    for (; i + 16 <= n; i += 16) {
      const Vector v = Load(t + i), before = Load(t + i - 1);
      if (Mask(Or(Xor(Equal(v, lf), Equal(before, cr)), Equal(v, nul))) != 0) return false;
    }
  }
  for (; i < n; ++i)
    if ((t[i] == '\n') != (t[i - 1] == '\r') || t[i] == '\0') return false;
  return true;
}

}  // namespace

std::string Canonical_Joined_Text(std::string_view text) {
  if (Is_Canonical(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  const char* p = text.data();
  const char* end = p + text.size();
  // A text that starts with NUL still has one (empty) line: the NUL test comes after a line.
  while (p < end) {
    const char* stop = Find_Break(p, end);
    out.append(p, static_cast<size_t>(stop - p));
    out += "\r\n";
    p = stop;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    if (p < end && *p == '\0') break;
  }
  return out;
}

std::vector<size_t> Split_Line_Starts(std::string_view text) {
  // The steps of Canonical_Joined_Text, noting where each line starts instead of copying it.
  std::vector<size_t> starts;
  const char* begin = text.data();
  const char* p = begin;
  const char* end = p + text.size();
  while (p < end) {
    starts.push_back(static_cast<size_t>(p - begin));
    p = Find_Break(p, end);
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    if (p < end && *p == '\0') break;
  }
  return starts;
}

void Line_List::Build_Index() const {
  if (index_valid_) return;
  starts_.clear();
  Byte_Finder lf(text_.data(), text_.size(), '\n');
  for (size_t p = 0; p < text_.size(); p = lf.Next(p) + 1) starts_.push_back(p);
  index_valid_ = true;
}

size_t Line_List::Line_Count() const {
  Build_Index();
  return starts_.size();
}

std::string Line_List::Get_Line(size_t index) const {
  Build_Index();
  size_t start = starts_[index];
  size_t stop = (index + 1 < starts_.size() ? starts_[index + 1] : text_.size()) - 2;
  return text_.substr(start, stop - start);
}

void Line_List::Put_Line(size_t index, std::string_view text) {
  Build_Index();
  size_t start = starts_[index];
  size_t stop = (index + 1 < starts_.size() ? starts_[index + 1] : text_.size()) - 2;
  text_.replace(start, stop - start, text);
  const size_t old_length = stop - start;
  for (size_t i = index + 1; i < starts_.size(); ++i)
    starts_[i] = starts_[i] - old_length + text.size();
  split_pending_ = split_pending_ || Holds_Break(text);
}

void Line_List::Add_Line(std::string_view text) { Insert_Line(Line_Count(), text); }

void Line_List::Insert_Line(size_t index, std::string_view text) {
  Build_Index();
  size_t at = index < starts_.size() ? starts_[index] : text_.size();
  text_.insert(at, std::string(text) + "\r\n");
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(index), at);
  for (size_t i = index + 1; i < starts_.size(); ++i) starts_[i] += text.size() + 2;
  split_pending_ = split_pending_ || Holds_Break(text);
}

void Line_List::Delete_Line(size_t index) {
  Build_Index();
  size_t start = starts_[index];
  size_t stop = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
  text_.erase(start, stop - start);
  starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(index));
  for (size_t i = index; i < starts_.size(); ++i) starts_[i] -= stop - start;
}

void Line_List::Clear_Lines() {
  std::string().swap(text_);  // the memory goes too: a cleared list may have held a large file
  std::vector<size_t>().swap(starts_);
  index_valid_ = true;
  split_pending_ = false;
}

void Line_List::Set_From_Text(std::string_view text) {
  text_ = Canonical_Joined_Text(text);
  split_pending_ = false;
  index_valid_ = false;
}

void Line_List::Set_From_Text(std::string&& text) {
  if (Is_Canonical(text))
    text_ = std::move(text);
  else
    text_ = Canonical_Joined_Text(text);
  split_pending_ = false;
  index_valid_ = false;
}

void Line_List::Take_Joined_Text(std::string&& joined) {
  text_ = std::move(joined);
  split_pending_ = false;
  index_valid_ = false;
}

void Line_List::Take_Unsplit_Lines(std::string&& joined, std::vector<size_t>&& starts) {
  text_ = std::move(joined);
  starts_ = std::move(starts);
  index_valid_ = true;
  split_pending_ = true;
}

std::string Line_List::Release_Joined_Text() {
  std::string text = std::move(text_);
  Clear_Lines();
  return text;
}

void Line_List::Append_Lines(const Line_List& other) {
  if (other.text_.empty()) return;
  // Lines with breaks of their own can only be found again through a valid index; plain
  // lines need none (a million definitions would keep one for nothing).
  if (!split_pending_ && !other.split_pending_) {
    text_ += other.text_;
    std::vector<size_t>().swap(starts_);
    index_valid_ = false;
    return;
  }
  if (other.split_pending_) Build_Index();
  if (index_valid_) {
    other.Build_Index();
    for (size_t start : other.starts_) starts_.push_back(text_.size() + start);
  }
  text_ += other.text_;
  split_pending_ = split_pending_ || other.split_pending_;
}

void Line_List::Normalise_Lines() {
  // The joined text of a split list holds only CR LF pairs, which normalising keeps.
  if (split_pending_) Set_From_Text(std::string(text_));
}

std::string Line_List::Def_Name(size_t index) const {
  std::string line = Get_Line(index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string Line_List::Value_Of_Name(std::string_view name, const Charset& charset) const {
  std::string result;
  bool found = false;
  auto visit = [&](std::string_view line) {
    if (found) return;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq != name.size()) return;
    if (!Equal_Ignoring_Case(line.substr(0, eq), name, charset)) return;
    result = std::string(line.substr(eq + 1));
    found = true;
  };
  if (!split_pending_) {
    For_Each_Line(text_, visit);
    return result;
  }
  // A line may hold an LF of its own, so the lines are found through the index.
  for (size_t i = 0; i < starts_.size() && !found; ++i) {
    size_t stop = (i + 1 < starts_.size() ? starts_[i + 1] : text_.size()) - 2;
    visit(std::string_view(text_).substr(starts_[i], stop - starts_[i]));
  }
  return result;
}

}  // namespace tq
