// Where every line of the page came from (file and line), for messages that name them. Kept
// only when a message may need it (--message-format=gnu, --strict): 8 bytes a page line.
//
// Why the origins stay exact. Each pass that changes which lines the page holds says so here:
//   - the source's lines are numbered as read (after the line breaks are made CR LF, before
//     the comment lines go), as are a part's and a definition file's;
//   - comment stripping and the definition directives report the lines they remove, by index;
//   - the insertions build the new page in one sweep and the origins in the same sweep: the
//     lines kept, then per insertion its marker lines (at the directive's place) and the kept
//     lines of the file, each with its number in that file;
//   - every other change goes through Follow_Rebuild: the page is rebuilt from a text with the
//     same splitting Line_List uses (CR LF, CR or LF end a line, a NUL ends the text), and each
//     new line takes the origin of the old line holding the byte it starts at, a replacement's
//     bytes counting as standing where their match stood. A line split by a value or a result
//     holding breaks gives pieces that all start inside it, so every piece keeps its origin.
//   - the passes that neither add nor remove lines (built-ins, functions, parameters and
//     definitions whose values hold no break, the reference tags, the entities) leave the
//     origins as they are: no search holds CR, LF or NUL, so a match never spans two lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Line_List.h"

namespace tq {

class Pattern_Finder;

// A line of one file brought into the page: file indexes Line_Origins' files, line is 1-based.
struct Line_Origin {
  uint32_t file = 0;
  uint32_t line = 0;
  bool operator==(const Line_Origin&) const = default;
};

class Line_Origins {
 public:
  static constexpr uint32_t kNo_File = UINT32_MAX;

  // Starts over with the source, named name, whose lines are 1 .. line_count.
  void Start(std::string_view name, size_t line_count);
  // A file brought in by the directive at included_at; gives its index. A file brought in
  // twice is two files here: each has its own chain.
  uint32_t Add_File(std::string_view name, Line_Origin included_at);
  // The file's name, from the folder tq started in.
  const std::string& Name(uint32_t file) const { return names_[files_[file].name]; }
  // The places of the directives that brought file in, innermost first (empty for the source).
  std::vector<Line_Origin> Chain(uint32_t file) const;

  // The origin of every page line, in page order.
  std::vector<Line_Origin>& Lines() { return lines_; }
  const std::vector<Line_Origin>& Lines() const { return lines_; }
  // The origin of page line index; the source's first line when the page has no such line.
  Line_Origin At(size_t index) const {
    return index < lines_.size() ? lines_[index] : Line_Origin{};
  }
  // Drops the origins of the page lines at removed (indexes before the removal, increasing).
  void Remove_Lines(const std::vector<uint32_t>& removed);

  // The page list is about to be rebuilt from text, made from its joined text by replacing
  // the matches of finder (from first on) by replacement; first == kNo_Match: text is the
  // joined text itself. Sets the origins of the lines the rebuild gives.
  static constexpr size_t kNo_Match = SIZE_MAX;
  void Follow_Rebuild(const Line_List& list, const Pattern_Finder* finder, size_t first,
                      std::string_view replacement);

 private:
  struct File {
    uint32_t name;
    Line_Origin included_at;  // file kNo_File for the source
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> name_index_;
  std::vector<File> files_;
  std::vector<Line_Origin> lines_;
};

// Where the lines of text start when Line_List::Set_From_Text splits it.
std::vector<size_t> Split_Line_Starts(std::string_view text);
// The numbers (1-based) of a file's lines that a pass kept, given the indexes it removed
// (increasing) from line_count lines.
std::vector<uint32_t> Kept_Line_Numbers(size_t line_count, const std::vector<uint32_t>& removed);

}  // namespace tq
