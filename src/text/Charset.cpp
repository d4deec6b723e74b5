/*
 * Resolves a page's charset from a name, a byte order mark or a declaration, and compares and
 * upper-cases text by the resulting rules. The lookups walk kCharsets in order and return its
 * shared constants, so the first match wins and callers free nothing. Case work splits on how
 * letters are stored: UTF-8 bytes fold by their neighbours, other bytes through the charset's
 * table.
 */
#include "text/Charset.h"

#include "text/Pattern_Finder.h"

namespace tq {

namespace {

bool Equal_Ascii_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (Lower_Ascii_Char(a[k]) != Lower_Ascii_Char(b[k])) return false;
  return true;
}

}  // namespace

const Charset* Charset_Named(std::string_view name) {
  for (const Charset* charset : kCharsets)
    for (std::string_view known : charset->names)
      if (!known.empty() && Equal_Ascii_Case(name, known)) return charset;
  return nullptr;
}

// Charsets without a mark are skipped because every text starts with the empty string, so the
// default would otherwise always match.
const Charset* Charset_Of_Mark(std::string_view bytes) {
  for (const Charset* charset : kCharsets)
    if (!charset->byte_order_mark.empty() && bytes.starts_with(charset->byte_order_mark))
      return charset;
  return nullptr;
}

const Charset* Declared_Charset(std::string_view text) {
  static constexpr std::string_view kName = "charset=";
  const auto declares = [&](size_t at, std::string_view word) {
    return !word.empty() && text.size() - at >= word.size() &&
           Equal_Ascii_Case(text.substr(at, word.size()), word);
  };
  Pattern_Finder name;
  name.Reset_Ascii_Case(kName);
  for (const Charset* charset : kCharsets) {
    if (charset->declarations[0].empty()) continue;
    for (size_t at = name.Find(text.data(), text.size(), 0); at != Pattern_Finder::kNone;
         at = name.Find(text.data(), text.size(), at + 1)) {
      // A match lies wholly inside text, so value never passes its end and the subtraction in
      // declares cannot wrap. For charset="UTF-8" found at 0, value is 8, then 9 past the quote.
      size_t value = at + kName.size();
      if (value < text.size() && (text[value] == '"' || text[value] == '\'')) ++value;
      for (std::string_view word : charset->declarations)
        if (declares(value, word)) return charset;
    }
  }
  return nullptr;
}

const Charset& Charset_Of_Version_Form(Text_Form form) {
  for (const Charset* charset : kCharsets)
    if (charset->version_form == form) return *charset;
  return kCharset_Windows_1252;
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b, const Charset& charset) {
  if (a.size() != b.size()) return false;
  if (charset.letters == Letter_Bytes::kUtf8) {
    const auto* x = reinterpret_cast<const uint8_t*>(a.data());
    const auto* y = reinterpret_cast<const uint8_t*>(b.data());
    // Folding in place needs no copies: C3 BF and C5 B8 both give C5 B8.
    for (size_t i = 0; i < a.size(); ++i)
      if (Upper_Utf8_At(x, a.size(), i) != Upper_Utf8_At(y, b.size(), i)) return false;
    return true;
  }
  // For Windows-1252 this points at the system's table, so a Set_System_Case at start takes effect
  // here.
  const uint8_t* upper = charset.case_table->upper.data();
  for (size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<uint8_t>(a[i])] != upper[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

std::string Upper_Text(std::string_view text, const Charset& charset) {
  if (charset.letters == Letter_Bytes::kUtf8) return Upper_Utf8(text);
  std::string s(text);
  const uint8_t* upper = charset.case_table->upper.data();
  for (char& c : s) c = static_cast<char>(upper[static_cast<uint8_t>(c)]);
  return s;
}

}  // namespace tq
