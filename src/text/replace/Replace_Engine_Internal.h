// The one-scan replacement engine behind Apply_Replace_Steps, with its tuning open to tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/replace/Aho_Corasick.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

struct Replace_Tuning {
  // A unit up to twice this long is one block; a longer one is cut into blocks of about this
  // size, and a block that grows past twice it is cut again.
  size_t block_bytes = 512;
  size_t dense_entries = Aho_Corasick::kDefault_Dense_Entries;
  int label_bits = 32;  // room between the order labels of neighbouring blocks, as a power of 2
  bool keep_results = true;  // copy the results of short units met before
  // The bookings kept with those results in all; a unit past them is kept without its own.
  size_t kept_bookings = size_t{1} << 18;
};

// Apply_Replace_Steps by the engine, with the steps from first_step up to end_step alone.
void Apply_Replace_Steps_Engine(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                                const Replace_Tuning& tuning, size_t first_step = 0,
                                size_t end_step = SIZE_MAX);

// The result of the steps over a text (of less than 4 GiB) as edits of it: the changed units in
// the order of the text, each with its kind (units whose result was kept share one), and each
// kind's new bytes.
struct Replace_Edits {
  struct Edit {
    uint32_t start, kind;
  };
  struct Kind {
    uint32_t unit_size, bytes_at, bytes_size;
  };
  std::vector<Edit> edits;
  std::vector<Kind> kinds;
  std::string bytes;  // the new bytes of every kind, one after the other
  size_t size = 0;    // the size of the new text
  // Writes the new text (size bytes) to out, from the old text it was made of.
  void Write(const char* old_text, size_t old_size, char* out) const;
};
// The same as edits; false when no step changes anything.
bool Edits_By_Engine(std::string_view text, const Replace_Step_List& steps, size_t max_bytes,
                     const Replace_Tuning& tuning, Replace_Edits& edits, size_t first_step = 0,
                     size_t end_step = SIZE_MAX);

// Apply_Replace_Steps with sharing, with the steps from first up to end alone.
void Apply_Replace_Steps_Shared(std::string& text, const Replace_Step_List& steps, size_t first,
                                size_t end, size_t max_bytes, const Replace_Sharing& sharing);

// The failure Apply_Replace_Steps throws when the text would grow past max_bytes.
[[noreturn]] void Throw_Page_Too_Large(size_t max_bytes);

}  // namespace tq
