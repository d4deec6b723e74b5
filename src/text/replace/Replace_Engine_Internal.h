// The one-scan replacement engine behind Apply_Replace_Steps, with its tuning open to tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/replace/Aho_Corasick.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

struct Replace_Tuning {
  // A unit up to twice this long is short; a longer one, or a short one grown past eight times
  // this, is worked on in blocks of about this size.
  size_t block_bytes = 512;
  size_t dense_entries = Aho_Corasick::kDefault_Dense_Entries;
  int label_bits = 32;  // room between the order labels of neighbouring blocks, as a power of 2
};

// Apply_Replace_Steps by the engine, whatever the steps.
void Apply_Replace_Steps_Engine(std::string& text, const Replace_Step_List& steps, size_t max_bytes,
                                const Replace_Tuning& tuning);

// The failure Apply_Replace_Steps throws when the text would grow past max_bytes.
[[noreturn]] void Throw_Page_Too_Large(size_t max_bytes);

}  // namespace tq
