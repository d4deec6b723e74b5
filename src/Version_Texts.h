// The generator's fixed texts.
#pragma once

namespace tq {

inline constexpr const char* kGenerator_Banner = "tq (-T-ext -Q-uilter)";
inline constexpr const char* kGenerator_Version = "1.91";
inline constexpr const char* kGenerator_Copyright = "Copyright (C) 2026 The tq Authors";
// The leading space is needed: Usage_Text appends this straight after kGenerator_Copyright with no
// separator of its own.
inline constexpr const char* kGenerator_Attribution = " (free software, MIT License).";

}  // namespace tq
