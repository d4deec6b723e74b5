/*
 * Judges a name by the platform's first match.
 */
#include "text/File_Exists.h"

namespace tq {

bool File_Exists(Platform& platform, const std::string& name) {
  auto entries = platform.Find_Entries(name, 1);
  // The empty test must precede entries[0].
  return !entries.empty() && entries[0].is_regular_file;
}

}  // namespace tq
