// Reading version resources out of the PE fixtures in tests/data/pe (see its
// README.md), looking values up in them, and surviving damaged files and blocks.
#include "platform/Pe_Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace tq {
namespace {

// A file in memory that may claim to be longer than its contents (the rest
// reads as zero) and counts what is read from it.
class String_File : public Read_Only_File {
 public:
  // The larger of the two sizes wins, so a claim can lengthen the file but never cut it. data_
  // must stay declared before size_: members are initialized in declaration order, and size_ is
  // worked out from the string already moved into data_.
  explicit String_File(std::string data, uint64_t size = 0)
      : data_(std::move(data)), size_(std::max<uint64_t>(size, data_.size())) {}
  uint64_t Size() const override { return size_; }
  // Succeeds only if the whole range lies within the claimed size; a refused read leaves the
  // buffer untouched.
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    // Counted ahead of the range check, so refused reads add to both totals as well.
    ++reads;
    bytes_read += count;
    // Subtracting instead of adding offset and count keeps a huge offset from wrapping round. With
    // a size of 100 and an offset of 90, a count of 20 exceeds the 10 bytes left and is refused.
    if (offset > size_ || count > size_ - offset) return false;
    // Everything is zeroed first and the real bytes are laid over it, so a read that straddles the
    // end of the contents gets data followed by zeros.
    std::memset(buffer, 0, count);
    // A read that begins past the contents must skip the copy, because std::string::copy throws
    // when its position is beyond the size.
    if (offset < data_.size()) {
      const auto at = static_cast<size_t>(offset);  // below the size of a string here
      data_.copy(static_cast<char*>(buffer), std::min(count, data_.size() - at), at);
    }
    return true;
  }
  int reads = 0;
  uint64_t bytes_read = 0;

 private:
  std::string data_;
  uint64_t size_;
};

std::string Load_Fixture(const std::string& name) {
  // Binary mode keeps Windows from translating line ends, which would shift the offsets in the
  // file.
  std::ifstream in(std::string(TQ_TEST_DATA_DIR) + "/pe/" + name, std::ios::binary);
  // An ASSERT cannot be used in a function that returns a value, so a missing fixture is reported
  // here and the caller goes on with an empty string.
  EXPECT_TRUE(in) << "missing fixture " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> Block_Of(const std::string& contents) {
  String_File file(contents);
  return Read_Pe_Version_Block(file);
}

// What the page gets for a key: the first translation pair picks the table.
std::optional<std::string> Value_For_Page(const std::string& block, const std::string& key) {
  const auto translation = Query_Version_Block(block, "\\VarFileInfo\\Translation");
  // A pair takes four bytes, two little-endian words: the language, then the code page. Anything
  // shorter cannot name a table.
  if (!translation || translation->size() < 4) return std::nullopt;
  // Read as unsigned, because a plain char above 0x7F could turn negative and spoil the words. The
  // bytes 07 0C E4 04 give 0C07 and 04E4, hence the table 0C0704E4.
  const auto* t = reinterpret_cast<const unsigned char*>(translation->data());
  // Eight hex digits and the closing NUL; two bytes never make more than four digits, so the text
  // fits.
  char table[9];
  std::snprintf(table, sizeof table, "%04X%04X", t[0] | t[1] << 8, t[2] | t[3] << 8);
  auto value = Query_Version_Block(block, std::string("\\StringFileInfo\\") + table + "\\" + key);
  // Cuts the value at its first NUL. c_str() is always terminated, so a value without a NUL keeps
  // its full length.
  if (value) value->resize(std::strlen(value->c_str()));
  return value;
}

// Stands for a value that is not found, which the tables keep apart from one that is found but
// empty.
constexpr auto kNone = std::nullopt;

// Only the first pair is tried: second_translation_x64.exe holds its key under the second pair and
// so yields nothing. The expected bytes are Windows-1252, with a question mark for a character
// that has no byte there.
TEST(Pe_Version_Fixtures, PageValuesThroughTheFirstTranslation) {
  struct Case {
    const char* file;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"de_three_keys_x64.exe", "X_Version_Info", "1.2.3.4"},
      {"de_three_keys_x64.exe", "X_Release_Info", "Release 7"},
      {"de_three_keys_x64.exe", "X_DateTime_Info", "2024-05-06 07:08:09"},
      {"de_three_keys_x86.exe", "X_DateTime_Info", "2024-05-06 07:08:09"},
      {"de_three_keys_x64.dll", "X_Release_Info", "Release 7"},
      {"us_three_keys_x86.exe", "X_Version_Info", "2.0 beta"},
      {"us_three_keys_x86.exe", "X_Release_Info", "Spring"},
      {"us_three_keys_x86.exe", "X_DateTime_Info", "2023-12-31 23:59:58"},
      {"us_three_keys_x86.dll", "X_Version_Info", "2.0 beta"},
      {"second_translation_x64.exe", "X_Version_Info", kNone},
      {"missing_key_x64.exe", "X_Version_Info", "3.1"},
      {"missing_key_x64.exe", "X_Release_Info", kNone},
      {"missing_key_x64.exe", "X_DateTime_Info", ""},
      {"no_translation_x64.exe", "X_Version_Info", kNone},
      {"non_ascii_x64.exe", "X_Version_Info", "J\xF6rg"},
      {"non_ascii_x64.exe", "X_Release_Info", "\x80 5 \x96 \x93quoted\x94"},
      {"non_ascii_x64.exe", "X_DateTime_Info", "??"},
      {"quirks_x64.exe", "X_Version_Info", "first of two equal keys"},
      {"quirks_x64.exe", "X_Release_Info", "second key of the first table"},
      {"quirks_x64.exe", "X_DateTime_Info", kNone},
  };
  for (const Case& c : cases) {
    const auto block = Block_Of(Load_Fixture(c.file));
    // The block is dereferenced next, so an empty one has to end the test here.
    ASSERT_TRUE(block) << c.file;
    EXPECT_EQ(Value_For_Page(*block, c.key), c.expected) << c.file << " " << c.key;
  }
}

// Paths match without regard to case and put up with a missing leading backslash or doubled and
// trailing ones, but each part must match a key in full: X_Version does not find X_Version_Info.
TEST(Pe_Version_Fixtures, QueriesByPath) {
  // Some literals below are split after a hex escape, because an escape swallows all hex digits
  // that follow: \xDF joined to the letter e would be read as one number too large for a char.
  struct Case {
    const char* file;
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"de_three_keys_x64.exe", "\\VarFileInfo\\Translation", std::string("\x07\x0C\xE4\x04", 4)},
      {"second_translation_x64.exe", "\\VarFileInfo\\Translation",
       std::string("\x09\x04\xB0\x04\x07\x0C\xE4\x04", 8)},
      {"second_translation_x64.exe", "\\StringFileInfo\\0C0704E4\\X_Version_Info",
       "only under the second pair"},
      {"de_three_keys_x64.exe", "\\stringfileinfo\\0c0704e4\\x_version_info", "1.2.3.4"},
      {"de_three_keys_x64.exe", "StringFileInfo\\\\0C0704E4\\X_Version_Info\\", "1.2.3.4"},
      {"de_three_keys_x64.exe", "\\StringFileInfo\\0C0704E4\\X_Version", kNone},
      {"de_three_keys_x64.exe", "\\StringFileInfo\\0C0704E4\\X_Version_Info_", kNone},
      {"de_three_keys_x64.exe", "\\StringFileInfo\\0C07\\X_Version_Info", kNone},
      {"de_three_keys_x64.exe", "\\StringFileInfo\\040904B0\\X_Version_Info", kNone},
      {"de_three_keys_x64.exe", "\\VarFileInfo", ""},
      {"no_translation_x64.exe", "\\VarFileInfo\\Translation", kNone},
      {"non_ascii_x64.exe", "\\StringFileInfo\\0C0704E4\\BestFit", "AlA-"},
      {"non_ascii_x64.exe", "\\StringFileInfo\\0C0704E4\\Astral", "a??z"},
      {"non_ascii_x64.exe", "\\StringFileInfo\\0C0704E4\\LoneSurrogate", "a?z"},
      {"non_ascii_x64.exe", "\\StringFileInfo\\0C0704E4\\NoByte", "?O"},
      {"non_ascii_x64.exe",
       "\\StringFileInfo\\0C0704E4\\Gr\xF6\xDF"
       "e",
       "gro\xDF"},
      // Keys fold by the Windows-1252 table: o-umlaut pairs with its capital, sharp s stays.
      {"non_ascii_x64.exe",
       "\\StringFileInfo\\0C0704E4\\GR\xD6\xDF"
       "E",
       "gro\xDF"},
      {"non_ascii_x64.exe", "\\StringFileInfo\\0C0704E4\\GROESSE", kNone},
      // Lengths no resource compiler writes (see crafted_block.py).
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\ZeroLength", ""},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\NulInside", "ab"},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\Short", "abc"},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\LongNul", "abc"},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\LongNoNul", "abc"},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\InBytes", "abc"},
      {"crafted_x64.exe", "\\StringFileInfo\\040904B0\\Dup", "first"},
      {"crafted_x64.exe", "\\StringFileInfo\\T0\\K", kNone},
      {"crafted_x64.exe", "\\StringFileInfo\\T1\\K", kNone},
      {"crafted_x64.exe", "\\StringFileInfo\\T2\\K", kNone},
      // Equal table names: the first table answers, even for a key only the second has.
      {"quirks_x64.exe", "\\StringFileInfo\\040704E4\\X_DateTime_Info", kNone},
  };
  for (const Case& c : cases) {
    const auto block = Block_Of(Load_Fixture(c.file));
    ASSERT_TRUE(block) << c.file;
    // Compared without the cut that Value_For_Page makes, so the "ab" expected of NulInside shows
    // that the query itself ends a text at its first NUL.
    EXPECT_EQ(Query_Version_Block(*block, c.path), c.expected) << c.file << " " << c.path;
  }
}

// The same values as a UTF-8 page asks for them: every character kept, a lone surrogate
// U+FFFD, keys named by their UTF-8 bytes.
TEST(Pe_Version_Fixtures, NonAsciiValuesAsUtf8) {
  const auto block = Block_Of(Load_Fixture("non_ascii_x64.exe"));
  ASSERT_TRUE(block);
  // The form governs the key as well as the value: the last row names the key by its Windows-1252
  // bytes, which are not valid UTF-8, and finds nothing.
  const struct {
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"X_Version_Info", "J\xC3\xB6rg"},
      {"X_Release_Info", "\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"X_DateTime_Info", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"BestFit", "\xC4\x80\xC5\x82\xEF\xBC\xA1\xE2\x80\x90"},
      {"Astral", "a\xF0\x9F\x98\x80z"},
      {"LoneSurrogate", "a\xEF\xBF\xBDz"},
      {"NoByte", "\xC2\x80\xCE\xA9"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       "gro\xC3\x9F"},
      {"GR\xC3\x96\xC3\x9F"
       "E",
       "gro\xC3\x9F"},
      {"Gr\xF6\xDF"
       "e",
       kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Query_Version_Block(*block, std::string("\\StringFileInfo\\0C0704E4\\") + c.key,
                                  Text_Form::kUtf8),
              c.expected)
        << c.key;
}

TEST(Pe_Version_Fixtures, RootPathGivesTheFixedInfo) {
  const auto block = Block_Of(Load_Fixture("de_three_keys_x64.exe"));
  ASSERT_TRUE(block);
  const auto fixed = Query_Version_Block(*block, "\\");
  ASSERT_TRUE(fixed);
  // The size of VS_FIXEDFILEINFO, thirteen 32-bit fields. The substr calls below rely on it.
  ASSERT_EQ(fixed->size(), 52u);
  // The structure's signature, 0xFEEF04BD, in little-endian order.
  EXPECT_EQ(fixed->substr(0, 4), std::string("\xBD\x04\xEF\xFE", 4));
  // The file version is two 32-bit numbers, the more significant first. 1.2 is 0x00010002, stored
  // as 02 00 01 00, and 3.4 follows as 04 00 03 00.
  EXPECT_EQ(fixed->substr(8, 8), std::string("\x02\x00\x01\x00\x04\x00\x03\x00", 8));  // 1.2.3.4
  EXPECT_EQ(Query_Version_Block(*block, ""), fixed);
}

TEST(Pe_Version_Read, FilesWithoutAVersionResource) {
  const std::string pe = Load_Fixture("de_three_keys_x64.exe");
  // Each entry fails at another depth, from no bytes at all, through a DOS header whose PE offset
  // points past the cut, to an executable that has no version resource.
  const std::string cases[] = {"",
                               "MZ",
                               std::string(4096, '\0'),
                               "plain text, not a program",
                               pe.substr(0, 64),
                               Load_Fixture("no_resource_x64.exe")};
  for (const std::string& contents : cases)
    EXPECT_EQ(Block_Of(contents), kNone) << contents.size() << " bytes";
}

TEST(Pe_Version_Read, BlockIsTheResourceData) {
  const auto block = Block_Of(Load_Fixture("de_three_keys_x86.exe"));
  ASSERT_TRUE(block);
  // The length word and the key are read below, and substr throws if its start lies past the end.
  ASSERT_GE(block->size(), 6u);
  const size_t root_length =
      static_cast<unsigned char>((*block)[0]) | static_cast<unsigned char>((*block)[1]) << 8;
  // The resource data may run on past the root node, so the node's length is only an upper-bounded
  // value, not the block's size.
  EXPECT_LE(root_length, block->size());
  // The key follows three 16-bit header words, hence offset 6. Its 15 UTF-16 characters take 30
  // bytes, and the explicit count keeps the literal from ending at its first NUL.
  EXPECT_EQ(block->substr(6, 30), std::string("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30));
  EXPECT_EQ(Block_Of(Load_Fixture("de_three_keys_x64.exe")), block);  // same script, other width
}

TEST(Pe_Version_Read, AHugeFileCostsAFewSmallReads) {
  // Claims 500 MiB while only the fixture is held in memory, so reading the file whole would show
  // up in bytes_read at once.
  String_File file(Load_Fixture("de_three_keys_x64.exe"), uint64_t{500} << 20);
  ASSERT_TRUE(Read_Pe_Version_Block(file));
  EXPECT_LE(file.reads, 16);  // 12 today: headers, three directories, data entry, data
  EXPECT_LE(file.bytes_read, 4096u);
}

// ---- damaged files ----

uint32_t Get32(const std::string& s, size_t at) {
  // Builds the little-endian number from its highest byte down; the bytes at to at + 3 must lie
  // inside the string, as indexing does not check.
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}
// Stores the low 16 bits, low byte first, and drops the rest of the value.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
// The low half goes first, so that Get32 reads the same number back.
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// The file offset of the resource section.
size_t Rsrc_Offset(const std::string& f) {
  // The dword at 0x3C is the offset of the PE signature; the 4 bytes of signature and 20 of file
  // header come before the optional header.
  const size_t optional = Get32(f, 0x3C) + 24;
  // The last 4 bytes of the file header start with the 16-bit size of the optional header, and the
  // section table follows that header.
  const size_t sections = optional + (Get32(f, optional - 4) & 0xFFFF);
  // The magic 0x20B marks PE32+, whose data directories start at 112 instead of 96. Each takes 8
  // bytes and the resource directory is the third, hence the 16 added.
  const bool plus = (Get32(f, optional) & 0xFFFF) == 0x20B;
  const uint32_t rsrc_rva = Get32(f, optional + (plus ? 112 : 96) + 16);
  // Walks the 40-byte section headers until one starts at the resource directory's address, then
  // returns its raw data offset. Only a match ends the loop, so the file must be an undamaged one
  // with such a section.
  for (size_t s = sections;; s += 40)
    if (Get32(f, s + 12) == rsrc_rva) return Get32(f, s + 20);
}

// File offsets of the parts of de_three_keys_x64.exe that the damage targets.
struct Layout {
  // These are offsets from the start of the file, ready for Put16 and Put32, whereas the resource
  // directories themselves store offsets from root.
  size_t pe, optional, sections, rsrc_section, root, type_entry, name_dir, name_entry, language_dir,
      language_entry, data_entry;
};

// Takes the directories to be at 112, so it fits PE32+ files only, and like Rsrc_Offset it needs a
// resource section to be there.
Layout Layout_Of(const std::string& f) {
  Layout l{};
  l.pe = Get32(f, 0x3C);
  l.optional = l.pe + 24;
  l.sections = l.optional + (Get32(f, l.pe + 20) & 0xFFFF);
  const uint32_t rsrc_rva = Get32(f, l.optional + 112 + 16);
  for (size_t s = l.sections;; s += 40) {
    if (Get32(f, s + 12) != rsrc_rva) continue;
    l.rsrc_section = s;
    l.root = Get32(f, s + 20);
    break;
  }
  // Entries come after a directory's 16-byte header; each is an id followed by an offset.
  l.type_entry = l.root + 16;  // the only type: 16
  // The top bit of an entry's offset marks a subdirectory and is masked off to leave the distance
  // from root.
  l.name_dir = l.root + (Get32(f, l.type_entry + 4) & 0x7FFFFFFF);
  l.name_entry = l.name_dir + 16;
  l.language_dir = l.root + (Get32(f, l.name_entry + 4) & 0x7FFFFFFF);
  l.language_entry = l.language_dir + 16;
  // A language entry leads to data, not to a directory, so its top bit is clear and needs no mask.
  l.data_entry = l.root + Get32(f, l.language_entry + 4);
  return l;
}

TEST(Pe_Version_Damage, CraftedHeadersAndDirectories) {
  const std::string good = Load_Fixture("de_three_keys_x64.exe");
  const auto good_block = Block_Of(good);
  ASSERT_TRUE(good_block);
  const Layout l = Layout_Of(good);
  // These three checks prove that the layout landed on the real entries before damage is aimed at
  // them.
  ASSERT_EQ(Get32(good, l.type_entry), 16u);
  ASSERT_EQ(Get32(good, l.name_entry), 1u);
  ASSERT_EQ(Get32(good, l.language_entry), 0x0C07u);
  // Each case overwrites one field. For example, 0x80000000 in an entry means a subdirectory at
  // offset 0, which is the root again, while 0 without the top bit means data at the root.
  struct Case {
    const char* name;
    size_t at;
    int width;  // 2 or 4 bytes
    uint32_t value;
    bool keeps_block;  // else nothing is found
  } cases[] = {
      {"PE offset past the end", 0x3C, 4, 0xFFFFFFF0, false},
      {"PE offset at the last bytes", 0x3C, 4, static_cast<uint32_t>(good.size() - 4), false},
      {"65535 sections", l.pe + 6, 2, 0xFFFF, false},
      {"no sections", l.pe + 6, 2, 0, false},
      {"optional header too long", l.pe + 20, 2, 0xFFFF, false},
      {"optional header too short", l.pe + 20, 2, 100, false},
      {"ROM image magic", l.optional, 2, 0x107, false},
      {"two data directories", l.optional + 108, 4, 2, false},
      {"no resource directory", l.optional + 112 + 16, 4, 0, false},
      {"resource directory at the top of memory", l.optional + 112 + 16, 4, 0xFFFFFFF0, false},
      {"section wrapping round memory", l.rsrc_section + 12, 4, 0xFFFFF000, false},
      {"section data past the end", l.rsrc_section + 20, 4, 0xFFFFFF00, false},
      {"section claims more raw data", l.rsrc_section + 16, 4, 0x7FFFFFFF, true},
      {"65535 type entries", l.root + 14, 2, 0xFFFF, false},
      {"65535 named types", l.root + 12, 2, 0xFFFF, false},
      {"type loops onto the root", l.type_entry + 4, 4, 0x80000000, false},
      {"type leads to data", l.type_entry + 4, 4, static_cast<uint32_t>(l.data_entry - l.root),
       false},
      {"type directory far away", l.type_entry + 4, 4, 0xFFFFFFFF, false},
      {"name loops onto the root", l.name_entry + 4, 4, 0x80000000, false},
      {"name loops onto itself", l.name_entry + 4, 4,
       0x80000000 | static_cast<uint32_t>(l.name_dir - l.root), false},
      {"language is a directory", l.language_entry + 4, 4,
       0x80000000 | static_cast<uint32_t>(l.language_dir - l.root), false},
      {"language data is the root", l.language_entry + 4, 4, 0, false},
      {"no languages", l.language_dir + 14, 2, 0, false},
      {"data far away", l.data_entry, 4, 0xFFFFFFF0, false},
      {"data size 0", l.data_entry + 4, 4, 0, false},
      {"data size 4 GiB", l.data_entry + 4, 4, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so the damage of one case does not add to the next.
    std::string bad = good;
    c.width == 2 ? Put16(bad, c.at, c.value) : Put32(bad, c.at, c.value);
    EXPECT_EQ(Block_Of(bad), c.keeps_block ? good_block : kNone) << c.name;
  }
}

TEST(Pe_Version_Read, OversizedResourceIsCutAt64KiB) {
  std::string f = Load_Fixture("de_three_keys_x64.exe");
  const auto good_block = Block_Of(f);
  ASSERT_TRUE(good_block);
  const Layout l = Layout_Of(f);
  // Raises the virtual size to 1 MiB so that the 512 KiB claimed for the resource below still lies
  // inside its section.
  Put32(f, l.rsrc_section + 8, 0x100000);  // the section's memory, zero past its raw data
  Put32(f, l.data_entry + 4, 0x80000);
  const auto block = Block_Of(f);
  ASSERT_TRUE(block);
  // The 0x80000 bytes claimed come back as 0x10000, with the real block in front, so the lookup
  // below still works.
  EXPECT_EQ(block->size(), 0x10000u);
  EXPECT_EQ(block->substr(0, good_block->size()), *good_block);
  EXPECT_EQ(Query_Version_Block(*block, "\\StringFileInfo\\0C0704E4\\X_Version_Info"), "1.2.3.4");
}

TEST(Pe_Version_Damage, TruncatedFilesGiveTheBlockOrNothing) {
  for (const char* name : {"de_three_keys_x64.exe", "us_three_keys_x86.dll"}) {
    const std::string good = Load_Fixture(name);
    const auto good_block = Block_Of(good);
    ASSERT_TRUE(good_block);
    // Tries each shorter length, including 0. A cut behind the resource data may still give the
    // block, but a partial block is a failure.
    for (size_t length = 0; length < good.size(); ++length) {
      const auto block = Block_Of(good.substr(0, length));
      if (block) {
        EXPECT_EQ(block, good_block) << name << " cut at " << length;
      }
    }
  }
}

// Damage is random but seeded, so a failure repeats; every block found must
// also survive the queries.
TEST(Pe_Version_Damage, FlippedBytesNeverCrash) {
  // The standard fixes the sequence of mt19937, and plain remainders keep the choices equal across
  // libraries, which the standard distributions do not promise.
  std::mt19937 random(20240506);
  for (const char* name : {"quirks_x64.exe", "us_three_keys_x86.exe"}) {
    const std::string good = Load_Fixture(name);
    // Taken from the intact file, since the search in Rsrc_Offset might never end on damaged
    // headers.
    const size_t rsrc = Rsrc_Offset(good);
    // Equality would make the remainder below divide by zero, and a larger offset would wrap the
    // subtraction.
    ASSERT_LT(rsrc, good.size()) << name;
    for (int round = 0; round < 3000; ++round) {
      std::string bad = good;
      const int flips = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < flips; ++i) {
        // Half in the headers, half in the resource section: the rest is code.
        const size_t at = random() % 2 ? random() % 512 : rsrc + random() % (bad.size() - rsrc);
        // The mask is 1 to 255, never 0, so each flip changes its byte, though a second flip at
        // the same place can undo the first.
        bad[at] ^= static_cast<char>(1 + random() % 255);
      }
      // Finding nothing is as acceptable as finding a block, and the query results are ignored:
      // the round passes if nothing crashes.
      if (const auto block = Block_Of(bad)) {
        Value_For_Page(*block, "X_Version_Info");
        Query_Version_Block(*block, "\\");
      }
    }
  }
}

}  // namespace
}  // namespace tq
