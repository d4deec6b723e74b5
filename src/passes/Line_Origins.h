// Where every line of the page came from (file and line), for messages that name them. Kept
// only when a message may need it (--message-format=gnu, --strict), as runs: page lines that
// follow each other and come from lines of one file that follow each other are one run of
// 12 bytes, so the source alone costs one run and a part one run per piece between its
// comment lines, whatever their lengths.
//
// Why the origins stay exact. Each pass that changes which lines the page holds says so here:
//   - the source's lines are numbered as read (after the line breaks are made CR LF, before
//     the comment lines go), as are a part's and a definition file's;
//   - comment stripping and the definition directives report the lines they remove, by index;
//   - the insertions build the new page in one sweep and the origins in the same sweep: the
//     lines kept, then per insertion its marker lines (at the directive's place) and the kept
//     lines of the file, each with its number in that file;
//   - every other change is a rebuild by Apply_Steps or Tidy_Lines, which tell Rebuilt: the
//     page is split as Line_List splits a text (CR LF, CR or LF end a line, a NUL ends the
//     text), and each new line takes the origin of the old line holding the byte it starts at,
//     the engine's new bytes for a unit counting as standing where the unit stood (no search
//     of the passes holds a break, so a unit lies within a line). A line split by a value or a
//     result holding breaks gives pieces that all start inside it, so every piece keeps its
//     origin.
//   - the passes that neither add nor remove lines (built-ins, functions, parameters and
//     definitions whose values hold no break, the reference tags, the entities) leave the
//     origins as they are: no search holds CR, LF or NUL, so a match never spans two lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// A line of one file brought into the page: file indexes Line_Origins' files, line is 1-based.
struct Line_Origin {
  uint32_t file = 0;
  uint32_t line = 0;
  bool operator==(const Line_Origin&) const = default;
};

class Line_Origins : public Line_Follower {
 public:
  static constexpr uint32_t kNo_File = UINT32_MAX;
  static constexpr uint32_t kOpen_End = UINT32_MAX;  // a range that runs to the page's end

  // Starts over with the source, named name: page line i is its line i + 1.
  void Start(std::string_view name);
  // A file brought in by the directive at included_at, named as the directive names it; gives
  // its index. A file brought in twice is two files here: each has its own chain.
  uint32_t Add_File(std::string_view name, Line_Origin included_at);
  // The file's name: the source's as Start was given it, any other as its directive gives it.
  std::string_view Name(uint32_t file) const {
    return std::string_view(names_).substr(files_[file].name_at, files_[file].name_size);
  }
  // The number of files.
  size_t File_Count() const { return files_.size(); }
  // The places of the directives that brought file in, innermost first (empty for the source).
  std::vector<Line_Origin> Chain(uint32_t file) const;

  // The origin of page line index.
  Line_Origin At(size_t index) const;
  // Drops the origins of the page lines at removed (indexes before the removal, increasing).
  void Remove_Lines(const std::vector<uint32_t>& removed);

  // A new page built in page order, for a pass that makes one in a sweep.
  class Builder {
   public:
    explicit Builder(const Line_Origins& old) : old_(old) {}
    // The old page's lines from .. to - 1 (to may be kOpen_End) come next.
    void Keep(uint32_t from, uint32_t to);
    // One line of the given origin comes next.
    void Add(Line_Origin origin) { Add_Run(origin, 1); }
    // count lines of file, from line first on, come next.
    void Add_Run(Line_Origin first, uint32_t count);
    // Makes the new page's origins those of target.
    void Finish(Line_Origins& target);

   private:
    void Push(uint32_t start, Line_Origin origin);
    const Line_Origins& old_;
    std::vector<std::pair<uint32_t, Line_Origin>> runs_;
    uint32_t next_ = 0;  // the next new line's index
  };

  // The page was rebuilt: new line i comes from old line old_line_of[i].
  void Rebuilt(const std::vector<uint32_t>& old_line_of) override;

 private:
  struct File {
    size_t name_at;  // in names_
    uint32_t name_size;
    Line_Origin included_at;  // file kNo_File for the source
  };
  std::string names_;  // every file's name, one after the other (no allocation a file)
  std::vector<File> files_;
  // Page line runs_[k].first on come from lines runs_[k].second.line on, up to the next run.
  std::vector<std::pair<uint32_t, Line_Origin>> runs_;
};

// The line feeds in text, counted 64 bytes at a time.
size_t Count_Line_Feeds(std::string_view text);
// The number of lines of list, counted without building its index.
size_t Count_Lines(const Line_List& list);
// The numbers (1-based) of a file's lines that a pass kept, given the indexes it removed
// (increasing) from line_count lines.
std::vector<uint32_t> Kept_Line_Numbers(size_t line_count, const std::vector<uint32_t>& removed);
// The same as runs: (first number, count) of every stretch of kept lines.
std::vector<std::pair<uint32_t, uint32_t>> Kept_Line_Runs(size_t line_count,
                                                          const std::vector<uint32_t>& removed);

}  // namespace tq
