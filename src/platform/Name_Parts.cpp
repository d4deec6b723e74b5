/*
 * Cuts names as plain text, without asking the file system. Dir_Part and File_Name_Part share one
 * cut, so the two joined give the name back.
 */
#include "platform/Name_Parts.h"

namespace tq {

namespace {
#ifdef _WIN32
// With ":" here, "C:x" splits into "C:" and "x".
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/\\";
#endif

size_t After_Last_Separator(const std::string& name) {
  size_t p = name.find_last_of(kSeparators);
  return p == std::string::npos ? 0 : p + 1;
}
}  // namespace

std::string Dir_Part(const std::string& name) { return name.substr(0, After_Last_Separator(name)); }

std::string File_Name_Part(const std::string& name) {
  return name.substr(After_Last_Separator(name));
}

std::string Ext_Part(const std::string& name) {
  size_t dot = name.find_last_of('.');
  // In "a.b/c" the dot at 1 lies before the cut at 4, so it belongs to a folder.
  if (dot == std::string::npos || dot < After_Last_Separator(name)) return std::string();
  return name.substr(dot);
}

bool Rooted_Name(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
#ifdef _WIN32
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
#else
  return false;
#endif
}

}  // namespace tq
