#include "Driver.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "Misc_Utilities.h"
#include "Run_Context.h"
#include "Tq_Failure.h"
#include "Version_Texts.h"
#include "passes/Collapse_Blank_Lines.h"
#include "passes/Entities.h"
#include "passes/Insert_Files.h"
#include "passes/Page_Variables.h"
#include "passes/Strip_Comment_Lines.h"
#include "passes/Substitutions.h"
#include "passes/User_Defs.h"
#include "passes/Write_Page.h"
#include "pipeline/Command_Options.h"
#include "pipeline/Depfile.h"
#include "pipeline/Pipeline_Platform.h"
#include "platform/Name_Parts.h"
#include "text/Case_Fold.h"
#include "text/File_Exists.h"
#include "text/Line_List.h"
#include "text/Utf8.h"

namespace tq {

namespace {

constexpr const char* kDefault_Ext = ".tq";

// The four usage lines, each ended by CR LF.
std::string Usage_Text(Platform& platform) {
  const std::string program = File_Name_Part(platform.Program_Path());
  return "\r\n" + program + ": " + Banner_Version_Text(", ") + ", " + kGenerator_Copyright +
         kGenerator_Attribution + "\r\n\r\nUsage: " + program +
         " <filename>{.tq} (<-- need's to follow the tq 'language' :-)\r\n";
}

// The source file, from the current directory, split into lines. A leading byte order mark
// makes the page its charset's unless the command line names a charset without one, and is
// then set aside in mark. chosen: the charset the command line names, or null.
Line_List Load_Source(Run_Context& run, const std::string& source_name, const Charset* chosen,
                      std::string_view& mark) {
  Line_List lines;
  std::string bytes;
  run.platform.Read_Whole_File(File_Name_Part(source_name), bytes);
  run.drop_byte_order_marks = chosen == nullptr || !chosen->byte_order_mark.empty();
  const Charset* marked = run.drop_byte_order_marks ? Charset_Of_Mark(bytes) : nullptr;
  if (marked != nullptr) {
    mark = marked->byte_order_mark;
    bytes.erase(0, mark.size());
  }
  run.charset = chosen != nullptr ? chosen : marked != nullptr ? marked : &kCharset_Windows_1252;
  lines.Set_From_Text(std::move(bytes));
  lines.Normalise_Lines();
  return lines;
}

// Every directive and inline function starts with "%": on a page without one the directive
// passes have nothing to look for.
bool Holds_Percent(const Line_List& lines) {
  return lines.Get_Joined_Text().find('%') != std::string::npos;
}

// Loads the source and runs every pass, in their fixed order, up to the written page.
// With no --charset and no mark on the source, the page is in the charset its text after the
// insertions declares.
void Run_Passes(Run_Context& run, const std::string& source_name,
                const std::vector<std::string>& params, const Run_Options& options,
                const Charset* chosen) {
  const size_t cap = options.max_page_bytes;
  Platform& platform = run.platform;
  std::string_view mark;
  Line_List source_lines = Load_Source(run, source_name, chosen, mark);
  Strip_Comment_Lines(source_lines);
  Line_List user_defs;
  bool percent = Holds_Percent(source_lines);
  const bool from_page = chosen == nullptr && mark.empty();
  auto declared = [&] {
    if (const Charset* found = Declared_Charset(source_lines.Get_Joined_Text()))
      run.charset = found;
  };
  if (percent) {
    Line_List include_lines;  // scratch for every loaded file
    Include_User_Defs(run, source_lines, include_lines, user_defs);
    Insert_Files(run, source_lines, cap);
    // A part or definition file that opened with a byte order mark makes the page UTF-8, as
    // the source's own mark does.
    if (from_page) {
      if (run.met_byte_order_mark)
        run.charset = &kCharset_Utf8;
      else
        declared();
    }
    Insert_Reference_Tags(source_lines);
    percent = Holds_Percent(source_lines);
  } else if (from_page) {
    declared();
  }
  // From here on comparisons follow the page's charset.
  Apply_Substitutions(
      platform, source_lines,
      {source_name, params, user_defs, percent, cap, options.fixed_now, run.charset});
  Entity_Options entity_options;
  entity_options.max_bytes = cap;
  entity_options.platform = &platform;
  entity_options.charset = run.charset;
  Apply_Entity_Table(source_lines, entity_options);
  Collapse_Blank_Lines(source_lines);
  if (!mark.empty()) platform.Write_Stdout(mark.data(), mark.size());
  Write_Page(source_lines, platform);
}

// The failure report: on standard output, or on standard error when the page goes to a file.
void Write_Failure(Platform& platform, bool on_stderr, const std::string& kind,
                   const std::string& where, std::string message) {
  if (message.empty() || message.back() != '.') message += '.';
  std::string report = "Failure: " + kind + " in " + where + "\r\n" + message + "\r\n";
  if (on_stderr)
    platform.Write_Stderr(report.data(), report.size());
  else
    platform.Write_Stdout(report.data(), report.size());
}

// A line of the command line's own errors, then the usage text; the exit code 2.
int Usage_Error(Platform& platform, const std::string& message) {
  const std::string text = message + "\r\n" + Usage_Text(platform);
  platform.Write_Stderr(text.data(), text.size());
  return 2;
}

// A non-negative whole number of seconds that fits in 64 bits, in plain digits.
std::optional<uint64_t> Whole_Seconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Runs the source named by command, from the loading of the source to the closing line.
// platform is system itself, or a pipeline around it when an option asks for one.
int Run_Source(Platform& system, const Command_Options& command, const Run_Options& options,
               uint32_t start_ticks) {
  Pipeline_Platform pipeline(system);
  const bool piped = command.Changes_The_Run();
  Platform& platform = piped ? static_cast<Platform&>(pipeline) : system;
  Run_Context run(platform);
  // The names of the options are taken from the folder tq was started in.
  const std::string start_folder = command.depfile.empty() ? "" : system.Full_Path(".");
  if (!command.depfile.empty()) pipeline.Note_Files_Read();
  std::string source_name = command.params[0];
  if (Ext_Part(source_name).empty()) source_name += kDefault_Ext;
  if (!File_Exists(platform, source_name)) {
    run.diag.Write_Line("");
    run.diag.Write_Line("Fatal: file '" + source_name + "' not found!");
    return command.options_given ? 1 : 0;
  }
  const bool report_on_stderr = !command.output.empty();
  // Both files are made before the run moves into the source's folder, and take the place
  // of their targets only when the run succeeds.
  std::unique_ptr<Output_File> page_file, depfile;
  for (auto [name, file] : {std::pair{&command.output, &page_file}, {&command.depfile, &depfile}}) {
    if (name->empty()) continue;
    std::string error;
    *file = system.Create_Output_File(*name, error);
    if (!*file) {
      Write_Failure(system, report_on_stderr, "file create error", "Run_Tq", error);
      return 1;
    }
  }
  pipeline.Send_Page_To(page_file.get());
  platform.Set_Current_Directory(Dir_Part(platform.Full_Path(source_name)));
  try {
    Run_Passes(run, source_name, command.params, options, command.charset);
  } catch (const Tq_Failure& failure) {
    Write_Failure(system, report_on_stderr, failure.Kind(), failure.Where(), failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    Write_Failure(system, report_on_stderr, "out of memory", "Run_Tq",
                  "The page does not fit into memory.");
    return 1;
  } catch (const std::exception& e) {
    Write_Failure(system, report_on_stderr, "internal error", "Run_Tq", e.what());
    return 1;
  }
  pipeline.Send_Page_To(nullptr);
  const std::string caution = ">>> Caution: <" + source_name + "> has warnings and/ or errors.";
  if (run.has_warnings && command.fatal_warnings) {
    run.diag.Write_Line(caution);
    return 1;  // the page file is removed and never takes the place of its target
  }
  if (depfile) {
    // One name may have been met in several spellings ("a/b", "a//b", "a/./b"). The source
    // comes first, the others in the order of their bytes: files read on several threads
    // are met in any order, and the same run should give the same depfile.
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const std::string& full : pipeline.Files_Read()) {
      std::string name = Dependency_Name(full, start_folder);
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
    if (!names.empty()) std::sort(names.begin() + 1, names.end());
    const std::string text =
        Depfile_Text(command.target.empty() ? command.output : command.target, names);
    depfile->Write(text.data(), text.size());  // a failure shows at Commit
    std::string error;
    if (!depfile->Commit(error)) {
      Write_Failure(system, report_on_stderr, "file write error", "Write_Depfile", error);
      return 1;
    }
  }
  if (page_file) {
    std::string error;
    if (!page_file->Commit(error)) {
      Write_Failure(system, true, "file write error", "Write_Page", error);
      return 1;
    }
  }
  const uint32_t elapsed_ms = system.Tick_Count() - start_ticks;
  if (run.has_warnings)
    run.diag.Write_Line(caution);
  else
    run.diag.Write_Line("Success: <" + source_name + "> compiled fine (" +
                        Seconds_Text(elapsed_ms, system.Locale().decimal_separator) +
                        " sec.), thank you.");
  return 0;
}

}  // namespace

std::string Seconds_Text(uint32_t elapsed_ms, char decimal_separator) {
  uint64_t hundredths = (static_cast<uint64_t>(elapsed_ms) + 5) / 10;
  std::string s = std::to_string(hundredths / 100);
  s += decimal_separator;
  s += static_cast<char>('0' + hundredths % 100 / 10);
  s += static_cast<char>('0' + hundredths % 10);
  return s;
}

int Run_Tq(Platform& platform, const std::vector<std::string>& params, const Run_Options& options) {
  const uint32_t start_ticks = platform.Tick_Count();
  if (params.empty()) {
    const std::string usage = Usage_Text(platform);
    platform.Write_Stderr(usage.data(), usage.size());
    return 0;
  }
  Command_Options command;
  std::string error = Parse_Command_Options(params, command);
  if (error.empty() && !command.help && !command.version) {
    if (command.params.empty())
      error = "tq: no source file named";
    else if (!command.depfile.empty() && command.target.empty() && command.output.empty())
      error = "tq: --depfile needs --target or --output";
  }
  if (!error.empty()) return Usage_Error(platform, error);
  if (command.version) {
    const std::string banner = Banner_Version_Text() + "\r\n";
    platform.Write_Stdout(banner.data(), banner.size());
    return 0;
  }
  if (command.help) {
    const std::string usage = Usage_Text(platform);
    platform.Write_Stdout(usage.data(), usage.size());
    return 0;
  }
  Run_Options run_options = options;
  if (auto epoch = platform.Environment_Variable("SOURCE_DATE_EPOCH")) {
    run_options.fixed_now = Whole_Seconds(*epoch);
    if (!run_options.fixed_now) {
      const std::string line = "tq: SOURCE_DATE_EPOCH is not a whole number of seconds\r\n";
      platform.Write_Stderr(line.data(), line.size());
      return 2;
    }
  }
  return Run_Source(platform, command, run_options, start_ticks);
}

}  // namespace tq
