#include "Run_Context.h"

#include "pipeline/Depfile.h"

namespace tq {

std::string Run_Context::Name_From_Start(const std::string& name) {
  std::string full = found_in_dirs ? found_in_dirs(name) : std::string();
  if (full.empty()) full = platform.Full_Path(name);
  return Dependency_Name(full, start_folder);
}

const std::string& Run_Context::Shown_Name(uint32_t file) {
  if (file >= shown_names_.size()) shown_names_.resize(origins->File_Count());
  std::string& shown = shown_names_[file];
  if (shown.empty()) {
    // The source's name is made at the start, before the run moves into its folder.
    const std::string name(origins->Name(file));
    shown = file == 0 ? name : Name_From_Start(name);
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
                    ": warning: " + std::string(text));
}

void Run_Context::Warn_Strict_Run(std::string_view text) {
  if (!gnu) {
    Warn(">>> (--strict) Warning: " + std::string(text) + "!");
    return;
  }
  has_warnings = true;
  Write_Native_Line("tq: warning: " + std::string(text));
}

void Run_Context::Warn_Strict(Line_Origin where, std::string_view text) {
  Warn_At(where,
          ">>> (--strict) Warning: " + std::string(text) + " in <" + Shown_Name(where.file) +
              "> line " + std::to_string(where.line) + "!",
          text);
}

}  // namespace tq
