// A page's charset as one value: its names, how a page is found to be in it (the command line,
// a byte order mark, a declaration in the page), how its letters are stored and fold, and the
// form version strings are converted to. The run carries the page's charset to every pass that
// compares, folds, converts or writes; a new charset is one more row of kCharsets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "text/Case_Fold.h"

namespace tq {

// How a charset stores the letters the entity table and the case rules know.
enum class Letter_Bytes : uint8_t {
  kOne_Byte,  // each letter one byte (its Windows-1252 code), folded by the case table
  kUtf8,      // two-byte UTF-8 forms, folded as such; the case table folds the other bytes
};

struct Charset {
  std::array<std::string_view, 2>
      names;                         // what --charset takes, in any letter case; [0] is its name
  std::string_view byte_order_mark;  // a source opening with it is in this charset; empty: none
  // What follows "charset=" (and a quote) in a page that declares it, in any letter case; none
  // for the charset a page is in unless something says otherwise.
  std::array<std::string_view, 2> declarations;
  const Case_Table* case_table;  // the case rules of every byte but the letters of kUtf8
  Letter_Bytes letters;
  Text_Form version_form;  // what version strings become

  std::string_view Name() const { return names[0]; }
};

// The ASCII letters fold, every other byte is itself (a UTF-8 page's table).
inline constexpr Case_Table kCase_Ascii = Make_Case_Table(kUpper_Ascii);

// A page is Windows-1252 unless something says otherwise; its case table is the system's.
inline constexpr Charset kCharset_Windows_1252{
    {"windows-1252", "cp1252"}, {}, {}, &detail::system_case, Letter_Bytes::kOne_Byte,
    Text_Form::kWindows_1252};
inline constexpr Charset kCharset_Utf8{{"utf-8", "utf8"}, "\xEF\xBB\xBF",      {"utf-8", "utf8"},
                                       &kCase_Ascii,      Letter_Bytes::kUtf8, Text_Form::kUtf8};
// Every charset, the default first.
inline constexpr std::array<const Charset*, 2> kCharsets = {&kCharset_Windows_1252, &kCharset_Utf8};

// The charset --charset name stands for (any ASCII letter case); null for one tq does not know.
const Charset* Charset_Named(std::string_view name);
// The charset whose byte order mark bytes open with; null when none does.
const Charset* Charset_Of_Mark(std::string_view bytes);
// The charset text declares: somewhere "charset=" (any ASCII letter case), an optional quote
// (" or '), then one of its declarations; null when it declares none. The first charset of
// kCharsets that some declaration names wins.
const Charset* Declared_Charset(std::string_view text);

// The first charset of kCharsets whose version strings have form.
const Charset& Charset_Of_Version_Form(Text_Form form);

// True when a search needs the letter fold of charset, not its case table alone: the letters
// are UTF-8 and it holds a C3 or C5 byte, a letter's lead.
inline bool Needs_Letter_Fold(std::string_view search, const Charset& charset) {
  return charset.letters == Letter_Bytes::kUtf8 && Needs_Utf8_Fold(search);
}
// Whether a and b are equal ignoring case by charset's rules.
bool Equal_Ignoring_Case(std::string_view a, std::string_view b, const Charset& charset);
// text with every byte replaced by its upper-case counterpart by charset's rules.
std::string Upper_Text(std::string_view text, const Charset& charset);

}  // namespace tq
