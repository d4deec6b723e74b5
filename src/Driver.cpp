#include "Driver.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "Misc_Utilities.h"
#include "Run_Context.h"
#include "Tq_Failure.h"
#include "Version_Texts.h"
#include "passes/Collapse_Blank_Lines.h"
#include "passes/Entities.h"
#include "passes/Insert_Files.h"
#include "passes/Line_Origins.h"
#include "passes/Page_Variables.h"
#include "passes/Strict_Checks.h"
#include "passes/Strip_Comment_Lines.h"
#include "passes/Substitutions.h"
#include "passes/User_Defs.h"
#include "passes/Write_Page.h"
#include "pipeline/Command_Options.h"
#include "pipeline/Depfile.h"
#include "pipeline/Include_Dirs_Platform.h"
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

// The source file, from the current directory (standard input for "-"), split into lines.
// A leading byte order mark makes the page its charset's unless the command line chose one
// without a mark, and is then set aside in mark.
Line_List Load_Source(Run_Context& run, const std::string& source_name, const Charset* chosen,
                      std::string_view& mark) {
  Line_List lines;
  std::string bytes;
  if (source_name == kStandard_Input_Name)
    run.platform.Read_Standard_Input(bytes);
  else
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
// insertions declares. ready is called after every other pass, right before the first byte
// of the page is written; when it gives false nothing of the page is written, and neither is
// it here.
bool Run_Passes(Run_Context& run, const std::string& source_name, const Command_Options& command,
                const Run_Options& options, const std::function<bool()>& ready) {
  const std::vector<std::string>& params = command.params;
  const Charset* chosen = command.charset;
  const size_t cap = options.max_page_bytes;
  Platform& platform = run.platform;
  std::string_view mark;
  Line_List source_lines = Load_Source(run, source_name, chosen, mark);
  Line_Origins* origins = run.origins;
  if (origins != nullptr) {
    origins->Start(run.Name_Of_Source());
    std::vector<uint32_t> removed;
    Strip_Comment_Lines(source_lines, &removed);
    origins->Remove_Lines(removed);
  } else {
    Strip_Comment_Lines(source_lines);
  }
  // The command line's definitions come before every definition file's, so they win.
  Line_List user_defs;
  for (const std::string& line : command.defines) user_defs.Add_Line(line);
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
    if (run.strict) Check_Directives_And_Calls(run, source_lines, user_defs);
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
  Substitution_Input input{source_name, params, user_defs,        *run.charset,
                           percent,     cap,    options.fixed_now};
  input.origins = origins;
  Apply_Substitutions(platform, source_lines, input);
  // The entities split lines holding breaks of their own first: so does this, followed.
  if (origins != nullptr) Tidy_Lines(source_lines, origins);
  Entity_Options entity_options(*run.charset);
  entity_options.max_bytes = cap;
  entity_options.platform = &platform;
  Apply_Entity_Table(source_lines, entity_options);
  if (run.strict) Check_Names_Left(run, source_lines);
  Collapse_Blank_Lines(source_lines);
  if (!ready()) return false;
  if (!mark.empty()) platform.Write_Stdout(mark.data(), mark.size());
  Write_Page(source_lines, platform);
  return true;
}

// How the run's closing texts are written.
struct Report_Form {
  bool on_stderr = false;  // the page goes to a file
  bool gnu = false;        // --message-format=gnu
};

// The failure report: on standard output, or on standard error when the page goes to a file;
// under --message-format=gnu one line "tq: error: MESSAGE" on standard error. It is put
// together on the stack, so that it is written when memory has run out too.
void Write_Failure(Platform& platform, Report_Form form, std::string_view kind,
                   std::string_view where, std::string_view message) {
  char buffer[1024];
  size_t used = 0;
  const auto flush = [&] {
    if (form.on_stderr || form.gnu)
      platform.Write_Stderr(buffer, used);
    else
      platform.Write_Stdout(buffer, used);
    used = 0;
  };
  const auto put = [&](std::string_view text) {
    while (!text.empty()) {
      if (used == sizeof buffer) flush();
      const size_t n = std::min(text.size(), sizeof buffer - used);
      std::memcpy(buffer + used, text.data(), n);
      used += n;
      text.remove_prefix(n);
    }
  };
  if (form.gnu) {
    put("tq: error: ");
    put(message);
    if (!message.ends_with('.')) put(".");
    put(kNative_Newline);
  } else {
    for (std::string_view part : {std::string_view("Failure: "), kind, std::string_view(" in "),
                                  where, std::string_view("\r\n"), message})
      put(part);
    put(message.ends_with('.') ? "\r\n" : ".\r\n");
  }
  flush();
}

constexpr std::string_view kOut_Of_Memory = "The page does not fit into memory.";

// A line of the command line's own errors, then where to find help; the exit code 2.
int Usage_Error(Platform& platform, const std::string& message) {
  const std::string text = message + "\r\nTry '" + File_Name_Part(platform.Program_Path()) +
                           " --help' for more information.\r\n";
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
               uint32_t start_ticks, Report_Form report) {
  Pipeline_Platform pipeline(system);
  const bool piped = command.Changes_The_Run();
  Platform& inner = piped ? static_cast<Platform&>(pipeline) : system;
  // The -I folders are taken from the folder tq was started in; their layer stands outside
  // the pipeline, which so sees every place looked at.
  std::vector<std::string> dirs;
  for (const std::string& dir : command.include_dirs) dirs.push_back(system.Full_Path(dir));
  Include_Dirs_Platform include_dirs(inner, dirs);
  Platform& platform = dirs.empty() ? inner : static_cast<Platform&>(include_dirs);
  // Windows-1252 unless the command line chooses, until the source is read (Load_Source).
  Run_Context run(platform, command.charset != nullptr ? *command.charset : kCharset_Windows_1252);
  // The names of the options and of the messages are taken from the folder tq was started in.
  const bool track = command.gnu_messages || command.strict;
  const std::string start_folder = command.depfile.empty() && !track ? "" : system.Full_Path(".");
  if (!command.depfile.empty()) pipeline.Note_Files_Read();
  Line_Origins origins;
  run.gnu = command.gnu_messages;
  run.strict = command.strict;
  run.start_folder = start_folder;
  if (track) run.origins = &origins;
  if (!dirs.empty()) {
    run.looked_in = " (looked in ";
    for (size_t k = 0; k < command.include_dirs.size(); ++k)
      run.looked_in += (k > 0 ? ", " : "") + command.include_dirs[k];
    run.looked_in += ")";
    run.found_in_dirs = [&include_dirs](const std::string& name) {
      return include_dirs.Found_In_Dirs(name);
    };
  }
  // "-" is the page on standard input: no extension, no file, the start folder its folder.
  std::string source_name = command.params[0];
  const bool from_input = source_name == kStandard_Input_Name;
  if (!from_input && Ext_Part(source_name).empty()) source_name += kDefault_Ext;
  if (!from_input && !File_Exists(inner, source_name)) {
    if (run.gnu) {
      run.Write_Native_Line("tq: error: file '" + source_name + "' not found");
      return 1;
    }
    run.diag.Write_Line("");
    run.diag.Write_Line("Fatal: file '" + source_name + "' not found!");
    return command.options_given ? 1 : 0;
  }
  if (track)
    run.source_shown =
        from_input ? source_name : Dependency_Name(system.Full_Path(source_name), start_folder);
  // Both files are made before the run moves into the source's folder, and take the place
  // of their targets only when the run succeeds. A file written directly (standard output,
  // a device, a FIFO) is opened only when the page is ready to be written.
  std::unique_ptr<Output_File> page_file, depfile;
  for (auto [name, file] : {std::pair{&command.output, &page_file}, {&command.depfile, &depfile}}) {
    if (name->empty()) continue;
    std::string error;
    *file = system.Create_Output_File(*name, error);
    if (!*file) {
      Write_Failure(system, report, "file create error", "Run_Tq", error);
      return 1;
    }
  }
  pipeline.Send_Page_To(page_file.get());
  if (!from_input) platform.Set_Current_Directory(Dir_Part(platform.Full_Path(source_name)));
  const std::string caution = ">>> Caution: <" + source_name + "> has warnings and/ or errors.";
  bool fatal = false;
  std::string depfile_text;
  // What can still fail the run without a write error is settled here, before the first byte
  // of the page: a page written directly (standard output, a device) is then never followed
  // by a failure that could have been known before.
  const auto ready = [&] {
    // A failed build leaves no page behind, wherever the page would have gone.
    fatal = run.has_warnings && command.fatal_warnings;
    if (fatal) return false;
    std::string error;
    if (depfile) {
      const std::vector<std::string> names =
          Depfile_Names(pipeline.Files_Read(), start_folder, !from_input);
      if (!Depfile_Text(command.target.empty() ? command.output : command.target, names,
                        depfile_text, error) ||
          !Check_Ninja_Pieces(system, start_folder, names, error)) {
        Write_Failure(system, report, "depfile name error", "Write_Depfile", error);
        return false;
      }
    }
    if (page_file && !page_file->Open(error)) {
      Write_Failure(system, report, "file open error", "Write_Page", error);
      return false;
    }
    return true;
  };
  try {
    if (!Run_Passes(run, source_name, command, options, ready)) {
      if (fatal && !run.gnu) run.diag.Write_Line(caution);
      return 1;  // the temporary files are removed and never take the place of their targets
    }
  } catch (const Tq_Failure& failure) {
    Write_Failure(system, report, failure.Kind(), failure.Where(), failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    Write_Failure(system, report, "out of memory", "Run_Tq", kOut_Of_Memory);
    return 1;
  } catch (const std::exception& e) {
    Write_Failure(system, report, "internal error", "Run_Tq", e.what());
    return 1;
  }
  pipeline.Send_Page_To(nullptr);
  // Both files are complete and closed before either takes the place of its target; the
  // depfile goes first, so that a page never stands beside an older depfile than its own.
  std::string error;
  if (page_file && !page_file->Close(error)) {
    Write_Failure(system, report, "file write error", "Write_Page", error);
    return 1;
  }
  if (depfile) {
    bool written = depfile->Open(error);
    if (written) {
      depfile->Write(depfile_text.data(), depfile_text.size());  // a failure shows at Close
      written = depfile->Close(error) && depfile->Replace(error);
    }
    if (!written) {
      Write_Failure(system, report, "file write error", "Write_Depfile", error);
      return 1;
    }
  }
  if (page_file && !page_file->Replace(error)) {
    Write_Failure(system, report, "file write error", "Write_Page", error);
    return 1;
  }
  const uint32_t elapsed_ms = system.Tick_Count() - start_ticks;
  if (run.gnu) return 0;  // the warnings said all there is to say
  if (run.has_warnings)
    run.diag.Write_Line(caution);
  else if (!command.quiet)
    run.diag.Write_Line("Success: <" + source_name + "> compiled fine (" +
                        Seconds_Text(elapsed_ms, system.Locale().decimal_separator) +
                        " sec.), thank you.");
  return 0;
}

int Run_Command(Platform& platform, std::vector<std::string> params, const Run_Options& options,
                Report_Form& report);

}  // namespace

std::string Seconds_Text(uint32_t elapsed_ms, char decimal_separator) {
  uint64_t hundredths = (static_cast<uint64_t>(elapsed_ms) + 5) / 10;
  std::string s = std::to_string(hundredths / 100);
  s += decimal_separator;
  s += static_cast<char>('0' + hundredths % 100 / 10);
  s += static_cast<char>('0' + hundredths % 10);
  return s;
}

int Run_Tq(Platform& platform, std::vector<std::string> params, const Run_Options& options) {
  // Memory may run out anywhere, outside the passes too (the depfile, the closing line): the
  // report then goes where the options send it once they are read. The output files are
  // removed on the way here.
  Report_Form report;
  try {
    return Run_Command(platform, std::move(params), options, report);
  } catch (const std::bad_alloc&) {
    Write_Failure(platform, report, "out of memory", "Run_Tq", kOut_Of_Memory);
    return 1;
  }
}

namespace {

int Run_Command(Platform& platform, std::vector<std::string> params, const Run_Options& options,
                Report_Form& report) {
  const uint32_t start_ticks = platform.Tick_Count();
  if (params.empty()) {
    const std::string usage = Usage_Text(platform);
    platform.Write_Stderr(usage.data(), usage.size());
    return 0;
  }
  Command_Options command;
  std::string error = Parse_Command_Options(std::move(params), command);
  if (error.empty() && !command.help && !command.version) {
    if (command.params.empty())
      error = "tq: no source file named";
    else if (!command.depfile.empty() && command.target.empty() && command.output.empty())
      error = "tq: --depfile needs --target or --output";
    else if (!command.depfile.empty() && command.target.empty() && command.output == "-")
      error = "tq: --depfile with --output - needs --target";
  }
  if (!error.empty()) return Usage_Error(platform, error);
  report = Report_Form{!command.output.empty(), command.gnu_messages};
  if (command.version) {
    const std::string banner = Banner_Version_Text() + "\r\n";
    platform.Write_Stdout(banner.data(), banner.size());
    return 0;
  }
  if (command.help) {
    const std::string help = Help_Text(File_Name_Part(platform.Program_Path()));
    platform.Write_Stdout(help.data(), help.size());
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
  return Run_Source(platform, command, run_options, start_ticks, report);
}

}  // namespace

}  // namespace tq
