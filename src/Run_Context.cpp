#include "Run_Context.h"

#include <algorithm>

#include "pipeline/Depfile.h"

namespace tq {

std::string Run_Context::Name_From_Start(const std::string& name) {
  // A name found in an -I folder is that folder's path and the name as written: the full
  // path of it is the one the system opened ("\" a "/" on POSIX), as the depfile names it.
  std::string found = found_in_dirs ? found_in_dirs(name) : std::string();
  return Dependency_Name(platform.Full_Path(found.empty() ? name : found), start_folder);
}

const std::string& Run_Context::Shown_Name(uint32_t file) {
  if (file >= shown_names_.size()) shown_names_.resize(origins->File_Count());
  std::string& shown = shown_names_[file];
  if (shown.empty()) {
    // The source's name is made at the start, before the run moves into its folder.
    const std::string name(origins->Name(file));
    shown = file == 0 ? name : Name_From_Start(name);
    if (gnu) shown = Gnu_Name(shown);
  }
  return shown;
}

void Run_Context::Write_Native_Line(std::string_view text) {
  std::string line(text);
  line += kNative_Newline;
  platform.Write_Stderr(line.data(), line.size());
}

void Run_Context::Warn_At(Line_Origin where, std::string_view classic, std::string_view text) {
  if (!gnu) {
    Warn(classic);
    return;
  }
  has_warnings = true;
  if (holding_) {
    held_text_ += text;
    held_.push_back(Held_Warning{where, held_place_, held_text_.size()});
    return;
  }
  Write_Gnu_Warning(where, text);
}

void Run_Context::Write_Held_Warnings() {
  holding_ = false;
  // By their places in the page; the warnings of one place in the order they were given.
  std::vector<size_t> order(held_.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return held_[a].place < held_[b].place; });
  for (size_t k : order) {
    const size_t from = k == 0 ? 0 : held_[k - 1].text_end;
    Write_Gnu_Warning(held_[k].where,
                      std::string_view(held_text_).substr(from, held_[k].text_end - from));
  }
  held_ = {};
  held_text_ = {};
}

void Run_Context::Write_Gnu_Warning(Line_Origin where, std::string_view text) {
  // As the C compiler writes it: the including lines, innermost first, whenever they differ
  // from those of the last warning.
  std::vector<Line_Origin> chain = origins->Chain(where.file);
  if (!chain_written_ || chain != last_chain_) {
    for (size_t k = 0; k < chain.size(); ++k) {
      std::string line = k == 0 ? "In file included from " : "                 from ";
      line += Shown_Name(chain[k].file) + ":" + std::to_string(chain[k].line);
      line += k + 1 == chain.size() ? ":" : ",";
      Write_Native_Line(line);
    }
    last_chain_ = std::move(chain);
    chain_written_ = true;
  }
  Write_Native_Line(Shown_Name(where.file) + ":" + std::to_string(where.line) +
                    ": warning: " + Gnu_Name(text));
}

void Run_Context::Warn_Strict_Run(std::string_view text) {
  if (!gnu) {
    Warn(">>> (--strict) Warning: " + std::string(text) + "!");
    return;
  }
  has_warnings = true;
  Write_Native_Line("tq: warning: " + Gnu_Name(text));
}

void Run_Context::Warn_Strict(Line_Origin where, std::string_view text) {
  Warn_At(where,
          ">>> (--strict) Warning: " + std::string(text) + " in <" + Shown_Name(where.file) +
              "> line " + std::to_string(where.line) + "!",
          text);
}

}  // namespace tq
