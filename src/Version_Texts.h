// The generator's fixed texts.
#pragma once

#include <string>
#include <string_view>

namespace tq {

inline constexpr const char* kGenerator_Banner = "tq (-T-ext -Q-uilter)";
inline constexpr const char* kGenerator_Version = "1.91";
inline constexpr const char* kGenerator_Copyright = "Copyright (C) 2026 The tq Authors";
// The leading space is needed: Usage_Text appends this straight after kGenerator_Copyright with no
// separator of its own.
inline constexpr const char* kGenerator_Attribution = " (free software, MIT License).";

// The banner and its version, "tq (-T-ext -Q-uilter) v1.91", with between before the "v" (the
// usage text puts ", " there): the one place the version text is made.
inline std::string Banner_Version_Text(std::string_view between = " ") {
  std::string text = kGenerator_Banner;
  text += between;
  text += 'v';
  text += kGenerator_Version;
  return text;
}

}  // namespace tq
