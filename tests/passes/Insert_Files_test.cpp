/*
 * Checks how insert directives in a page are replaced by the named files, framed by start and end
 * markers. Inserted text may hold directives of its own, so the page is walked again until a walk
 * inserts nothing or a depth or size limit stops it. The fixture turns a page into a line list,
 * runs the insertion and returns the joined text, while warnings and beeps collect in the fake
 * platform.
 */
#include "passes/Insert_Files.h"

#include <gtest/gtest.h>

#include "Page_Limit.h"
#include "support/Fake_Platform.h"

namespace tq {
namespace {

struct Insert_Fixture : ::testing::Test {
  testing::Fake_Platform fake;
  // Members are initialised in the order they are declared, so fake must stay above run, which is
  // built from it.
  Run_Context run{fake, kCharset_Windows_1252};
  std::string Insert(const std::string& page, size_t cap = kMax_Page_Bytes) {
    Line_List source;
    source.Set_From_Text(page);
    Insert_Files(run, source, cap);
    return source.Get_Joined_Text();
  }
};

TEST_F(Insert_Fixture, PlainAndPreFormsNestAndFrame) {
  fake.files["a.txt"].contents = "; gone\r\nA\r\n%insert_file_aspre% b.txt\r\n";
  // The pre form keeps a line that looks like a comment and escapes the markup, so an entity
  // already in the file is escaped again. The plain form drops such lines.
  fake.files["b.txt"].contents = "; kept\r\n<b>&lt;\r\n";
  EXPECT_EQ(Insert("x\r\n%insert_file% a.txt\r\ny\r\n"),
            "x\r\n<!-- tq: start of include file \"a.txt\" -->\r\nA\r\n"
            "<!-- tq: start of include file \"b.txt\" --> <pre>\r\n; kept\r\n&lt;b&gt;&amp;lt;\r\n"
            "</pre> <!-- tq: end of include file \"b.txt\" -->\r\n"
            "<!-- tq: end of include file \"a.txt\" -->\r\ny\r\n");
  EXPECT_EQ(fake.err, "");
}

TEST_F(Insert_Fixture, MissingFilesAreWarnedOncePerWalkFromTheBottomUp) {
  fake.files["p.txt"].contents = "P\r\n";
  std::string page = "%insert_file% one\r\n%insert_file% p.txt\r\n%insert_file% two\r\n";
  std::string out = Insert(page);
  // Inserting p.txt in the first walk causes a second one. The missing names are still in the
  // page, so both are warned about again, which makes four warnings and four beeps.
  EXPECT_EQ(fake.err,
            ">>> (%insert_file%) Warning: include file <two> not found!\r\n"
            ">>> (%insert_file%) Warning: include file <one> not found!\r\n"
            ">>> (%insert_file%) Warning: include file <two> not found!\r\n"
            ">>> (%insert_file%) Warning: include file <one> not found!\r\n");
  EXPECT_EQ(fake.beeps, 4);
}

TEST_F(Insert_Fixture, SelfInsertionStopsAtTheDepthLimit) {
  fake.files["self.txt"].contents = "s\r\n%insert_file% self.txt\r\n";
  std::string out = Insert("%insert_file% self.txt\r\n");
  size_t markers = 0;
  for (size_t p = out.find("start of include"); p != std::string::npos;
       p = out.find("start of include", p + 1))
    ++markers;
  // Each level of nesting adds one start marker, so their number equals the depth reached.
  EXPECT_EQ(markers, static_cast<size_t>(kMax_Insert_Depth));
  EXPECT_EQ(
      fake.err,
      ">>> (%insert_file%) Warning: include file <self.txt> nested too deeply, not inserted!\r\n");
}

TEST_F(Insert_Fixture, DoublingPageStopsAtTheSizeCapWithOneWarning) {
  // Each insertion swaps one directive for two, so the page would double at every walk and pass
  // the cap of 4000 bytes long before the walks run out.
  fake.files["d.txt"].contents = "0123456789\r\n%insert_file% d.txt\r\n%insert_file% d.txt\r\n";
  std::string out = Insert("%insert_file% d.txt\r\n", 4000);
  EXPECT_LE(out.size(), 4000u);
  EXPECT_EQ(
      fake.err,
      ">>> (%insert_file%) Warning: include file <d.txt> nested too deeply, not inserted!\r\n");
  EXPECT_NE(out.find("%insert_file% d.txt"), std::string::npos);  // the directives left stay
}

TEST_F(Insert_Fixture, ManyInsertionsInOneWalk) {
  std::string page;
  for (int i = 0; i < 10000; ++i) {
    std::string name = "p" + std::to_string(i);
    fake.files[name].contents = name + "\r\n";
    page += "%insert_file% " + name + "\r\n";
  }
  std::string out = Insert(page);
  // All these directives stand side by side at the first level, so their number must not count
  // towards the nesting limit.
  EXPECT_NE(out.find("<!-- tq: start of include file \"p9999\" -->\r\np9999\r\n"),
            std::string::npos);
  EXPECT_EQ(fake.err, "");
}

TEST_F(Insert_Fixture, ByteOrderMarksOfPartsAreDroppedUnlessThePageIsWindows1252) {
  // The mark would hide the first comment line and stand inside the pre element.
  fake.files["a.txt"].contents = "\xEF\xBB\xBF; gone\r\nA\r\n";
  fake.files["b.txt"].contents = "\xEF\xBB\xBF<b>\r\n";
  fake.files["c.txt"].contents = "C\xEF\xBB\xBF\r\n";  // only a mark at the start counts
  struct Row {
    const char* page;
    bool drop;
    const char* inserted;
    // Set only when a mark was really dropped: not when dropping is off, nor for a mark later in
    // the text. With dropping off, the mark stays before the semicolon, so that line is not taken
    // for a comment and is kept.
    bool met;
  } rows[] = {
      {"%insert_file% a.txt\r\n%insert_file_aspre% b.txt\r\n", true,
       "<!-- tq: start of include file \"a.txt\" -->\r\nA\r\n"
       "<!-- tq: end of include file \"a.txt\" -->\r\n"
       "<!-- tq: start of include file \"b.txt\" --> <pre>\r\n&lt;b&gt;\r\n"
       "</pre> <!-- tq: end of include file \"b.txt\" -->\r\n",
       true},
      {"%insert_file% a.txt\r\n", false,
       "<!-- tq: start of include file \"a.txt\" -->\r\n\xEF\xBB\xBF; gone\r\nA\r\n"
       "<!-- tq: end of include file \"a.txt\" -->\r\n",
       false},
      {"%insert_file% c.txt\r\n", true,
       "<!-- tq: start of include file \"c.txt\" -->\r\nC\xEF\xBB\xBF\r\n"
       "<!-- tq: end of include file \"c.txt\" -->\r\n",
       false},
  };
  for (const Row& row : rows) {
    // Each row needs a context of its own, because the flag for a met mark would carry over from
    // the row before.
    Run_Context own(fake, kCharset_Windows_1252);
    own.drop_byte_order_marks = row.drop;
    Line_List source;
    source.Set_From_Text(row.page);
    Insert_Files(own, source);
    EXPECT_EQ(source.Get_Joined_Text(), row.inserted) << row.page;
    EXPECT_EQ(own.met_byte_order_mark, row.met) << row.page;
  }
}

TEST_F(Insert_Fixture, UnreadableFileEndsTheRun) {
  // The file exists but cannot be read. Unlike a missing file, which only brings a warning, this
  // throws.
  fake.files["locked.txt"].readable = false;
  EXPECT_THROW(Insert("%insert_file% locked.txt\r\n"), Tq_Failure);
}

}  // namespace
}  // namespace tq
