/*
 * Checks how a name splits into folder, file name and extension, and which names count as rooted.
 * One table runs through the three part functions, the other through the rooted check. In each row
 * of the first, the folder and the file name joined give back the whole name. The platform
 * branches cover the colon, which ends a folder part on Windows only.
 */
#include "platform/Name_Parts.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

#ifdef _WIN32
constexpr bool kDrives = true;
#else
constexpr bool kDrives = false;
#endif

// Both slashes separate folders; the extension is never taken from a folder.
TEST(Name_Parts, Table) {
  struct Case {
    const char* name;
    const char* dir;
    const char* file;
    const char* ext;
  };
  // The extension starts at the last dot of the file name and keeps it, so x.y.z gives .z and a
  // trailing dot gives a lone dot.
  const Case cases[] = {
      {"page", "", "page", ""},
      {"page.tq", "", "page.tq", ".tq"},
      {"page.", "", "page.", "."},
      {"my.folder\\page", "my.folder\\", "page", ""},
      {"my.folder/page", "my.folder/", "page", ""},
      {"a/b\\c.txt", "a/b\\", "c.txt", ".txt"},
      {"a\\b/c", "a\\b/", "c", ""},
      {"/abs/x.y.z", "/abs/", "x.y.z", ".z"},
      {".hidden", "", ".hidden", ".hidden"},
      {"dir/", "dir/", "", ""},
      {"dir.d/", "dir.d/", "", ""},
      {"", "", "", ""},
      {"/", "/", "", ""},
#ifndef _WIN32
      {"c:page.tq", "", "c:page.tq", ".tq"},
      {"c:page", "", "c:page", ""},
#else
      {"c:page.tq", "c:", "page.tq", ".tq"},
      {"c.d:page", "c.d:", "page", ""},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dir_Part(c.name), c.dir) << '"' << c.name << '"';
    EXPECT_EQ(File_Name_Part(c.name), c.file) << '"' << c.name << '"';
    EXPECT_EQ(Ext_Part(c.name), c.ext) << '"' << c.name << '"';
  }
}

// A rooted name is never looked for in another folder; a drive is one on Windows only.
TEST(Name_Parts, Rooted) {
  // A digit before the colon names no drive, so 1:x is expected unrooted on both platforms.
  const struct {
    const char* name;
    bool rooted;
  } cases[] = {
      {"/abs/x", true}, {"\\x", true},        {"x", false},     {"a/b", false},
      {"", false},      {"a:b.txt", kDrives}, {"C:x", kDrives}, {"1:x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Rooted_Name(c.name), c.rooted) << '"' << c.name << '"';
}

}  // namespace
}  // namespace tq
