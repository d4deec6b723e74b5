#include "Driver.h"

#include <gtest/gtest.h>

#include "Fake_Platform.h"

namespace tq {
namespace {

TEST(Seconds_Text, TwoDecimalsHalvesUp) {
  struct Case {
    uint32_t ms;
    char separator;
    const char* text;
  } cases[] = {
      {0, '.', "0.00"},        {4, '.', "0.00"},     {5, '.', "0.01"},         {1234, '.', "1.23"},
      {1005, '.', "1.01"},     {1234, ',', "1,23"},  {999995, '.', "1000.00"},
      {4294967295u, '.', "4294967.30"},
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

}  // namespace
}  // namespace tq
