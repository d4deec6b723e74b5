// Query_Version_Block on blocks built here, node by node, to reach the lengths
// and layouts that resource compilers never write.
#include <gtest/gtest.h>

#include <random>

#include "platform/Pe_Version.h"

namespace tq {
namespace {

std::string Utf16(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

void Pad4(std::string& s) { s.resize((s.size() + 3) & ~size_t{3}, '\0'); }

void Put16(std::string& s, size_t at, size_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

// A node: header, key, padding, value, padding, children (each padded to 4).
// wLength is the node's real length unless given.
std::string Node(std::u16string_view key, int type, std::string_view value, size_t value_length,
                 std::initializer_list<std::string> children = {}, int length = -1) {
  std::string n(6, '\0');
  Put16(n, 2, value_length);
  Put16(n, 4, static_cast<size_t>(type));
  n += Utf16(key) + std::string(2, '\0');
  Pad4(n);
  n += value;
  for (const std::string& child : children) {
    Pad4(n);
    n += child;
  }
  Put16(n, 0, length < 0 ? n.size() : static_cast<size_t>(length));
  return n;
}

// A string node whose reported length counts the text and its NUL.
std::string Text(std::u16string_view key, std::u16string_view text) {
  return Node(key, 1, Utf16(text) + std::string(2, '\0'), text.size() + 1);
}

// A root with one string table "T" holding the given nodes.
std::string Block(std::initializer_list<std::string> strings) {
  std::string table = Node(u"T", 1, "", 0);
  for (const std::string& s : strings) {
    Pad4(table);
    table += s;
  }
  Put16(table, 0, table.size());
  return Node(u"VS_VERSION_INFO", 0, std::string(52, '\x11'), 52,
              {Node(u"StringFileInfo", 1, "", 0, {table})});
}

constexpr auto kNone = std::nullopt;

TEST(Version_Query, LengthsAndLayouts) {
  const std::string binary("\x00\x01\x00\x02", 4);
  struct Case {
    const char* name;
    std::string block;
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"plain string", Block({Text(u"K", u"value")}), "\\StringFileInfo\\T\\K", "value"},
      {"reported length 0 is empty", Block({Node(u"K", 1, Utf16(u"abc"), 0)}),
       "\\StringFileInfo\\T\\K", ""},
      {"cut at the first NUL", Block({Node(u"K", 1, Utf16(u"ab\0cd"), 5)}),
       "\\StringFileInfo\\T\\K", "ab"},
      {"cut at the reported length", Block({Node(u"K", 1, Utf16(u"abcdef"), 3)}),
       "\\StringFileInfo\\T\\K", "abc"},
      {"reported length past the node", Block({Node(u"K", 1, Utf16(u"abc"), 500)}),
       "\\StringFileInfo\\T\\K", "abc"},
      {"odd last byte of a string", Block({Node(u"K", 1, Utf16(u"ab") + "c", 200)}),
       "\\StringFileInfo\\T\\K", "ab"},
      {"binary keeps its NULs", Block({Node(u"B", 0, binary, 4)}), "\\StringFileInfo\\T\\B",
       binary},
      {"binary cut at the node", Block({Node(u"B", 0, binary, 300)}), "\\StringFileInfo\\T\\B",
       binary},
      {"binary of length 0", Block({Node(u"B", 0, binary, 0)}), "\\StringFileInfo\\T\\B", ""},
      {"any non-zero type is text", Block({Node(u"K", 7, Utf16(u"hi"), 2)}),
       "\\StringFileInfo\\T\\K", "hi"},
      {"wLength 0 ends the level", Block({Node(u"A", 1, "", 0, {}, 0), Text(u"K", u"v")}),
       "\\StringFileInfo\\T\\K", kNone},
      {"wLength below a header ends the level",
       Block({Node(u"A", 1, "", 0, {}, 4), Text(u"K", u"v")}), "\\StringFileInfo\\T\\K", kNone},
      {"child past its parent ends the level",
       Block({Node(u"A", 1, "", 0, {}, 0x7000), Text(u"K", u"v")}), "\\StringFileInfo\\T\\K",
       kNone},
      {"key without NUL ends the level", Block({Node(u"AB", 1, "", 0, {}, 8), Text(u"K", u"v")}),
       "\\StringFileInfo\\T\\K", kNone},
      {"nodes before the damage still count",
       Block({Text(u"K", u"v"), Node(u"A", 1, "", 0, {}, 0x7000)}), "\\StringFileInfo\\T\\K", "v"},
      {"first of two equal keys", Block({Text(u"k", u"one"), Text(u"K", u"two")}),
       "\\StringFileInfo\\T\\K", "one"},
      {"no prefix of a key", Block({Text(u"Key", u"v")}), "\\StringFileInfo\\T\\Ke", kNone},
      {"no key as prefix", Block({Text(u"Ke", u"v")}), "\\StringFileInfo\\T\\Key", kNone},
      {"a value is no level", Block({Text(u"K", u"v")}), "\\StringFileInfo\\T\\K\\K", kNone},
      {"root key is not checked",
       Node(u"ANYTHING", 0, "", 0, {Node(u"S", 1, "", 0, {Text(u"K", u"v")})}), "\\S\\K", "v"},
      {"root past the block", Block({Text(u"K", u"v")}).substr(0, 60), "\\", kNone},
      {"empty block", "", "\\", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(Query_Version_Block(c.block, c.path), c.expected) << c.name;
}

TEST(Version_Query, RootValueIsTheFixedInfo) {
  const std::string block = Block({Text(u"K", u"v")});
  EXPECT_EQ(Query_Version_Block(block, "\\"), std::string(52, '\x11'));
}

// Every prefix of a block, its root length set to the prefix so that the walk
// goes on into cut nodes, and random byte damage: answers or nothing, no faults.
TEST(Version_Query, DamagedBlocksNeverFault) {
  const std::string good =
      Block({Text(u"Company", u"Example"), Node(u"B", 0, "\x01\x02\x03", 3), Text(u"K", u"value")});
  const char* const paths[] = {"\\", "\\StringFileInfo\\T\\K", "\\StringFileInfo\\T\\B",
                               "\\StringFileInfo\\T\\Missing"};
  for (size_t length = 0; length <= good.size(); ++length) {
    std::string cut = good.substr(0, length);
    if (length >= 2) Put16(cut, 0, length);
    for (const char* path : paths) {
      const auto value = Query_Version_Block(cut, path);
      if (value && length < good.size() && std::string(path) == "\\StringFileInfo\\T\\K") {
        EXPECT_EQ(std::string("value").compare(0, value->size(), *value), 0) << length;
      }
    }
  }
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string bad = good;
    for (int i = 0; i < 4; ++i) bad[random() % bad.size()] = static_cast<char>(random());
    for (const char* path : paths) Query_Version_Block(bad, path);
  }
}

}  // namespace
}  // namespace tq
