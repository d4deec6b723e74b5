#include "Driver.h"

#include <gtest/gtest.h>

#include "support/Fake_Platform.h"

namespace tq {
namespace {

TEST(Seconds_Text, TwoDecimalsHalvesUp) {
  struct Case {
    uint32_t ms;
    char separator;
    const char* text;
  } cases[] = {
      {0, '.', "0.00"},         {4, '.', "0.00"},
      {5, '.', "0.01"},         {1234, '.', "1.23"},
      {1005, '.', "1.01"},      {1234, ',', "1,23"},
      {999995, '.', "1000.00"}, {4294967295u, '.', "4294967.30"},
  };
  for (const auto& c : cases) EXPECT_EQ(Seconds_Text(c.ms, c.separator), c.text) << c.ms;
}

TEST(Run_Tq, ClosingLineUsesTheTicksAndTheLocale) {
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents = "x\r\n";
  fake.ticks = 4294967000u;  // the counter wraps during the run
  fake.tick_step = 1234;
  fake.locale.decimal_separator = ',';
  EXPECT_EQ(Run_Tq(fake, {"page"}), 0);
  EXPECT_EQ(fake.out, "x\r\n");
  EXPECT_EQ(fake.err, "Success: <page.tq> compiled fine (1,23 sec.), thank you.\r\n");
}

TEST(Run_Tq, FailureReportGoesToStandardOutput) {
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents = "%insert_file% locked.txt\r\n";
  fake.files["locked.txt"].readable = false;
  EXPECT_EQ(Run_Tq(fake, {"page"}), 1);
  EXPECT_EQ(fake.err, "");
  EXPECT_EQ(fake.out.substr(0, 9), "Failure: ");
  EXPECT_EQ(fake.out.substr(fake.out.size() - 3), ".\r\n");
}

// With a small page cap, pages that double themselves end at once, as with 1 GiB in the program.
TEST(Run_Tq, SmallPageCapEndsDoublingPages) {
  Run_Options options;
  options.max_page_bytes = 1 << 20;
  // Each definition doubles the page: thirty of them would need 1 GiB many times over.
  std::string defs;
  for (int i = 0; i < 30; ++i)
    defs += "$d" + std::to_string(i) + "$=$d" + std::to_string(i + 1) + "$$d" +
            std::to_string(i + 1) + "$\r\n";
  const struct {
    const char* name;
    std::vector<std::string> params;
    const char* report;
  } cases[] = {
      {"one scan", {"page"}, "Failure: page too large in Apply_Replace_Steps\r\n"},
      // A parameter with a line break sends the steps down the one-by-one path.
      {"step by step", {"page", "a\nb"}, "Failure: page too large in Replace_In_List\r\n"},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.files["defs.txt"].contents = defs;
    fake.files["page.tq"].contents = "%include_usr% defs.txt\r\n$this_param_1$ $d0$\r\n";
    EXPECT_EQ(Run_Tq(fake, c.params, options), 1) << c.name;
    EXPECT_EQ(fake.out.substr(0, fake.out.find('\n') + 1), c.report) << c.name;
    EXPECT_EQ(fake.err, "") << c.name;
  }
  // A part that inserts itself twice doubles the page at every walk.
  testing::Fake_Platform fake;
  fake.files["d.txt"].contents = "0123456789\r\n%insert_file% d.txt\r\n%insert_file% d.txt\r\n";
  fake.files["page.tq"].contents = "%insert_file% d.txt\r\n";
  EXPECT_EQ(Run_Tq(fake, {"page"}, options), 0);
  EXPECT_GT(fake.out.size(), options.max_page_bytes / 4);
  EXPECT_LE(fake.out.size(), options.max_page_bytes);
  EXPECT_EQ(fake.err,
            ">>> (%insert_file%) Warning: include file <d.txt> nested too deeply, not inserted!\r\n"
            ">>> Caution: <page.tq> has warnings and/ or errors.\r\n");
}

}  // namespace
}  // namespace tq
