// Plain step-by-step models of the line-list rules, for tests that compare the
// fast routines with the literal algorithms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/Case_Fold.h"
#include "text/Line_List.h"

namespace tq::testing {

using Lines = std::vector<std::string>;

// Bytes made readable for failure messages: CR, LF, TAB, NUL and bytes from 127 up escaped.
inline std::string Show(std::string_view text) {
  std::string s;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '\r')
      s += "\\r";
    else if (c == '\n')
      s += "\\n";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\\')
      s += "\\\\";
    else if (b < 32 || b >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    } else {
      s += c;
    }
  }
  return s;
}

inline std::string Show(const Lines& lines) {
  std::string s = "[";
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? ", \"" : "\"") + Show(lines[i]) + "\"";
  return s + "]";
}

// Lines of a text: each runs to the first CR, LF or NUL; CR, then LF, are stepped
// over; the text ends at its end or at a NUL where a line would start.
inline Lines Model_Split(std::string_view text) {
  Lines lines;
  if (text.empty()) return lines;
  size_t i = 0;
  for (;;) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n' && text[j] != '\0') ++j;
    lines.emplace_back(text.substr(i, j - i));
    i = j;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    if (i >= text.size() || text[i] == '\0') return lines;
  }
}

// Every line followed by CR LF.
inline std::string Model_Join(const Lines& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// The replacement walk with a scan copy (upper-cased when ignoring case) and the rest.
inline std::string Model_Replace(std::string_view text, std::string_view search,
                                 std::string_view replacement, bool ignore_case) {
  if (search.empty()) return std::string(text);
  auto upper = [&](std::string_view t) {
    std::string u(t);
    if (ignore_case)
      for (char& c : u) c = Upper_System(c);
    return u;
  };
  std::string scan = upper(text), pattern = upper(search), rest(text), result;
  while (!scan.empty()) {
    size_t p = scan.find(pattern);
    if (p == std::string::npos) {
      result += rest;
      break;
    }
    result += rest.substr(0, p);
    result += replacement;
    rest.erase(0, p + search.size());
    scan.erase(0, p + pattern.size());
  }
  return result;
}

// The list set from a replacement over its joined text.
inline Lines Model_Replace_In_List(const Lines& lines, std::string_view search,
                                   std::string_view replacement, bool ignore_case) {
  return Model_Split(Model_Replace(Model_Join(lines), search, replacement, ignore_case));
}

// The lines of a list, read one by one.
inline Lines Lines_Of(const Line_List& list) {
  Lines lines;
  for (size_t i = 0; i < list.Line_Count(); ++i) lines.push_back(list.Get_Line(i));
  return lines;
}

// A list holding exactly these lines, stored as they are (no split).
inline Line_List List_Of(const Lines& lines) {
  Line_List list;
  for (const std::string& line : lines) list.Add_Line(line);
  return list;
}

}  // namespace tq::testing
