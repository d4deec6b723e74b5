// The Windows platform on a real temporary folder: what exists, output files, the version
// block it keeps, the locale's comparison of names and its case table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Tq_Failure.h"
#include "platform/Platform.h"
#include "text/Case_Fold.h"
#include "text/File_Exists.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Checks the system platform on Windows, partly on files in a temporary folder and partly on the
// system's own settings. The fixture makes a folder named after the running test, with two files
// and a subfolder, and removes it afterwards. Its tests look at existence, at output files that
// appear under their name only on commit, and at version blocks when the file under a path is
// replaced. The tests without the fixture make their own platform and check name comparison, the
// upper case table, the program path and environment variables.
class Win32_Platform_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("tq-platform-") + info->name());
    // The folder's name is the same on every run, so leftovers of an aborted run must go first, or
    // the entry counts would be off.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    platform_ = Make_System_Platform();
    Write("a.txt", "a");
    Write("b.txt", "bb");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    // Binary mode keeps CR LF as two bytes, which the check of the committed page relies on.
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Path(const std::string& name) const { return dir_.string() + "\\" + name; }
  size_t Entries() const {
    // Counts direct children only, folders included; a fresh folder gives 3.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(Win32_Platform_Test, WhatExists) {
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {
      {"a.txt", true},           {"A.TXT", true}, {"sub", false},           {"none.txt", false},
      {"*.txt", true},           {"s*", false},   {"sub\\..\\a.txt", true}, {"sub/../b.txt", true},
      {"none\\..\\a.txt", true},  // the system resolves ".." in the name before it looks
  };
  for (const auto& c : cases) {
    EXPECT_EQ(File_Exists(*platform_, Path(c.name)), c.exists) << c.name;
    std::string bytes;
    if (c.exists && std::string(c.name).find('*') != std::string::npos)
      // It exists, but the name with its wildcard cannot be opened.
      EXPECT_THROW(platform_->Read_Existing_File(Path(c.name), bytes), Tq_Failure) << c.name;
    else
      EXPECT_EQ(platform_->Read_Existing_File(Path(c.name), bytes), c.exists) << c.name;
  }
  // Here the name is passed without the folder in front, so the platform really sees an empty
  // string.
  EXPECT_FALSE(File_Exists(*platform_, ""));
  const auto two = platform_->Find_Entries(Path("?.txt"), 5);
  ASSERT_EQ(two.size(), 2u);
  // The sizes are 1 and 2, and checking their sum leaves the order of the two entries open.
  EXPECT_EQ(two[0].size + two[1].size, 3u);
}

TEST_F(Win32_Platform_Test, OutputFileReplacesItsTargetOnlyOnCommit) {
  Write("page.html", "old");
  std::string error;
  {
    // This output file is never committed: it goes out of scope at the closing brace, which must
    // delete the temporary file and leave the old page as it was.
    auto dropped = platform_->Create_Output_File(Path("page.html"), error);
    ASSERT_TRUE(dropped) << error;
    EXPECT_TRUE(dropped->Write("lost", 4));
    EXPECT_EQ(Entries(), 5u);  // a.txt, b.txt, sub, page.html and the temporary file
    // Open for writing and not shared: it exists, but reading it fails.
    std::string temp;
    // Only the start of the temporary file's name is known, so the folder is searched for it.
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with(".page.html.tq-"))
        temp = entry.path().filename().string();
    ASSERT_FALSE(temp.empty());
    std::string bytes;
    EXPECT_THROW(platform_->Read_Existing_File(Path(temp), bytes), Tq_Failure);
  }
  EXPECT_EQ(Read("page.html"), "old");
  EXPECT_EQ(Entries(), 4u);  // the temporary file is gone
  auto kept = platform_->Create_Output_File(Path("page.html"), error);
  ASSERT_TRUE(kept) << error;
  EXPECT_TRUE(kept->Write("new\r\n", 5));
  EXPECT_TRUE(kept->Commit(error)) << error;
  // Destroying the object after a commit must not take the new page away, so the checks run only
  // once it is gone.
  kept.reset();
  EXPECT_EQ(Read("page.html"), "new\r\n");
  EXPECT_EQ(Entries(), 4u);

  EXPECT_FALSE(platform_->Create_Output_File(Path("none\\page.html"), error));
  // Must stop the test on failure, because back() on an empty string is undefined.
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(error.back(), '.');
}

TEST_F(Win32_Platform_Test, KeptVersionBlockFollowsItsFile) {
  const std::string data = std::string(TQ_TEST_DATA_DIR) + "/pe/";
  fs::copy_file(data + "de_three_keys_x64.exe", dir_ / "v.exe");
  const auto first = platform_->Version_Block(Path("v.exe"));
  ASSERT_TRUE(first);
  // The file has not changed between the two calls, so the second must give the same block.
  EXPECT_EQ(platform_->Version_Block(Path("v.exe")), first);
  // The path stays the same while the content changes, so a block kept by path alone would be out
  // of date here.
  fs::copy_file(data + "us_three_keys_x86.dll", dir_ / "v.exe",
                fs::copy_options::overwrite_existing);
  const auto second = platform_->Version_Block(Path("v.exe"));
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  fs::copy_file(data + "no_resource_x64.exe", dir_ / "v.exe", fs::copy_options::overwrite_existing);
  // The file now has no version resource, and the block kept from the previous file must not be
  // returned for it.
  EXPECT_FALSE(platform_->Version_Block(Path("v.exe")));
}

TEST(Win32_Platform, LocaleComparisonOfNames) {
  auto platform = Make_System_Platform();
  // The octal escapes are Windows-1252 bytes: 344 and 304 are the small and capital a with umlaut.
  // The last case shows that a trailing space counts.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"$a$", "$A$", true},       {"$stra\337e$", "$STRASSE$", true},  // the sharp s equals "ss"
      {"$\344$", "$\304$", true}, {"$a$", "$b$", false},
      {"$a$", "$a $", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform->Names_Equal(c.a, c.b), c.equal) << c.a << " " << c.b;
    std::string key_a, key_b;
    platform->Name_Key(c.a, key_a);
    platform->Name_Key(c.b, key_b);
    // Equal names must share a key, so that a lookup by key agrees with Names_Equal. Nothing is
    // required of the keys of unequal names.
    if (c.equal) {
      EXPECT_EQ(key_a, key_b) << c.a << " " << c.b;
    }
  }
}

// Under the default ANSI code page (1252) the system's upper case is the Windows-1252 table
// byte for byte, and that table folds only in pairs.
TEST(Win32_Platform, UpperCaseTable) {
  auto platform = Make_System_Platform();
  const std::array<uint8_t, 256> upper = platform->Upper_Case_Table();
  // The casts to int make a failure print numbers, since uint8_t would be printed as a character.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(int{upper[b]}, int{kUpper_1252[b]}) << "byte " << b;
  EXPECT_TRUE(Make_Case_Table(upper).pairs);
}

TEST(Win32_Platform, ProgramPathAndEnvironment) {
  auto platform = Make_System_Platform();
  const std::string path = platform->Program_Path();
  // Holds only while the test program is built under this name.
  EXPECT_TRUE(path.ends_with("tq_unit_tests.exe")) << path;
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
  // An unset variable gives no value at all, which is distinct from an empty one.
  EXPECT_FALSE(platform->Environment_Variable("TQ_NO_SUCH_VARIABLE_ANYWHERE"));
  // Windows itself sets WINDIR, so the test need not set a variable first.
  const auto windir = platform->Environment_Variable("WINDIR");
  ASSERT_TRUE(windir);
  EXPECT_FALSE(windir->empty());
}

}  // namespace
}  // namespace tq
