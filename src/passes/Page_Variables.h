// Script and style reference tags, the six built-in variables and the parameter placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// "tq (-T-ext -Q-uilter) v1.91".
std::string Generator_Name();
// The copyright notice of the usage text.
std::string Generator_Copyright();
// The fixed flags text.
std::string Generator_Flags();
// The name in lower case (A-Z only) with every backslash turned into a slash.
std::string Canonical_File_Name(const std::string& name);

// Every "%insert_script_ref%" line becomes a script tag, then every "%insert_style_ref%"
// line a style-sheet link.
void Insert_Reference_Tags(Line_List& source);
// The steps of the six built-in variables, in their fixed order; the clock is read for
// each time stamp, unless fixed_now gives the current moment in seconds since 1970 (UTC).
std::vector<Replace_Step> Builtin_Steps(Platform& platform, const std::string& source_name,
                                        std::optional<uint64_t> fixed_now = std::nullopt);
// Appends to steps the steps that fill "$this_param_N$" with params[N] (params[0] is the
// source name), in the order of N.
void Add_Parameter_Steps(const std::vector<std::string>& params, Replace_Step_List& steps);

}  // namespace tq
