// An ordered list of 8-bit lines, held as its joined text: every line followed by CR LF.
//
// Holding the joined text lets the text-level passes replace over the page without
// joining it first, and lets a replacement that finds nothing leave the list alone.
// A line stored with CR or LF inside it (Put_Line, Add_Line) keeps them until the
// next rebuild of the list (Set_From_Text, Normalise_Lines, Apply_Steps) splits it there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "text/Charset.h"

namespace tq {

class Line_List {
 public:
  // Number of lines.
  size_t Line_Count() const;
  // Copy of line index (0 .. count-1).
  std::string Get_Line(size_t index) const;
  // Replaces the text of line index.
  void Put_Line(size_t index, std::string_view text);
  // Appends a line.
  void Add_Line(std::string_view text);
  // Inserts a line before index (count appends).
  void Insert_Line(size_t index, std::string_view text);
  // Removes line index.
  void Delete_Line(size_t index);
  // Removes every line.
  void Clear_Lines();
  // The lines in order, each followed by CR LF.
  const std::string& Get_Joined_Text() const { return text_; }
  // Replaces the content by the lines of text, split at CR LF, CR or LF; a NUL ends the text.
  void Set_From_Text(std::string_view text);
  // The same, reusing the text's storage when it is already a joined text.
  void Set_From_Text(std::string&& text);
  void Set_From_Text(const char* text) { Set_From_Text(std::string_view(text)); }
  // Takes a joined text whose lines hold no CR, LF or NUL, without copying.
  void Take_Joined_Text(std::string&& joined);
  // Takes a joined text whose lines may hold CR or LF, with the start of every line.
  void Take_Unsplit_Lines(std::string&& joined, std::vector<size_t>&& starts);
  // Hands the joined text over (the list is left empty); lines holding breaks of their own are
  // then found only by the starts taken before (Line_Starts).
  std::string Release_Joined_Text();
  // Where every line starts in the joined text.
  const std::vector<size_t>& Line_Starts() const {
    Build_Index();
    return starts_;
  }
  // Appends every line of other.
  void Append_Lines(const Line_List& other);
  // Sets the list from Normalise_Line_Breaks of its joined text.
  void Normalise_Lines();
  // True when some line holds CR or LF of its own (split at the next rebuild).
  bool Split_Pending() const { return split_pending_; }
  // Value of the first line whose name part equals name ignoring case by charset's rules;
  // empty when none.
  std::string Value_Of_Name(std::string_view name, const Charset& charset) const;
  // Text before the first "=" of line index; empty when it has none.
  std::string Def_Name(size_t index) const;

 private:
  void Build_Index() const;
  std::string text_;
  bool split_pending_ = false;
  // Start of every line in text_; valid when index_valid_, always valid while split_pending_.
  mutable std::vector<size_t> starts_;
  mutable bool index_valid_ = true;
};

// The joined text of the lines of text: what Set_From_Text and Get_Joined_Text give.
std::string Canonical_Joined_Text(std::string_view text);
// Where the lines of text start when Set_From_Text splits it.
std::vector<size_t> Split_Line_Starts(std::string_view text);
// A line of a joined text: where it starts and where the line after it starts.
struct Line_Span {
  size_t start, next;
  // The line's bytes, without its CR LF.
  std::string_view In(std::string_view joined) const {
    return joined.substr(start, next - start - 2);
  }
};
// The line of a joined text (lines without CR or LF of their own) that holds position pos.
Line_Span Line_Around(std::string_view joined, size_t pos);
// Calls visit(line) for every line of a joined text whose lines hold no CR or LF.
template <typename Visit>
void For_Each_Line(std::string_view joined, Visit&& visit);

}  // namespace tq

#include "text/Line_List_Inline.h"
