/*
 * Builds the text of a make rule from the paths a run noted, in a form both make and ninja read
 * back as the same names. Depfile_Names normalizes, shortens and deduplicates the paths through
 * Dependency_Name, and Depfile_Text then refuses names that escaping cannot save and escapes the
 * rest. Check_Ninja_Pieces covers the characters Depfile_Text lets through but ninja splits at,
 * which takes a look at the disk. Failures come back as false with a full sentence in error.
 */
#include "pipeline/Depfile.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace tq {

namespace {

// Names holding these are not refused outright: they matter only when a piece between them exists
// as a file.
constexpr std::string_view kNinja_Ends = "\"&'*<>?^`";

// Forward slashes (unless the path is from the root "/"), then the parts of the path after
// its root, with "." and ".." settled.
std::string Normal_Path(std::string path) {
  // A Windows share such as "\\srv\x" does not start with "/", so it becomes "//srv/x" before the
  // root is measured.
  if (!path.starts_with("/")) std::replace(path.begin(), path.end(), '\\', '/');
  // The root: a drive ("C:/"), a network share's leading "//" or "/", kept as it is.
  size_t root = 0;
  // "C:/a" has a root of 3 characters, while "C:a" and "C:" have one of 2.
  if (path.size() >= 2 && path[1] == ':')
    root = path.size() > 2 && path[2] == '/' ? 3 : 2;
  else if (path.starts_with("//"))
    root = 2;
  else if (path.starts_with("/"))
    root = 1;
  std::vector<std::string> parts;
  // at may equal the size, which gives one last empty part that is skipped, so a trailing slash
  // vanishes. An empty path gives an empty result.
  for (size_t at = root; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      // A ".." removes the part before it: "/a/b/../c" becomes "/a/c". With nothing to remove it
      // is dropped after a root, but kept in a relative path, where "../x" still means something.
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

// A name make treats as a special target when it is a rule's target (".IGNORE",
// ".SECONDEXPANSION", ...): a dot and capitals.
bool Special_Target(std::string_view name) {
  // A lone "." does not count, and one lowercase letter or digit is enough to make the name
  // ordinary.
  return name.size() > 1 && name[0] == '.' && std::all_of(name.begin() + 1, name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || c == '_';
         });
}

// The name after any leading "./": make drops them before it looks at the name.
std::string_view Without_Dot_Slash(std::string_view name) {
  // Extra slashes go too, so ".//~x" is tested as "~x" and cannot hide its leading character.
  while (name.starts_with("./")) {
    name.remove_prefix(2);
    while (name.starts_with("/")) name.remove_prefix(1);
  }
  return name;
}

// Gives "=" as "=" (byte 0x3D) in quotes, but only the byte number for control bytes and those
// from 0x7F up, which may be just part of a character.
std::string Char_Named(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string byte = "byte 0x";
  byte += kHex[c >> 4];
  byte += kHex[c & 15];
  if (c < 0x20 || c >= 0x7F) return byte;
  std::string named = "\"";
  named += static_cast<char>(c);
  return named + "\" (" + byte + ")";
}

// Why make or ninja cannot be given name, naming the character; nullopt when it can.
std::optional<std::string> Refusal(const std::string& name) {
  const std::string_view bare = Without_Dot_Slash(name);
  if (bare.starts_with("~"))
    return "make would read its leading " + Char_Named('~') + " as a home folder";
  if (Special_Target(bare)) return "make would read it as a special target";
  // The tests look at the raw name, before Escaped adds anything. Spaces, "#", ":" and "$" are
  // mostly accepted because escaping handles them.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F)
      return "make and ninja would end the name or the rule at its " + Char_Named(c);
    switch (c) {
      case '=': return "make would read its " + Char_Named(c) + " as setting a variable";
      case ';': return "make would read its " + Char_Named(c) + " as the start of a recipe";
      case '|': return "make would read its " + Char_Named(c) + " as the start of order-only names";
      case '\\': {
        size_t end = i;
        while (end < name.size() && name[end] == '\\') ++end;
        if (end == name.size() || std::string_view(" #:$").find(name[end]) != std::string::npos)
          return "make and ninja read a " + Char_Named(c) +
                 " before a space, \"#\", \":\" or \"$\" or at the end of a name differently";
        i = end - 1;
        break;
      }
      case ' ':
        if (i + 1 == name.size()) return "make would drop its " + Char_Named(c) + " at the end";
        break;
      case ':':
        if (i + 1 == name.size())
          return "ninja would read its " + Char_Named(c) + " at the end as the rule's colon";
        break;
      case '[':
        if (name.find(']', i + 1) != std::string::npos)
          return "make would read its " + Char_Named(c) + " as the start of a wildcard";
        break;
      default: break;
    }
  }
  // make's archive member: "lib(member)".
  const size_t open = name.find('(');
  // "lib(member)" is refused, but "(a)", with nothing before the parenthesis, and "f()", with
  // nothing inside, pass.
  if (open != std::string::npos && open > 0 && name.back() == ')' && name.size() > open + 2)
    return "make would read its " + Char_Named('(') + " as naming an archive member";
  return std::nullopt;
}

// The name as make and ninja read it back; as_target for a rule's target, where a "%"
// would make the rule a pattern.
std::string Escaped(const std::string& name, bool as_target) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '#' || c == ':' || (c == '%' && as_target))
      out += '\\';
    else if (c == '$')
      out += '$';
    out += c;
  }
  return out;
}

// A target and its colon; make reads "&:" as grouped targets.
std::string Rule_Start(const std::string& name) {
  // A target ending in "&" gets a space before its colon, so the two do not join into "&:".
  return Escaped(name, true) + (name.ends_with('&') ? " :" : ":");
}

}  // namespace

std::string Dependency_Name(const std::string& full_path, const std::string& folder) {
  const std::string name = Normal_Path(full_path);
  std::string base = Normal_Path(folder);
  if (base.empty()) return name;
  // The closing slash keeps folder "/w" from matching "/work/a.tq". A root folder already ends
  // with one.
  if (base.back() != '/') base += '/';
  if (name.size() > base.size() && name.compare(0, base.size(), base) == 0) {
    std::string relative = name.substr(base.size());
    // Inside "/w", "/w/a.tq" becomes "a.tq", but "/w/~a" stays full, since the leading "/" stops
    // make from reading the "~" specially.
    if (!relative.starts_with("~") && !Special_Target(relative)) return relative;
  }
  return name;
}

std::vector<std::string> Depfile_Names(const std::vector<std::string>& full_paths,
                                       const std::string& folder, bool source_first) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const std::string& full : full_paths) {
    std::string name = Dependency_Name(full, folder);
    // seen keeps its own copy, so name can still be moved into names afterwards.
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  // The offset keeps the source out of the sort; the empty test stops it from stepping past the
  // end of an empty list.
  std::sort(names.begin() + (source_first && !names.empty() ? 1 : 0), names.end());
  return names;
}

bool Depfile_Text(const std::string& target, const std::vector<std::string>& names,
                  std::string& text, std::string& error) {
  std::string t = target;
  // Only the target is changed here. Backslashes in names are left alone and judged by Refusal.
  std::replace(t.begin(), t.end(), '\\', '/');
  if (auto why = Refusal(t)) {
    error = "The depfile cannot name the target \"" + t + "\": " + *why + ".";
    return false;
  }
  // Every name is checked before text is touched, so a failure leaves text as it was.
  for (const std::string& name : names) {
    if (auto why = Refusal(name)) {
      error = "The depfile cannot name \"" + name + "\": " + *why + ".";
      return false;
    }
  }
  text = Rule_Start(t);
  // For target "o.html" and name "a.tq" the text is "o.html: \", then " a.tq", then the empty rule
  // "a.tq:".
  for (const std::string& name : names) text += " \\\r\n " + Escaped(name, false);
  text += "\r\n";
  for (const std::string& name : names) text += Rule_Start(name) + "\r\n";
  return true;
}

std::vector<std::string> Ninja_Pieces(const std::string& name) {
  std::vector<std::string> pieces;
  if (name.find_first_of(kNinja_Ends) == std::string::npos) return pieces;
  for (size_t at = 0; at <= name.size();) {
    size_t end = name.find_first_of(kNinja_Ends, at);
    if (end == std::string::npos) end = name.size();
    // Neighbouring or outer end characters give no empty pieces: "a&&b" yields "a" and "b", and a
    // name of such characters alone yields none.
    if (end > at) pieces.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

bool Check_Ninja_Pieces(Platform& platform, const std::string& folder,
                        const std::vector<std::string>& names, std::string& error) {
  for (const std::string& name : names) {
    for (const std::string& piece : Ninja_Pieces(name)) {
      // A piece with a root of its own is looked up as it stands, the others inside folder, since
      // names are relative to it.
      const bool full = piece.starts_with("/") || (piece.size() >= 2 && piece[1] == ':');
      const std::string path = full ? piece : folder + "/" + piece;
      if (!platform.Find_Entries(path, 1).empty()) {
        // Pieces exist only when name holds an end character, so the search cannot fail here. The
        // message names the first one, whichever piece was found.
        const char c = name[name.find_first_of(kNinja_Ends)];
        error = "The depfile cannot name \"" + name + "\": ninja would read its " +
                Char_Named(static_cast<unsigned char>(c)) + " as the end of a name, and \"" +
                piece + "\", a name it would read, exists.";
        return false;
      }
    }
  }
  return true;
}

}  // namespace tq
