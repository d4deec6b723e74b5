#include "pipeline/Command_Options.h"

#include <string_view>

#include "text/Text_Ops.h"

namespace tq {

std::string Parse_Command_Options(const std::vector<std::string>& args, Command_Options& options) {
  options = Command_Options();
  size_t i = 0;
  while (i < args.size() && !args[i].empty() && args[i][0] == '-') {
    const std::string& arg = args[i++];
    if (arg == "--") break;
    std::string name = arg;
    std::string value;
    bool has_value = false;
    if (arg == "-o") {
      name = "--output";
    } else if (arg.starts_with("--")) {
      const size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
        has_value = true;
      }
    }
    struct Flag {
      std::string_view name;
      bool* flag;
    };
    const Flag flags[] = {{"--fatal-warnings", &options.fatal_warnings},
                          {"--help", &options.help},
                          {"--version", &options.version}};
    bool known = false;
    for (const Flag& f : flags) {
      if (name != f.name) continue;
      if (has_value) return "tq: " + name + " takes no value";
      *f.flag = true;
      known = true;
    }
    if (known) continue;
    struct Valued {
      std::string_view name;
      std::string* value;
      std::string_view needs;
    };
    std::string charset_name;
    const Valued valued[] = {{"--output", &options.output, "a file name"},
                             {"--depfile", &options.depfile, "a file name"},
                             {"--target", &options.target, "a name"},
                             {"--charset", &charset_name, "a charset name"}};
    for (const Valued& v : valued) {
      if (name != v.name) continue;
      if (!has_value && i < args.size()) value = args[i++];
      if (value.empty()) return "tq: " + name + " needs " + std::string(v.needs);
      *v.value = value;
      known = true;
    }
    if (!known) return "tq: unknown option " + name;
    if (name == "--charset" && (options.charset = Charset_Named(charset_name)) == nullptr)
      return "tq: unknown charset " + charset_name;
  }
  options.options_given = i > 0;
  options.params.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return "";
}

}  // namespace tq
