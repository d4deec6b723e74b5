// Apply_Replace_Steps (whole and in pieces), the engine under a tuning the input picks, and the
// pass-per-step reference Apply_Replace_Steps_Literal must agree with Replace_All applied step by
// step as defined: the same text, or all of them "page too large".
//
// Input: byte 0 picks the alphabet (low 3 bits), the case mode (bits 3-4: exact, ignoring
// case, mixed, mixed in a UTF-8 page) and the page limit (bits 5-7); byte 1 the engine tuning (bits
// 0-6) and a long text of many words (bit 7); byte 2 the number of steps. Then per step a header
// byte (bits 0-2: search length - 1, bits 3-5: replacement length, 7 meaning the replacement of the
// earlier step that the next byte picks, bit 6: ignore case in the mixed mode, bit 7: the
// replacement is made of earlier searches) followed by the bytes of the search and of the
// replacement. The rest is the text. Every byte of a search, replacement or text stands for the
// symbol of the alphabet at its value modulo the alphabet's size, so overlaps, prefixes and chains
// are common.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Reference_Replace.h"
#include "support/Replace_Oracle.h"
#include "text/Case_Fold.h"
#include "text/replace/Replace_Engine.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace {

using tq::Replace_Step;

using tq::testing::Outcome;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

Outcome As_Defined(const std::string& text, const std::vector<Replace_Step>& steps,
                   size_t max_bytes) {
  return tq::testing::Steps_As_Defined(text, steps, max_bytes);
}

template <typename Run>
Outcome Outcome_Of(Run run, std::string text) {
  try {
    run(text);
  } catch (const tq::Tq_Failure& f) {
    if (f.Kind() != "page too large") {
      std::fprintf(stderr, "unexpected failure kind: %s\n", f.Kind().c_str());
      std::abort();
    }
    return std::nullopt;
  }
  return text;
}

void Print_Escaped(const char* label, std::string_view s) {
  std::fprintf(stderr, "%s \"", label);
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
      std::fputc(c, stderr);
    else
      std::fprintf(stderr, "\\x%02X", c);
  }
  std::fprintf(stderr, "\" (%zu bytes)\n", s.size());
}

void Print_Outcome(const char* label, const Outcome& o) {
  if (o)
    Print_Escaped(label, *o);
  else
    std::fprintf(stderr, "%s page too large\n", label);
}

void Check(const char* name, const Outcome& got, const Outcome& want, const std::string& text,
           const std::vector<Replace_Step>& steps, size_t max_bytes) {
  if (got == want) return;
  std::fprintf(stderr, "%s disagrees with Replace_All step by step; max_bytes %zu\n", name,
               max_bytes);
  Print_Escaped("text", text);
  for (const Replace_Step& s : steps) {
    Print_Escaped(s.ignore_case ? "  step (ignore case) search" : "  step (exact) search",
                  s.search);
    Print_Escaped("    replacement", s.replacement);
  }
  Print_Outcome("want", want);
  Print_Outcome("got ", got);
  std::abort();
}

const std::string_view kAlphabets[7] = {
    "ab$",
    "aA$b",
    "a\xE4\xC4$",
    "ab",
    "a",
    "ab$ x",
    "aA\x9A\x8A\xFF\x9F\xE4\xC4\xF7\xD7",  // pairs the case table folds, and two it does not
};
// In a UTF-8 page: letters in both cases and both leads, the y diaeresis, continuation bytes
// of other characters, lone bytes.
const std::string_view kUtf8_Alphabets[7] = {
    "\xC3\xA4\x84"
    "a",
    "\xC3\xA4\x84$aA",
    "\xC3\xC5\xBF\xB8\xA1\xA0",
    "\xE4\xB8\xAD\xC3\xA4\x84 a",
    "a\xC3\x97\xB7\x9F\xBF",
    "\xC3\xA4\x84\xBF\xC5\xB8"
    "a$",
    "\xC5\x93\x92\xA1\xA0\xBE\xBD\xC3\xE4",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const uint8_t mode = in.Byte();
  const uint8_t tuning_byte = in.Byte();
  const size_t step_count = 1 + in.Byte() % 24;

  // Alphabet 7 is every byte as it is, CR, LF and NUL included.
  const size_t alphabet = mode & 7;
  const int case_mode = (mode >> 3) & 3;  // exact, ignoring case, mixed, mixed in UTF-8
  const bool utf8 = case_mode == 3;
  auto symbol = [&](uint8_t b) {
    if (alphabet == 7) return static_cast<char>(b);
    const std::string_view a = utf8 ? kUtf8_Alphabets[alphabet] : kAlphabets[alphabet];
    return a[b % a.size()];
  };

  // The steps twice: plain for the definition, and as the list the engine takes, where a
  // step may share the replacement of an earlier one.
  const bool many_words = (tuning_byte & 0x80) != 0;
  std::vector<Replace_Step> steps;
  std::vector<size_t> shares;  // per step: the earlier step whose replacement it takes, or itself
  for (size_t i = 0; i < step_count && !in.Done(); ++i) {
    const uint8_t header = in.Byte();
    Replace_Step step;
    for (size_t n = 1 + (header & 7); n > 0; --n) step.search += symbol(in.Byte());
    const size_t replacement_length = (header >> 3) & 7;
    size_t shared = i;
    if (replacement_length == 7 && i > 0) {
      shared = in.Byte() % i;
      step.replacement = steps[shared].replacement;
    }
    for (size_t n = 0; n < replacement_length && shared == i; ++n) {
      const uint8_t b = in.Byte();
      // A value made of earlier searches (its own included) chains and nests.
      if ((header & 0x80) && (b & 1))
        step.replacement += i > 0 ? steps[(b >> 1) % i].search : step.search;
      else
        step.replacement += symbol(b);
    }
    // With the long text of many words no step lengthens the text: the work stays small
    // whatever the steps, since the engine does not stop a growing text early.
    if (many_words && step.replacement.size() > step.search.size()) {
      step.replacement.resize(step.search.size());
      shared = i;
    }
    step.ignore_case = case_mode == 0 ? false : case_mode == 1 ? true : (header & 0x40) != 0;
    steps.push_back(std::move(step));
    shares.push_back(shared);
  }
  // A UTF-8 page for this input only.
  tq::Replace_Step_List list(utf8 ? tq::kCharset_Utf8 : tq::kCharset_Windows_1252);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (shares[i] == i)
      list.Add(steps[i].search, steps[i].replacement, steps[i].ignore_case);
    else
      list.Add_With_Replacement_Of(steps[i].search, shares[i], steps[i].ignore_case);
  }
  std::string text;
  for (char c : in.Rest()) text += symbol(static_cast<uint8_t>(c));
  if (many_words) {
    // Thousands of distinct words between "|" bytes, the text among them now and then: the
    // engine's cache of units fills, grows its table and gives up on look-ups that rarely hit.
    const std::string given = text;
    text.clear();
    for (uint32_t i = 0; i < 5000; ++i) {
      for (uint32_t v = i * 7919u % 65536u, n = 0; n < 3; ++n, v /= 41)
        text += symbol(static_cast<uint8_t>(v % 41));
      text += '|';
      if (i % 64 == 0) text += given;
    }
  }

  // The limit: close above the text, so that growth fails in any step, or roomy.
  const int limit_mode = mode >> 5;
  const size_t max_bytes = limit_mode < 4   ? text.size() + static_cast<size_t>(limit_mode) * 7
                           : limit_mode < 6 ? size_t{4096}
                                            : size_t{1} << 16;

  // The tunings the engine's tests force, and a few more: tiny blocks split and merge often,
  // few dense entries send the automaton to its sparse rows, no label room relabels.
  static const size_t kBlock_Bytes[8] = {512, 1, 2, 3, 5, 16, 64, 2};
  static const size_t kDense_Entries[4] = {tq::Aho_Corasick::kDefault_Dense_Entries, 0, 8, 64};
  static const int kLabel_Bits[4] = {32, 0, 1, 4};
  tq::Replace_Tuning tuning;
  tuning.block_bytes = kBlock_Bytes[tuning_byte & 7];
  tuning.dense_entries = kDense_Entries[(tuning_byte >> 3) & 3];
  tuning.label_bits = kLabel_Bits[(tuning_byte >> 5) & 3];
  tuning.keep_results = (text.size() & 2) == 0;
  // Few bookings kept: kept units past them are worked out again for their copies' bookings.
  if ((text.size() & 4) != 0) tuning.kept_bookings = 2;

  const Outcome want = utf8 ? tq::testing::Steps_As_Defined_Utf8(text, steps, max_bytes)
                            : As_Defined(text, steps, max_bytes);
  Check("Apply_Replace_Steps_Literal",
        Outcome_Of(
            [&](std::string& t) { tq::testing::Apply_Replace_Steps_Literal(t, list, max_bytes); },
            text),
        want, text, steps, max_bytes);
  Check("Apply_Replace_Steps",
        Outcome_Of([&](std::string& t) { tq::Apply_Replace_Steps(t, list, max_bytes); }, text),
        want, text, steps, max_bytes);
  Check("Apply_Replace_Steps_Engine",
        Outcome_Of(
            [&](std::string& t) { tq::Apply_Replace_Steps_Engine(t, list, max_bytes, tuning); },
            text),
        want, text, steps, max_bytes);
  // Shared out in pieces (in turn), of a size the tuning byte picks.
  static const size_t kPiece_Bytes[4] = {1, 3, 16, 256};
  const tq::Replace_Sharing sharing{nullptr,
                                    kPiece_Bytes[(tuning_byte >> 7) + 2 * (text.size() & 1)]};
  Check("Apply_Replace_Steps in pieces",
        Outcome_Of([&](std::string& t) { tq::Apply_Replace_Steps(t, list, max_bytes, sharing); },
                   text),
        want, text, steps, max_bytes);
  // Over a line list, whose lines are split after each step bringing a break (alphabet 7 holds
  // CR, LF and NUL): against the steps one by one, each followed by the split. The text's first
  // line, put back, holds the breaks of its own that the first step meets.
  auto over_list = [&](bool by_engine) -> Outcome {
    tq::Line_List lines;
    lines.Set_From_Text(text);
    if (lines.Line_Count() > 0 && (tuning_byte & 1)) lines.Put_Line(0, text.substr(0, 8));
    try {
      if (by_engine)
        tq::Apply_Steps(lines, list, max_bytes, sharing);
      else
        tq::testing::Apply_Steps_One_By_One(lines, list, max_bytes);
    } catch (const tq::Tq_Failure& f) {
      if (f.Kind() != "page too large") std::abort();
      return std::nullopt;
    }
    return lines.Get_Joined_Text();
  };
  Check("Apply_Steps over lines", over_list(true), over_list(false), text, steps, max_bytes);
  return 0;
}
