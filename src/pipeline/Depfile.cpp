#include "pipeline/Depfile.h"

#include <algorithm>

namespace tq {

namespace {

// Forward slashes, then the parts of the path after its root, with "." and ".." settled.
std::string Normal_Path(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  // The root: a drive ("C:/"), a network share's leading "//" or "/", kept as it is.
  size_t root = 0;
  if (path.size() >= 2 && path[1] == ':')
    root = path.size() > 2 && path[2] == '/' ? 3 : 2;
  else if (path.starts_with("//"))
    root = 2;
  else if (path.starts_with("/"))
    root = 1;
  std::vector<std::string> parts;
  for (size_t at = root; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (root == 0)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out = path.substr(0, root);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out;
}

std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '#')
      out += '\\';
    else if (c == '$')
      out += '$';
    out += c;
  }
  return out;
}

}  // namespace

std::string Dependency_Name(const std::string& full_path, const std::string& folder) {
  const std::string name = Normal_Path(full_path);
  std::string base = Normal_Path(folder);
  if (base.empty()) return name;
  if (base.back() != '/') base += '/';
  if (name.size() > base.size() && name.compare(0, base.size(), base) == 0)
    return name.substr(base.size());
  return name;
}

bool Depfile_Text(const std::string& target, const std::vector<std::string>& names,
                  std::string& text, std::string&) {
  std::string t = target;
  std::replace(t.begin(), t.end(), '\\', '/');
  text = Escaped(t) + ":";
  for (const std::string& name : names) text += " \\\r\n " + Escaped(name);
  text += "\r\n";
  for (const std::string& name : names) text += Escaped(name) + ":\r\n";
  return true;
}

}  // namespace tq
