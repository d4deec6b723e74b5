#include "Driver.h"

#include <new>
#include <string>

#include "Misc_Utilities.h"
#include "Run_Context.h"
#include "Tq_Failure.h"
#include "Version_Texts.h"
#include "passes/Entities.h"
#include "passes/File_Functions.h"
#include "passes/Insert_Files.h"
#include "passes/Page_Variables.h"
#include "passes/Strip_Comment_Lines.h"
#include "passes/User_Defs.h"
#include "passes/Write_Page.h"
#include "platform/Name_Parts.h"
#include "text/File_Exists.h"
#include "text/Line_List.h"
#include "text/replace/Apply_Steps.h"

namespace tq {

namespace {

constexpr const char* kDefault_Ext = ".tq";

// The four usage lines, each ended by CR LF.
std::string Usage_Text(Platform& platform) {
  const std::string program = File_Name_Part(platform.Program_Path());
  return "\r\n" + program + ": " + kGenerator_Banner + ", v" + kGenerator_Version + ", " +
         kGenerator_Copyright + kGenerator_Attribution + "\r\n\r\nUsage: " + program +
         " <filename>{.tq} (<-- need's to follow the tq 'language' :-)\r\n";
}

// Loads the source and runs every pass, in their fixed order, up to the written page.
void Run_Passes(Run_Context& run, const std::string& source_name,
                const std::vector<std::string>& params, const Run_Options& options) {
  const size_t cap = options.max_page_bytes;
  Platform& platform = run.platform;
  Line_List include_lines;
  Line_List source_lines;
  {
    std::string bytes;
    platform.Read_Whole_File(File_Name_Part(source_name), bytes);
    source_lines.Set_From_Text(std::move(bytes));
    source_lines.Normalise_Lines();
  }
  Strip_Comment_Lines(source_lines);
  Line_List user_defs;
  // Every directive and inline function starts with "%": on a page without one the
  // directive passes have nothing to look for.
  auto has_percent = [&] { return source_lines.Get_Joined_Text().find('%') != std::string::npos; };
  bool percent = has_percent();
  if (percent) {
    Include_User_Defs(run, source_lines, include_lines, user_defs);
    Insert_Files(run, source_lines, cap);
    Insert_Reference_Tags(source_lines);
    percent = has_percent();
  }
  // The built-ins, the parameters and the definitions are one ordered list of
  // replacements, run over the page in one go; the inline functions come between the
  // built-ins and the parameters unless no "%" is in the page or a built-in value.
  Replace_Step_List steps = Builtin_Steps(platform, source_name);
  bool functions = percent;
  for (size_t k = 0; k < steps.Size(); ++k)
    functions = functions || steps[k].replacement.find('%') != std::string_view::npos;
  if (functions) {
    Apply_Steps(source_lines, steps, cap);
    steps = Replace_Step_List();
    Expand_File_Functions(platform, source_lines);
  }
  steps.Append(Parameter_Steps(params));
  // The definitions are needed only as steps from here on: a million of them are held once.
  include_lines.Clear_Lines();
  Add_User_Def_Steps(user_defs, steps);
  user_defs.Clear_Lines();
  Apply_Steps(source_lines, steps, cap);
  Entity_Options entity_options;
  entity_options.max_bytes = cap;
  entity_options.platform = &platform;
  Apply_Entity_Table(source_lines, entity_options);
  Collapse_Blank_Lines(source_lines);
  Write_Page(source_lines, platform);
}

void Write_Failure(Platform& platform, const std::string& kind, const std::string& where,
                   std::string message) {
  if (message.empty() || message.back() != '.') message += '.';
  std::string report = "Failure: " + kind + " in " + where + "\r\n" + message + "\r\n";
  platform.Write_Stdout(report.data(), report.size());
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
  Run_Context run(platform);
  const uint32_t start_ticks = platform.Tick_Count();
  if (params.empty()) {
    const std::string usage = Usage_Text(platform);
    platform.Write_Stderr(usage.data(), usage.size());
    return 0;
  }
  if (params.size() == 1 && params[0] == "--version") {
    const std::string banner = std::string(kGenerator_Banner) + " v" + kGenerator_Version + "\r\n";
    platform.Write_Stdout(banner.data(), banner.size());
    return 0;
  }
  if (params.size() == 1 && params[0] == "--help") {
    const std::string usage = Usage_Text(platform);
    platform.Write_Stdout(usage.data(), usage.size());
    return 0;
  }
  std::string source_name = params[0];
  if (Ext_Part(source_name).empty()) source_name += kDefault_Ext;
  if (!File_Exists(platform, source_name)) {
    run.diag.Write_Line("");
    run.diag.Write_Line("Fatal: file '" + source_name + "' not found!");
    return 0;
  }
  platform.Set_Current_Directory(Dir_Part(platform.Full_Path(source_name)));
  try {
    Run_Passes(run, source_name, params, options);
  } catch (const Tq_Failure& failure) {
    Write_Failure(platform, failure.Kind(), failure.Where(), failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    Write_Failure(platform, "out of memory", "Run_Tq", "The page does not fit into memory.");
    return 1;
  } catch (const std::exception& e) {
    Write_Failure(platform, "internal error", "Run_Tq", e.what());
    return 1;
  }
  const uint32_t elapsed_ms = platform.Tick_Count() - start_ticks;
  if (run.has_warnings)
    run.diag.Write_Line(">>> Caution: <" + source_name + "> has warnings and/ or errors.");
  else
    run.diag.Write_Line("Success: <" + source_name + "> compiled fine (" +
                        Seconds_Text(elapsed_ms, platform.Locale().decimal_separator) +
                        " sec.), thank you.");
  return 0;
}

}  // namespace tq
