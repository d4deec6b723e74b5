// Query_Version_Block on blocks built here, node by node, to reach the lengths
// and layouts that resource compilers never write.
#include <gtest/gtest.h>

#include <random>

#include "platform/Pe_Version.h"
#include "platform/Platform.h"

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

// String values as UTF-8: each code unit sequence becomes its UTF-8 bytes, a unit of an
// unpaired surrogate U+FFFD; the same values as Windows-1252 for comparison.
TEST(Version_Query, StringsAsUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string value;  // UTF-16LE units
    size_t reported;    // wValueLength, in units
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"ASCII", Utf16(u"1.2.3"), 6, "1.2.3", "1.2.3"},
      {"Latin letters", Utf16(u"Gr\u00f6\u00dfe"), 6,
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       "Gr\xF6\xDF"
       "e"},
      {"two-byte and three-byte forms", Utf16(u"\u0100\u20ac\u4e2d"), 4,
       "\xC4\x80\xE2\x82\xAC\xE4\xB8\xAD", "A\x80?"},
      {"last two-byte and first three-byte", Utf16(u"\u07ff\u0800\uffff"), 4,
       "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", "???"},
      {"a pair", Utf16(u"a\xD83D\xDE00z"), 5, "a\xF0\x9F\x98\x80z", "a??z"},
      {"the last pair", Utf16(u"\xDBFF\xDFFF"), 3, "\xF4\x8F\xBF\xBF", "??"},
      {"lone high", Utf16(u"a\xD800z"), 4, "a" + fffd + "z", "a?z"},
      {"lone low", Utf16(u"a\xDC00z"), 4, "a" + fffd + "z", "a?z"},
      {"two highs, then a low", Utf16(u"\xD800\xD801\xDC37"), 4, fffd + "\xF0\x90\x90\xB7", "???"},
      {"low before high", Utf16(u"\xDC00\xD800"), 3, fffd + fffd, "??"},
      {"high at the end of the text", Utf16(u"ab\xD83D"), 4, "ab" + fffd, "ab?"},
      {"high at the reported length", Utf16(u"a\xD83D\xDE00"), 2, "a" + fffd, "a?"},
      {"high before the NUL", Utf16(std::u16string_view(u"a\xD83D\0\xDE00", 4)), 4, "a" + fffd,
       "a?"},
      {"NUL inside", Utf16(std::u16string_view(u"\u00e4\0\u00f6", 3)), 4, "\xC3\xA4", "\xE4"},
      {"odd last byte", Utf16(u"\u00e4") + "\xD8", 200, "\xC3\xA4", "\xE4"},
  };
  for (const Case& c : cases) {
    const std::string block = Block({Node(u"K", 1, c.value, c.reported)});
    EXPECT_EQ(Query_Version_Block(block, "\\StringFileInfo\\T\\K", Text_Form::kUtf8), c.utf8)
        << c.name;
    EXPECT_EQ(Query_Version_Block(block, "\\StringFileInfo\\T\\K", Text_Form::kWindows_1252),
              c.cp1252)
        << c.name;
  }
}

// Keys are compared as text of the query's form: in UTF-8 the path names a non-ASCII key by
// its UTF-8 bytes, and its letters fold as the page's do; binary values stay bytes.
TEST(Version_Query, KeysInTheQuerysForm) {
  const std::string binary("\x01\x00\xE4", 3);
  const std::string block = Block({Text(u"Gr\u00f6\u00dfe", u"v"), Text(u"\u4e2d", u"cjk"),
                                   Text(u"a\xD800", u"lone"), Node(u"B", 0, binary, 3)});
  struct Case {
    const char* name;
    const char* path;
    Text_Form form;
    std::optional<std::string> expected;
  } cases[] = {
      {"UTF-8 key",
       "\\StringFileInfo\\T\\Gr\xC3\xB6\xC3\x9F"
       "e",
       Text_Form::kUtf8, "v"},
      {"UTF-8 key, other case",
       "\\STRINGFILEINFO\\t\\GR\xC3\x96\xC3\x9F"
       "E",
       Text_Form::kUtf8, "v"},
      {"Windows-1252 bytes in a UTF-8 query",
       "\\StringFileInfo\\T\\Gr\xF6\xDF"
       "e",
       Text_Form::kUtf8, kNone},
      {"Windows-1252 key",
       "\\StringFileInfo\\T\\Gr\xF6\xDF"
       "e",
       Text_Form::kWindows_1252, "v"},
      {"UTF-8 bytes in a Windows-1252 query",
       "\\StringFileInfo\\T\\Gr\xC3\xB6\xC3\x9F"
       "e",
       Text_Form::kWindows_1252, kNone},
      {"CJK key", "\\StringFileInfo\\T\\\xE4\xB8\xAD", Text_Form::kUtf8, "cjk"},
      {"key with a lone surrogate", "\\StringFileInfo\\T\\a\xEF\xBF\xBD", Text_Form::kUtf8, "lone"},
      {"binary value", "\\StringFileInfo\\T\\B", Text_Form::kUtf8, binary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query_Version_Block(block, c.path, c.form), c.expected) << c.name;
  }
}

TEST(Version_Query, RootValueIsTheFixedInfo) {
  const std::string block = Block({Text(u"K", u"v")});
  EXPECT_EQ(Query_Version_Block(block, "\\"), std::string(52, '\x11'));
}

// The system platform's queries (the system's own calls on Windows) on values whose reported
// lengths pass the end of the block: the answer holds no byte from past the block. The block
// is laid out as the system hands it over: the resource, then as many bytes again and 4 more
// for the 8-bit answers.
TEST(Version_Query, SystemAnswersStayInTheBlock) {
  const auto platform = Make_System_Platform();
  const std::string text = Utf16(u"abc");  // no NUL: a string reads on to the block's end
  std::string block = Node(
      u"VS_VERSION_INFO", 0, std::string(52, '\x11'), 52,
      {Node(u"StringFileInfo", 1, "", 0, {Node(u"T", 1, "", 0, {Node(u"K", 1, text, 0xFFFF)})}),
       Node(u"VarFileInfo", 1, "", 0, {Node(u"Translation", 0, "\x09\x04\xB0\x04", 0xFFFF)})});
  block.resize(block.size() * 2 + 4, '\0');
  for (const Text_Form form : {Text_Form::kWindows_1252, Text_Form::kUtf8}) {
    for (const char* path : {"\\StringFileInfo\\T\\K", "\\VarFileInfo\\Translation"}) {
      const auto value = platform->Version_Query(block, path, form);
      if (value) {
        EXPECT_LE(value->size(), block.size()) << path;
      }
    }
  }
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
    for (const char* path : paths) {
      Query_Version_Block(bad, path);
      Query_Version_Block(bad, path, Text_Form::kUtf8);
    }
  }
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// Version_Value_At, for a reader handed only where a value starts (the Windows query): the
// value's type, and its end at the reported length or the node's end, whichever is first.
TEST(Version_Value_At, TypeAndEndOfTheValueStartingThere) {
  const std::string binary("v1\x00\xE4", 4);
  const std::string block = Block({Text(u"S", u"text"), Node(u"B", 0, binary, 4),
                                   Node(u"Long", 0, binary, 300), Node(u"Zero", 0, binary, 0)});
  const auto value_of = [&](std::string_view bytes, size_t from) {
    return block.find(std::string(bytes), from);
  };
  const size_t text_at = value_of(Utf16(u"text"), 0);
  const size_t b_at = value_of(binary, 0);
  const size_t long_at = value_of(binary, b_at + 1);
  const size_t zero_at = value_of(binary, long_at + 1);
  const struct {
    const char* name;
    size_t offset;
    std::optional<std::pair<bool, size_t>> expected;  // is_text, end
  } cases[] = {
      {"string value", text_at, std::pair{true, text_at + 10}},
      {"binary value, its length in bytes", b_at, std::pair{false, b_at + 4}},
      {"binary value longer than its node", long_at, std::pair{false, long_at + 4}},
      {"binary value of length 0", zero_at, std::pair{false, zero_at}},
      {"the root's fixed part", 40, std::pair{false, size_t{40 + 52}}},
      {"inside a value", b_at + 1, kNone},
      {"a node's head", b_at - 8, kNone},
      {"past the block", block.size() + 4, kNone},
  };
  ASSERT_EQ(block.substr(40, 4), std::string(4, '\x11'));
  for (const auto& c : cases) {
    const auto got = Version_Value_At(block, c.offset);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->is_text, c.expected->first) << c.name;
    EXPECT_EQ(got->end, c.expected->second) << c.name;
  }
}

}  // namespace
}  // namespace tq
