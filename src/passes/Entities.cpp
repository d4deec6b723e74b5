#include "passes/Entities.h"

#include <algorithm>
#include <string>

#include "Tq_Failure.h"
#include "text/replace/Utf8_Letters.h"

namespace tq {

std::vector<Replace_Step> Entity_Steps() {
  std::vector<Replace_Step> steps;
  for (const TReplaceRec& row : Entity_Table)
    steps.push_back(Replace_Step{std::string(row.search), std::string(row.replacement), false});
  return steps;
}

namespace {

[[noreturn]] void Throw_Too_Large() {
  throw Tq_Failure("page too large", "Apply_Entity_Table", "The page would grow past 1 GiB.");
}

// The letter rows as the engine's letter rewrite takes them.
constexpr Utf8_Letters kLetters = Make_Utf8_Letters(Entity_Table, kLetter_Rows);
static_assert(kLetters.starts[0] == 0xC3, "every letter's two-byte form starts with C3");

}  // namespace

bool Utf8_Letter_Entities(std::string_view text, size_t max_bytes, std::string& out,
                          Platform* platform, size_t piece_bytes) {
  return Replace_Utf8_Letters<kLetters>(text, max_bytes, out, platform, piece_bytes,
                                        [] { Throw_Too_Large(); });
}

void Apply_Entity_Table(Line_List& source, const Entity_Options& options) {
  // Exact bytes: the charset is the page's, and no row compares by it.
  const Replace_Step_List steps(Entity_Steps(), *options.charset);
  const Replace_Step_List sign_steps(
      [] {
        std::vector<Replace_Step> rows = Entity_Steps();
        rows.erase(rows.begin(), rows.begin() + kLetter_Rows);
        return rows;
      }(),
      *options.charset);
  // Lines holding breaks of their own are split by the first row, as every row rebuilds the
  // list; split first, the rows run over the page in one go.
  source.Normalise_Lines();
  // Every row's replacement is longer than its search, so the engine may share a long page out
  // in pieces.
  const Replace_Sharing sharing{options.platform, std::max<size_t>(options.chunk_bytes, 1)};
  try {
    if (options.charset->letters == Letter_Bytes::kUtf8) {
      // The letters' bytes are not ASCII, so the lines stay as they are.
      std::string text;
      if (Utf8_Letter_Entities(source.Get_Joined_Text(), options.max_bytes, text, options.platform,
                               options.chunk_bytes))
        source.Take_Joined_Text(std::move(text));
      Apply_Steps(source, sign_steps, options.max_bytes, sharing);
    } else {
      Apply_Steps(source, steps, options.max_bytes, sharing);
    }
  } catch (const Tq_Failure& failure) {
    if (failure.Kind() != "page too large") throw;
    Throw_Too_Large();
  }
}

}  // namespace tq
