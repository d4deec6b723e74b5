/*
 * Checks a platform whose files are handed to it with Add_File: how paths resolve, what searches
 * give, how write times are reported, and how output is committed or put back. The fixture is
 * built anew for each test, so a file written or a current directory set in one does not reach the
 * next. The last test goes a level higher: it packs arguments and files into tagged records, runs
 * a whole request and unpacks the answer.
 */
#include "platform/Platform_Browser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Browser_Run.h"

namespace tq {
namespace {

// A page's files: /site/a.txt, /site/b.txt, /site/sub/c.txt and /top.txt.
class Browser_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names come without a leading slash, with one, or with backslashes, and all are found by
    // their normal paths. The odd seconds show the rounding: 86403 is listed as second 2, and -1
    // as second 58 of the day before 1970.
    platform_.Add_File("site/b.txt", "bb", 86400 + 3);
    platform_.Add_File("/site/a.txt", "a", 0);
    platform_.Add_File("site\\sub\\c.txt", "ccc", -1);
    platform_.Add_File("top.txt", "", 1704067199);
  }
  std::vector<std::string> Names(const std::string& pattern, size_t max = 100) {
    std::vector<std::string> names;
    for (const Dir_Entry& e : platform_.Find_Entries(pattern, max))
      names.push_back(e.name + (e.is_directory ? "/" : ""));
    return names;
  }
  Browser_Platform platform_;
};

TEST_F(Browser_Files, Searches_Give_Entries_In_Byte_Order) {
  using Names_List = std::vector<std::string>;
  const struct {
    const char* pattern;
    size_t max;
    Names_List names;
  } cases[] = {
      {"site/*", 100, {"./", "../", "a.txt", "b.txt", "sub/"}},
      {"site/*.txt", 100, {"a.txt", "b.txt"}},
      {"site/*.txt", 1, {"a.txt"}},
      {"site/?.txt", 0, {}},
      {"/site/sub/*", 100, {"./", "../", "c.txt"}},
      {"*.txt", 100, {"top.txt"}},
      {"site/b.txt", 100, {"b.txt"}},
      {"site\\sub", 100, {"sub/"}},
      {"site/none/*", 100, {}},
      {"site/a.txt/", 100, {}},
      {"site/A.txt", 100, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.pattern, c.max), c.names) << c.pattern;
}

TEST_F(Browser_Files, Dot_Dot_Leads_Back_Only_From_A_Folder) {
  // A ".." is not simply cancelled against the part before it: none does not exist and a.txt is no
  // folder, so both paths fail although their shortened forms exist. At the root ".." stays there,
  // which is how "../../top.txt" is found.
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"site/sub/../a.txt", true},    {"site/./sub/./c.txt", true}, {"site/none/../a.txt", false},
      {"site/a.txt/../b.txt", false}, {"../../top.txt", true},      {"site\\sub\\..\\b.txt", true},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(platform_.Read_Existing_File(c.name, text), c.found) << c.name;
    EXPECT_EQ(platform_.Real_Path(c.name).has_value(), c.found) << c.name;
  }
  EXPECT_TRUE(platform_.Set_Current_Directory("site/sub"));
  EXPECT_EQ(platform_.Real_Path("../b.txt"), "/site/b.txt");
  // A file is refused and the earlier directory stays, as the next line shows. Full_Path needs no
  // existing file: nothing is stored at x/y.
  EXPECT_FALSE(platform_.Set_Current_Directory("c.txt"));
  EXPECT_EQ(platform_.Full_Path("x\\y"), "/site/sub/x/y");
}

TEST_F(Browser_Files, Reading_And_File_Times) {
  std::string text;
  platform_.Read_Whole_File("site/b.txt", text);
  EXPECT_EQ(text, "bb");
  EXPECT_THROW(platform_.Read_Whole_File("site/sub", text), Tq_Failure);
  EXPECT_THROW(platform_.Read_Whole_File("nothing", text), Tq_Failure);
  EXPECT_FALSE(platform_.Read_Existing_File("site/sub", text));
  // UTC, the seconds rounded down to even; a time before 1970 too.
  const struct {
    const char* name;
    Local_Time time;
  } cases[] = {
      {"site/b.txt", {1970, 1, 2, 0, 0, 2, 0}},
      {"site/a.txt", {1970, 1, 1, 0, 0, 0, 0}},
      {"site/sub/c.txt", {1969, 12, 31, 23, 59, 58, 0}},
      {"top.txt", {2023, 12, 31, 23, 59, 58, 0}},
  };
  for (const auto& c : cases) {
    const auto entries = platform_.Find_Entries(c.name, 1);
    ASSERT_EQ(entries.size(), 1u) << c.name;
    const Local_Time& t = entries[0].write_time;
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute,
                                c.time.second}))
        << c.name;
  }
  // Set_Now takes milliseconds where Add_File takes seconds; the last three digits come back as
  // the millisecond field.
  platform_.Set_Now(951782400123);  // 2000-02-29 00:00:00.123
  const Local_Time now = platform_.Local_Now();
  EXPECT_EQ(std::vector<int>({now.year, now.month, now.day, now.millisecond}),
            std::vector<int>({2000, 2, 29, 123}));
  EXPECT_EQ(platform_.Current_Zone().result, Zone_Info::Standard);
  EXPECT_EQ(platform_.Current_Zone().bias, 0);
}

TEST_F(Browser_Files, Output_Files) {
  std::string error;
  EXPECT_EQ(platform_.Create_Output_File("none/out.html", error), nullptr);
  EXPECT_EQ(error, "Cannot create a file beside \"none/out.html\". No such file or directory.");
  EXPECT_EQ(platform_.Create_Output_File("site/sub", error), nullptr);
  auto page = platform_.Create_Output_File("site/out.html", error);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Write("page", 4));
  EXPECT_EQ(platform_.Find_File("/site/out.html"), nullptr) << "in place only when committed";
  ASSERT_TRUE(page->Commit(error));
  EXPECT_EQ(platform_.Written(), std::vector<std::string>{"/site/out.html"});
  EXPECT_EQ(platform_.Find_File("/site/out.html")->contents, "page");
  auto out = platform_.Create_Output_File("-", error);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(out->Replaces());
  // Standard output needs no commit: the text can be read back right after Write.
  ASSERT_TRUE(out->Write("to stdout", 9));
  EXPECT_EQ(platform_.Stdout_Text(), "to stdout");

  // A replaced file is known by its identity, and a kept one is put back; a new one removed.
  const auto id = platform_.File_Identity("site/sub/../out.html", true);
  ASSERT_TRUE(id.has_value());
  EXPECT_NE(id, platform_.File_Identity("site/a.txt", true));
  EXPECT_NE(platform_.File_Identity("site", true), std::nullopt);
  // The first target exists and the second does not. Files_Changed is asked before the commit, so
  // it tells what will be replaced, and Keep_Old also comes before it, so that Put_Back has the
  // old file to restore.
  for (const char* target : {"site/out.html", "site/new.html"}) {
    auto again = platform_.Create_Output_File(target, error);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Replaces());
    EXPECT_EQ(again->Files_Changed(), std::string(target) == "site/out.html"
                                          ? std::vector<File_Id>{*id}
                                          : std::vector<File_Id>{});
    again->Keep_Old();
    ASSERT_TRUE(again->Write("second", 6));
    ASSERT_TRUE(again->Commit(error));
    ASSERT_TRUE(again->Put_Back(error)) << error;
  }
  EXPECT_EQ(platform_.Find_File("/site/out.html")->contents, "page");
  // Putting back restores the identity as well as the contents, and new.html leaves no trace in
  // the list of written files.
  EXPECT_EQ(platform_.File_Identity("site/out.html", true), id);
  EXPECT_EQ(platform_.Find_File("/site/new.html"), nullptr);
  EXPECT_EQ(platform_.Written(), std::vector<std::string>{"/site/out.html"});
}

// The answer's records by tag ('f' and 'c' joined as "NAME=BYTES").
std::multimap<char, std::string> Records(const std::string& answer) {
  std::multimap<char, std::string> records;
  std::string name;
  // A record is a tag byte, a four-byte length with the lowest byte first, then the contents.
  // Length bytes 02 01 00 00 give 2 + 256 = 258. The loop needs five bytes left, so the tag and
  // length are always there to read.
  for (size_t at = 0; at + 5 <= answer.size();) {
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
      size |= static_cast<uint32_t>(static_cast<unsigned char>(answer[at + 1 + i])) << (8 * i);
    const char tag = answer[at];
    const std::string bytes = answer.substr(at + 5, size);
    at += 5 + size;
    if (tag == 'f')
      name = bytes;
    else
      records.emplace(tag, tag == 'c' ? name + "=" + bytes : bytes);
  }
  return records;
}

TEST(Browser_Run, Request_And_Answer) {
  std::string request;
  for (const char* arg : {"-o", "out.html", "page", "one"}) Append_Record(request, 'a', arg);
  Append_Record(request, 'f', "site/page.tq");
  Append_Record(request, 'c',
                "%insert_file% part.txt\r\n$this_param_1$ %get_file_filedate(part.txt)%\r\n");
  Append_Record(request, 'f', "site/part.txt");
  Append_Record(request, 'c', "part\r\n");
  Append_Record(request, 't', "-86400");
  // The page and the output are named relative to this folder: page leads to site/page.tq, and
  // out.html becomes /site/out.html.
  Append_Record(request, 'd', "/site");
  Append_Record(request, 'n', "1110201931000");
  auto records = Records(Run_Browser_Request(request));
  EXPECT_EQ(records.find('x')->second, "0");
  EXPECT_EQ(records.find('o')->second, "");
  EXPECT_EQ(records.find('c')->second,
            "/site/out.html=<!-- tq: start of include file \"part.txt\" -->\r\npart\r\n"
            "<!-- tq: end of include file \"part.txt\" -->\r\none 12/31/69\r\n");
  EXPECT_NE(records.find('r')->second.find("compiled fine"), std::string::npos);

  // A record cut short ends the request: the page it would name is not there.
  std::string cut;
  Append_Record(cut, 'a', "page");
  cut += 'f';
  // Lowest byte first, this length is 0x7FFFFFFF, while only seven bytes follow. The argument
  // before it still counts, so the answer reports page.tq as not found.
  cut += std::string("\xff\xff\xff\x7f", 4);
  cut += "page.tq";
  records = Records(Run_Browser_Request(cut));
  EXPECT_EQ(records.find('r')->second, "\r\nFatal: file 'page.tq' not found!\r\n");
  EXPECT_EQ(records.count('c'), 0u);
}

}  // namespace
}  // namespace tq
