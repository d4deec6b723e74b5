// The version reader of the POSIX build against the system's version calls, which the Windows
// build uses: both answer the same queries on every PE fixture of tests/data/pe, apart from
// the differences recorded in its README.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/Pe_Version.h"
#include "platform/Platform.h"

namespace tq {
namespace {

// The queries of the comparison: the root, the translation, every key of every fixture, wrong
// case, prefixes, a missing leading backslash, doubled and trailing backslashes.
const char* const kQueries[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "\\VarFileInfo",
    "\\StringFileInfo",
    "\\StringFileInfo\\0C0704E4\\X_Version_Info",
    "\\StringFileInfo\\0C0704E4\\X_Release_Info",
    "\\StringFileInfo\\0C0704E4\\X_DateTime_Info",
    "\\StringFileInfo\\040904B0\\X_Version_Info",
    "\\StringFileInfo\\040904B0\\X_Release_Info",
    "\\StringFileInfo\\040904B0\\X_DateTime_Info",
    "\\StringFileInfo\\040704E4\\X_Version_Info",
    "\\StringFileInfo\\040704E4\\X_Release_Info",
    "\\StringFileInfo\\040704E4\\X_DateTime_Info",
    "\\stringfileinfo\\0c0704e4\\x_version_info",
    "\\StringFileInfo\\0C0704E4\\X_Version",
    "\\StringFileInfo\\0C07",
    "StringFileInfo\\0C0704E4\\X_Version_Info",
    "\\\\StringFileInfo\\\\0C0704E4\\\\X_Version_Info\\",
    "\\StringFileInfo\\0C0704E4\\BestFit",
    "\\StringFileInfo\\0C0704E4\\Astral",
    "\\StringFileInfo\\0C0704E4\\LoneSurrogate",
    "\\StringFileInfo\\0C0704E4\\NoByte",
    "\\StringFileInfo\\0C0704E4\\Gr\366\337e",
    "\\StringFileInfo\\0C0704E4\\GR\326\337E",
    "\\StringFileInfo\\040904B0\\CompanyName",
    "\\StringFileInfo\\040904B0\\ZeroLength",
    "\\StringFileInfo\\040904B0\\NulInside",
    "\\StringFileInfo\\040904B0\\Short",
    "\\StringFileInfo\\040904B0\\LongNul",
    "\\StringFileInfo\\040904B0\\LongNoNul",
    "\\StringFileInfo\\040904B0\\InBytes",
    "\\StringFileInfo\\040904B0\\Dup",
    "\\StringFileInfo\\T0\\K",
    "\\StringFileInfo\\T1\\K",
    "\\StringFileInfo\\T2\\K",
};

// The queries a UTF-8 page adds: the non-ASCII key by its UTF-8 bytes, as written and in
// other case.
const char* const kUtf8_Queries[] = {
    "\\StringFileInfo\\0C0704E4\\Gr\xC3\xB6\xC3\x9F"
    "e",
    "\\StringFileInfo\\0C0704E4\\GR\xC3\x96\xC3\x9F"
    "E",
};

// The recorded differences (tests/data/pe/README.md): form, fixture and query.
constexpr Text_Form k1252 = Text_Form::kWindows_1252, kUtf8 = Text_Form::kUtf8;
const std::set<std::tuple<Text_Form, std::string, std::string>> kRecorded = {
    // The system folds only ASCII letters in keys.
    {k1252, "non_ascii_x64.exe",
     "\\StringFileInfo\\0C0704E4\\GR\xD6\xDF"
     "E"},
    {kUtf8, "non_ascii_x64.exe",
     "\\StringFileInfo\\0C0704E4\\GR\xC3\x96\xC3\x9F"
     "E"},
    // A reported length past the node's end: the system's 8-bit answer is the empty text
    // (its UTF-16 answer is the text up to the NUL, as ours).
    {k1252, "crafted_x64.exe", "\\StringFileInfo\\040904B0\\LongNul"},
    {k1252, "crafted_x64.exe", "\\StringFileInfo\\040904B0\\LongNoNul"},
};

// The fixture whose resource is held in two languages: the system picks by the user's
// language, the POSIX reader takes the first entry. It is compared on its own below.
constexpr const char* kTwo_Languages = "quirks_x64.exe";

bool Binary_Query(const std::string& query) {
  return query == "\\" || query.rfind("\\VarFileInfo", 0) == 0;
}

// A string value as the page sees it: up to its first NUL.
std::optional<std::string> Shown(std::optional<std::string> value, const std::string& query) {
  if (value && !Binary_Query(query))
    value->resize(value->find('\0') == std::string::npos ? value->size() : value->find('\0'));
  return value;
}

std::string Root_Of(const std::string& block) {
  if (block.size() < 2) return block;
  const size_t length = static_cast<uint8_t>(block[0]) | static_cast<uint8_t>(block[1]) << 8;
  return block.substr(0, std::min(length, block.size()));
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TQ_TEST_DATA_DIR) + "/pe")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && (name.ends_with(".exe") || name.ends_with(".dll")))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Both answer every query alike, apart from the recorded differences.
void Compare_On_Every_Fixture(Text_Form form, const std::vector<std::string>& queries) {
  auto platform = Make_System_Platform();
  const auto fixtures = Fixtures();
  ASSERT_GE(fixtures.size(), 10u);
  for (const std::string& name : fixtures) {
    if (name == kTwo_Languages) continue;
    SCOPED_TRACE(name);
    const std::string path = std::string(TQ_TEST_DATA_DIR) + "/pe/" + name;
    const auto system_block = platform->Version_Block(path);
    auto file = platform->Open_Read_Only(path);
    ASSERT_TRUE(file);
    const auto own_block = Read_Pe_Version_Block(*file);
    ASSERT_EQ(system_block.has_value(), own_block.has_value());
    if (!system_block) continue;
    EXPECT_EQ(Root_Of(*system_block), *own_block) << "the block itself";
    for (const std::string& query : queries) {
      if (kRecorded.contains({form, name, query})) continue;
      EXPECT_EQ(Shown(platform->Version_Query(*system_block, query, form), query),
                Shown(Query_Version_Block(*own_block, query, form), query))
          << query;
    }
  }
}

TEST(Pe_Version_Against_The_System, Same_Answers_On_Every_Fixture) {
  for (const Text_Form form : {Text_Form::kWindows_1252, Text_Form::kUtf8}) {
    SCOPED_TRACE(form == Text_Form::kUtf8 ? "UTF-8" : "Windows-1252");
    std::vector<std::string> queries(std::begin(kQueries), std::end(kQueries));
    if (form == Text_Form::kUtf8) {
      queries.insert(queries.end(), std::begin(kUtf8_Queries), std::end(kUtf8_Queries));
    }
    Compare_On_Every_Fixture(form, queries);
  }
}

TEST(Pe_Version_Against_The_System, Recorded_Differences_Are_Those_Recorded) {
  auto platform = Make_System_Platform();
  const std::string dir = std::string(TQ_TEST_DATA_DIR) + "/pe/";
  for (const auto& [form, name, query] : kRecorded) {
    SCOPED_TRACE(name + " " + query);
    const auto system_block = platform->Version_Block(dir + name);
    auto file = platform->Open_Read_Only(dir + name);
    ASSERT_TRUE(system_block && file);
    const auto own_block = Read_Pe_Version_Block(*file);
    ASSERT_TRUE(own_block);
    const auto own = Shown(Query_Version_Block(*own_block, query, form), query);
    const auto system = Shown(platform->Version_Query(*system_block, query, form), query);
    if (name == "non_ascii_x64.exe") {
      EXPECT_FALSE(system);  // only ASCII case is folded
      EXPECT_TRUE(own);
    } else {
      EXPECT_EQ(system, std::string());  // past the node: nothing
      EXPECT_EQ(own, std::string("abc"));
    }
  }
  // Two languages: the POSIX reader takes the first (0407); the system follows the user.
  const auto system_block = platform->Version_Block(dir + kTwo_Languages);
  auto file = platform->Open_Read_Only(dir + kTwo_Languages);
  ASSERT_TRUE(system_block && file);
  const auto own_block = Read_Pe_Version_Block(*file);
  ASSERT_TRUE(own_block);
  EXPECT_EQ(Shown(Query_Version_Block(*own_block, "\\VarFileInfo\\Translation"), "\\VarFileInfo"),
            std::string("\x07\x04\xE4\x04", 4));
  const auto translation = platform->Version_Query(*system_block, "\\VarFileInfo\\Translation");
  ASSERT_TRUE(translation);
  const std::string user_0409("\x09\x04\xB0\x04", 4), user_0407("\x07\x04\xE4\x04", 4);
  EXPECT_TRUE(*translation == user_0409 || *translation == user_0407);
}

}  // namespace
}  // namespace tq
