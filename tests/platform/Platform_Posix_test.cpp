// The system platform on a real temporary folder: what exists, what a search finds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Misc_Utilities.h"
#include "Tq_Failure.h"
#include "platform/Platform.h"
#include "text/File_Exists.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Checks the system platform against real entries in a temporary folder that each test gets
// afresh. The setup fills the folder with two files, a subfolder, a good and a dangling link and a
// FIFO, and the teardown deletes it all. The tests ask the platform about these entries, directly
// or through the helpers that take a platform, and compare the answers with what was put on disk.
// They cover existence, searches with wildcards, parallel reads, large files and very old write
// times.
class Posix_Platform_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/tq-platform-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    platform_ = Make_System_Platform();
    Write("a.txt", "a");
    Write("b.txt", "bb");
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(dir_ / "a.txt", dir_ / "link.txt");
    fs::create_symlink(dir_ / "none.txt", dir_ / "dangling.txt");
    // A FIFO is neither a regular file nor a folder, and a plain blocking open for reading would
    // wait for a writer. WhatExists expects it to count as absent.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk when the call returns.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(Posix_Platform_Test, WhatExists) {
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {
      {"a.txt", true},          {"link.txt", true},  {"dangling.txt", false}, {"sub", false},
      {"fifo", false},          {"none.txt", false}, {"*.txt", true},         {"s*", false},
      {"sub\\..\\a.txt", true}, {"", false},
  };
  // The folder is put before each name, so the empty name asks for the folder itself and gives
  // false. "s*" fits only the folder sub and gives false too, while "*.txt" is true because it
  // fits real files.
  for (const auto& c : cases) {
    EXPECT_EQ(File_Exists(*platform_, Path(c.name)), c.exists) << c.name;
    std::string bytes;
    if (c.exists && std::string(c.name).find('*') != std::string::npos)
      // It exists, but the name with its wildcard cannot be opened.
      EXPECT_THROW(platform_->Read_Existing_File(Path(c.name), bytes), Tq_Failure) << c.name;
    else
      EXPECT_EQ(platform_->Read_Existing_File(Path(c.name), bytes), c.exists) << c.name;
  }
}

TEST_F(Posix_Platform_Test, SearchCountsEveryKindOfEntry) {
  Dir_Entry entry;
  EXPECT_TRUE(Find_Unique(*platform_, Path("sub"), entry));
  EXPECT_TRUE(entry.is_directory);
  // Both a.txt and b.txt fit, so there is no unique entry; File_Size reports the same case as -1
  // below.
  EXPECT_FALSE(Find_Unique(*platform_, Path("?.txt"), entry));
  EXPECT_TRUE(Find_Unique(*platform_, Path("b*"), entry));
  EXPECT_EQ(entry.name, "b.txt");
  EXPECT_EQ(File_Size(*platform_, Path("?.txt")), -1);
  EXPECT_EQ(File_Size(*platform_, Path("b.txt")), 2);
  EXPECT_EQ(File_Date_Part(*platform_, Path("*.txt")), 0.0);
  // "." and ".." take part in a search, in byte order.
  auto entries = platform_->Find_Entries(Path("*"), 3);
  // The limit of 3 cuts the list after a.txt, although b.txt and others also fit.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  EXPECT_EQ(entries[2].name, "a.txt");
}

TEST_F(Posix_Platform_Test, ReadsManyFilesAtOnceInOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // File i holds i bytes, so a result in the wrong slot shows by its length. f0 is empty yet
    // must be reported as existing.
    Write("f" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
    names.push_back(Path("f" + std::to_string(i)));
  }
  names.push_back(Path("sub"));
  std::vector<File_Read> reads(names.size());
  // Each index writes only its own element of a vector sized beforehand, so the threads need no
  // lock.
  platform_->Run_Parallel(names.size(), [&](size_t i) {
    reads[i].exists = platform_->Read_Existing_File(names[i], reads[i].content);
  });
  ASSERT_EQ(reads.size(), names.size());
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(reads[static_cast<size_t>(i)].exists);
    EXPECT_EQ(reads[static_cast<size_t>(i)].content, std::string(static_cast<size_t>(i), 'x'));
  }
  EXPECT_FALSE(reads.back().exists);
}

// Files large enough to be read in pieces on several threads come out whole, read from
// the calling thread and from the platform's own threads (which read them alone).
TEST_F(Posix_Platform_Test, LargeFilesReadInPieces) {
  // One byte below 8 MiB, exactly 8 MiB, and 9 MiB plus an odd rest of 123 bytes.
  const size_t sizes[] = {(size_t{8} << 20) - 1, size_t{8} << 20, (size_t{9} << 20) + 123};
  std::vector<std::string> contents;
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    // The second term shifts the pattern by one every 4096 bytes: byte 0 is 0 and byte 4096 is 1,
    // so neighbouring blocks differ.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    Write("big" + std::to_string(contents.size()), bytes);
    contents.push_back(std::move(bytes));
  }
  for (size_t k = 0; k < contents.size(); ++k) {
    std::string whole, existing;
    platform_->Read_Whole_File(Path("big" + std::to_string(k)), whole);
    EXPECT_TRUE(whole == contents[k]) << k;
    EXPECT_TRUE(platform_->Read_Existing_File(Path("big" + std::to_string(k)), existing));
    EXPECT_TRUE(existing == contents[k]) << k;
  }
  std::vector<std::string> reads(contents.size());
  platform_->Run_Parallel(reads.size(), [&](size_t k) {
    platform_->Read_Existing_File(Path("big" + std::to_string(k)), reads[k]);
  });
  for (size_t k = 0; k < contents.size(); ++k) EXPECT_TRUE(reads[k] == contents[k]) << k;
}

TEST_F(Posix_Platform_Test, OldWriteTimesKeepTheirDateAndEvenSeconds) {
  // Local time must be UTC here, since in a zone west of it the first second of 1970 still falls
  // in 1969.
  setenv("TZ", "UTC", 1);
  tzset();
  // The first element is the access time, the second the write time. Second 1 is expected back as
  // 0, the even second below it.
  struct timespec times[2] = {{1, 0}, {1, 0}};  // 1970-01-01 00:00:01
  ASSERT_EQ(utimensat(AT_FDCWD, Path("a.txt").c_str(), times, 0), 0);
  auto entries = platform_->Find_Entries(Path("a.txt"), 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].write_time.year, 1970);
  EXPECT_EQ(entries[0].write_time.second, 0);
  EXPECT_TRUE(File_Exists(*platform_, Path("a.txt")));
}

}  // namespace
}  // namespace tq
