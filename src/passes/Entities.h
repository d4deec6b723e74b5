// The entity table: German letters and spaced comparison signs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "platform/Platform.h"
#include "text/Charset.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// A row of the entity table: the text searched for and its replacement.
struct TReplaceRec {
  std::string_view search;
  std::string_view replacement;
};

// The 19 rows, applied in this order; the first 7 are the letters, each one byte, its
// Windows-1252 code (which is its code point).
inline constexpr TReplaceRec Entity_Table[19] = {
    {"\xE4", "&auml;"},  {"\xF6", "&ouml;"}, {"\xFC", "&uuml;"},     {"\xC4", "&Auml;"},
    {"\xD6", "&Ouml;"},  {"\xDC", "&Uuml;"}, {"\xDF", "&szlig;"},    {" < ", " &lt; "},
    {" > ", " &gt; "},   {" & ", " &amp; "}, {" <> ", " &lt;&gt; "}, {" <= ", " &lt;= "},
    {" >= ", " &gt;= "}, {"<.", "&lt;."},    {".>", ".&gt;"},        {"[<", "[&lt;"},
    {">]", "&gt;]"},     {"<<", "&lt;&lt;"}, {">>", "&gt;&gt;"},
};
inline constexpr size_t kLetter_Rows = 7;

// The 19 rows as replacement steps, exact bytes.
std::vector<Replace_Step> Entity_Steps();
// The first 7 rows (the letters) applied to a UTF-8 text: C3 A4 becomes "&auml;", as does a
// lone E4 outside any valid sequence; the bytes of every other character stay. False, and out
// untouched, when there is no letter to replace (a page is not copied for nothing). Throws
// Tq_Failure "page too large" when the text would grow past max_bytes.
// With a platform, a long text is worked on in pieces of about piece_bytes at the same time.
bool Utf8_Letter_Entities(std::string_view text, size_t max_bytes, std::string& out,
                          Platform* platform = nullptr, size_t piece_bytes = size_t{1} << 20);
// How Apply_Entity_Table goes about a page.
struct Entity_Options {
  explicit Entity_Options(const Charset& page_charset) : charset(&page_charset) {}
  size_t max_bytes = kMax_Page_Bytes;    // the page may not grow past this
  size_t chunk_bytes = size_t{1} << 20;  // a long page is worked on in pieces of about this
  Platform* platform = nullptr;          // runs the pieces at the same time; null: in turn
  // The page's charset. Of UTF-8 letters: the letter rows match the letters' two-byte forms,
  // and their single bytes only where they stand outside a valid sequence.
  const Charset* charset;
};
// Applies the 19 rows in order over the whole page, exact bytes (the letter rows as the
// charset stores letters). Throws Tq_Failure "page too large" when the page would grow past
// max_bytes.
void Apply_Entity_Table(Line_List& source, const Entity_Options& options);

}  // namespace tq
