/*
 * Drives a list of text lines through whole-text loading, single-line edits, replacement,
 * appending and look-up by name. Fixed tables give the lines expected, and a plain vector of
 * strings takes over as the yardstick in the random test at the end. Most checks look at the lines
 * and also at the joined text, in which a CR LF follows each line. The state to keep in mind is a
 * stored line that itself holds a break or NUL: edits leave it whole, and the next join and split
 * of the list takes it apart.
 */
#include "text/Line_List.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/Line_Model.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine.h"

namespace tq {
namespace {

// One step over the list, as the passes run it.
void Replace_Once(Line_List& list, std::string_view search, std::string_view replacement,
                  bool ignore_case) {
  // With a single step in the list, one call is one join, one replacement and one split, so a
  // table row shows the effect of that step alone.
  Replace_Step_List steps(kCharset_Windows_1252);
  steps.Add(search, replacement, ignore_case);
  Apply_Steps(list, steps, kMax_Page_Bytes, {});
}

using testing::Lines;
using testing::Lines_Of;
using testing::List_Of;
using testing::Show;

struct Split_Case {
  // The text is a std::string because some rows hold a NUL byte, at which a plain C string would
  // end.
  const char* name;
  std::string text;
  Lines lines;
};

// A break ends a line and does not open another, so "x\r\n" is one line and "" is none. CR LF
// counts once, but other neighbours count singly: in "x\r\r\ny" the first CR ends x, the CR LF
// ends an empty line, and y follows. A NUL at the very start still leaves one empty line, while a
// NUL right after a break adds none.
const Split_Case kSplit_Cases[] = {
    {"empty text", "", {}},
    {"one line", "x", {"x"}},
    {"CR LF at the end", "x\r\n", {"x"}},
    {"two CR LF", "x\r\n\r\n", {"x", ""}},
    {"CR LF alone", "\r\n", {""}},
    {"lone CR", "x\ry", {"x", "y"}},
    {"lone LF", "x\ny", {"x", "y"}},
    {"LF CR is two breaks", "x\n\ry", {"x", "", "y"}},
    {"LF CR at the end", "x\n\r", {"x", ""}},
    {"CR CR LF", "x\r\r\ny", {"x", "", "y"}},
    {"NUL ends the text", std::string("x\0y\r\nz", 6), {"x"}},
    {"NUL after a break", std::string("x\r\n\0y", 5), {"x"}},
    {"NUL at the start", std::string("\0x", 2), {""}},
    {"NUL alone", std::string("\0", 1), {""}},
    {"breaks only", "\n\n\r", {"", "", ""}},
    {"bytes kept as they are", "\t\xE4 \x7F", {"\t\xE4 \x7F"}},
};

// Both forms of Set_From_Text split alike, and the joined text is that of the lines.
TEST(Line_List, Set_From_Text_Table) {
  for (const auto& c : kSplit_Cases) {
    Line_List from_view;
    // The old line must be gone afterwards, which shows that Set_From_Text replaces the content
    // and does not add to it.
    from_view.Add_Line("old");
    from_view.Set_From_Text(std::string_view(c.text));
    EXPECT_EQ(Show(Lines_Of(from_view)), Show(c.lines)) << c.name;
    EXPECT_EQ(Show(from_view.Get_Joined_Text()), Show(testing::Model_Join(c.lines))) << c.name;

    Line_List from_string;
    from_string.Add_Line("old");
    // The temporary copy selects the form that takes a std::string and leaves c.text whole for the
    // check of Canonical_Joined_Text below.
    from_string.Set_From_Text(std::string(c.text));
    EXPECT_EQ(Show(Lines_Of(from_string)), Show(c.lines)) << c.name << " (moved in)";
    // Canonical_Joined_Text has to reach in one go what splitting and joining give: "x\n\ry"
    // becomes "x\r\n\r\ny\r\n", with a break after the last line too.
    EXPECT_EQ(Show(Canonical_Joined_Text(c.text)), Show(testing::Model_Join(c.lines))) << c.name;
  }
}

// A list without breaks in its lines survives joining and splitting, empty lines included.
TEST(Line_List, Joined_Text_Round_Trip) {
  struct Case {
    const char* name;
    Lines lines;
    std::string joined;
  };
  // Since the last line gets its CR LF as well, there are as many breaks as lines. That is what
  // keeps a list with one empty line ("\r\n") apart from an empty list ("").
  const Case cases[] = {
      {"empty list", {}, ""},
      {"x and an empty line", {"x", ""}, "x\r\n\r\n"},
      {"one empty line", {""}, "\r\n"},
      {"empty lines around", {"", "a", ""}, "\r\na\r\n\r\n"},
  };
  for (const auto& c : cases) {
    Line_List list = List_Of(c.lines);
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(c.joined)) << c.name;
    Line_List back;
    back.Set_From_Text(list.Get_Joined_Text());
    EXPECT_EQ(Show(Lines_Of(back)), Show(c.lines)) << c.name;
  }
}

TEST(Line_List, Editing) {
  Line_List list;
  list.Add_Line("b");
  list.Insert_Line(0, "a");
  // Index 2 equals the line count at this point, so "d" goes to the end. The next insert at 2 puts
  // "c" before it and moves "d" to index 3.
  list.Insert_Line(2, "d");
  list.Insert_Line(2, "c");
  EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"a", "b", "c", "d"}));
  list.Put_Line(1, "bee");
  list.Put_Line(3, "");
  list.Delete_Line(0);
  EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"bee", "c", ""}));
  // Asking for the joined text between edits matters: after Clear_Lines the same call must answer
  // "" and not this earlier text.
  EXPECT_EQ(list.Get_Joined_Text(), "bee\r\nc\r\n\r\n");
  list.Delete_Line(2);
  EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"bee", "c"}));
  list.Clear_Lines();
  EXPECT_EQ(list.Line_Count(), 0u);
  EXPECT_EQ(list.Get_Joined_Text(), "");
}

// A line stored with breaks in it stays one line until the list is rebuilt.
TEST(Line_List, Stored_Breaks_Split_At_Rebuild) {
  struct Case {
    const char* name;
    std::string stored;
    Lines after_rebuild;
  };
  // The stored text gets its own CR LF on joining. "a\r\n" followed by "last" is therefore
  // "a\r\n\r\nlast\r\n", and an empty line appears between the two.
  const Case cases[] = {
      {"lone CR", "a\rb", {"a", "b"}},        {"lone LF", "a\nb", {"a", "b"}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},    {"CR LF at the end", "a\r\n", {"a", ""}},
      {"NUL", std::string("a\0b", 3), {"a"}},
  };
  for (const auto& c : cases) {
    // The list is rebuilt in two ways, and a replacement that finds nothing must split stored
    // breaks just as Normalise_Lines does.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
      Line_List list;
      list.Add_Line("first");
      list.Add_Line("last");
      list.Put_Line(0, c.stored);
      ASSERT_EQ(list.Line_Count(), 2u) << c.name;
      EXPECT_EQ(Show(list.Get_Line(0)), Show(c.stored)) << c.name;
      EXPECT_EQ(list.Get_Line(1), "last") << c.name;
      if (rebuild == 0)
        list.Normalise_Lines();
      else
        Replace_Once(list, "absent", "x", false);
      Lines expected = c.after_rebuild;
      // A NUL ends the whole joined text, not just its own line, so "last" is lost together with
      // the "b" behind the NUL.
      if (c.stored.find('\0') == std::string::npos) expected.push_back("last");
      EXPECT_EQ(Show(Lines_Of(list)), Show(expected))
          << c.name << (rebuild == 0 ? " (normalised)" : " (replaced)");
    }
  }
}

TEST(Line_List, One_Step_Table) {
  struct Case {
    const char* name;
    Lines lines;
    std::string search, replacement;
    bool ignore_case;
    Lines result;
  };
  // Each row works on the joined text. For "search holding LF" that is "a\r\nb\r\n", which turns
  // into "a\r+b\r+" and splits at the two CRs left over into a, +b and +. In "empty lines merged"
  // the three breaks after a become two, because the search goes on behind the replaced pair and
  // does not look at its own output again.
  const Case cases[] = {
      {"plain", {"a$p$", "$p$b"}, "$p$", "x", false, {"ax", "xb"}},
      {"case counts", {"$P$"}, "$p$", "x", false, {"$P$"}},
      {"case ignored", {"$P$", "\xC4"}, "$p$", "x", true, {"x", "\xC4"}},
      {"replacement with CR LF splits", {"a$p$b"}, "$p$", "1\r\n2", false, {"a1", "2b"}},
      {"replacement with LF splits", {"$p$"}, "$p$", "1\n2", false, {"1", "2"}},
      {"search with CR LF merges", {"a", "b"}, "\r\n", "", false, {"ab"}},
      {"search with CR LF, text kept", {"a", "b"}, "\r\n", "\r", false, {"a", "b"}},
      {"search holding LF", {"a", "b"}, "\n", "+", false, {"a", "+b", "+"}},
      {"empty lines merged", {"a", "", "", "b"}, "\r\n\r\n", "\r\n", false, {"a", "", "b"}},
      {"no match", {"a", ""}, "z", "y", false, {"a", ""}},
      {"empty search", {"a"}, "", "y", false, {"a"}},
      {"empty list", {}, "a", "b", false, {}},
      {"replacement with NUL cuts the page",
       {"a$p$b", "c"},
       "$p$",
       std::string("\0", 1),
       false,
       {"a"}},
  };
  for (const auto& c : cases) {
    Line_List list = List_Of(c.lines);
    Replace_Once(list, c.search, c.replacement, c.ignore_case);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.result)) << c.name;
    // The joined text must be back to CR LF even where the replacement brought a lone LF: "1\n2"
    // has to come out as "1\r\n2\r\n".
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.result))) << c.name;
  }
}

// The joined text is replaced before it is split, so stored breaks and breaks in the
// replacement meet as the whole text says.
TEST(Line_List, One_Step_Splits_After_Replacing) {
  {
    Line_List list;
    list.Add_Line("x");
    list.Put_Line(0, "a\rb");
    Replace_Once(list, "absent", "y", false);
    EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"a", "b"}));
  }
  {
    // "a" CR, then the replacement's LF: one CR LF break, not two.
    Line_List list;
    list.Add_Line("x");
    list.Put_Line(0, "a\r$p$");
    // Turning the stored CR into CR LF before replacing would give "a\r\n\nb\r\n" and an extra
    // empty line.
    Replace_Once(list, "$p$", "\nb", false);
    EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"a", "b"}));
  }
  {
    // The CR of a stored line and the search text's LF.
    Line_List list;
    list.Add_Line("a\r");
    list.Add_Line("b");
    // Joined, the list is "a\r\r\nb\r\n". Without its LFs it is "a\r\rb\r", where two lone CRs in
    // a row enclose an empty line.
    Replace_Once(list, "\n", "", false);
    EXPECT_EQ(Show(Lines_Of(list)), Show(Lines{"a", "", "b"}));
  }
}

TEST(Line_List, Append_Lines) {
  struct Case {
    const char* name;
    bool first_from_text;  // the first list set by Set_From_Text rather than line by line
    Lines first, second;
  };
  const Case cases[] = {
      {"plain lines", false, {"a"}, {"b", ""}},
      {"to an empty list", false, {}, {"b"}},
      {"from an empty list", true, {"a"}, {}},
      {"stored breaks", false, {"a"}, {"b\nc", "d"}},
      {"stored breaks after a split text", true, {"a", "b"}, {"c\nd", "e\rf"}},
  };
  for (const auto& c : cases) {
    Line_List first;
    // The first lists loaded this way hold no breaks inside their lines, so both branches give the
    // same lines and differ only in how the list was filled.
    if (c.first_from_text)
      first.Set_From_Text(testing::Model_Join(c.first));
    else
      first = List_Of(c.first);
    Line_List second = List_Of(c.second);
    first.Append_Lines(second);
    // Appended lines come over whole. {"a"} plus {"b\nc", "d"} is three lines at first, and only
    // Normalise_Lines further down makes it a, b, c, d.
    Lines expected = c.first;
    expected.insert(expected.end(), c.second.begin(), c.second.end());
    EXPECT_EQ(Show(Lines_Of(first)), Show(expected)) << c.name;
    first.Normalise_Lines();
    EXPECT_EQ(Show(Lines_Of(first)), Show(testing::Model_Split(testing::Model_Join(expected))))
        << c.name << " (normalised)";
  }
}

TEST(Line_List, Value_Of_Name) {
  struct Case {
    const char* name;
    Lines lines;
    std::string looked_up, value;
  };
  // The name is what stands before the first = of a line, and it must match in full, apart from
  // case. A name that is not found and an empty value both give "", and an empty value still wins
  // over a later line, as "$x$=" does before "$x$=2". In "q=a\nk=b" the k after the LF is no name,
  // since the stored line counts as one.
  const Case cases[] = {
      {"first match wins", {"A=1", "a=2"}, "a", "1"},
      {"later = belong to the value", {"k=v=w"}, "K", "v=w"},
      {"line without =", {"a", "a=1"}, "a", "1"},
      {"only lines without =", {"a", "ab"}, "a", ""},
      {"empty name, no line starts with =", {"a=1", "b"}, "", ""},
      {"empty name finds the line starting with =", {"a=1", "=x"}, "", "x"},
      {"name is a prefix", {"ab=1"}, "a", ""},
      {"name longer than the name part", {"a=1"}, "a=", ""},
      {"Windows-1252 case", {"\xE4=1"}, "\xC4", "1"},
      {"division and times signs differ", {"\xF7=1"}, "\xD7", ""},
      {"empty value", {"$x$=", "$x$=2"}, "$X$", ""},
      {"value with stored LF", {"k=a\nb"}, "k", "a\nb"},
      {"name after a line with stored LF", {"q=a\nk=b", "k=c"}, "k", "c"},
      {"no lines", {}, "a", ""},
  };
  for (const auto& c : cases) {
    Line_List list = List_Of(c.lines);
    EXPECT_EQ(Show(list.Value_Of_Name(c.looked_up, kCharset_Windows_1252)), Show(c.value))
        << c.name;
  }
}

TEST(Line_List, Def_Name) {
  Line_List list = List_Of({"k=v", "kv", "=v", "a=b=c", ""});
  // A line without = and a line starting with = both give "", so an empty result does not tell the
  // two apart.
  const char* expected[] = {"k", "", "", "a", ""};
  for (size_t i = 0; i < list.Line_Count(); ++i)
    EXPECT_EQ(list.Def_Name(i), expected[i]) << "line " << i;
}

// Random edits, rebuilds and look-ups agree with a plain vector of lines.
TEST(Line_List, Matches_Model_Under_Random_Operations) {
  // CR and LF stand in twice so that breaks come up often, 4 bytes in 11. The NUL is added with an
  // explicit length because a C string would lose it.
  const std::string alphabet = std::string("aA=\xE4\xC4 \r\n\r\n", 10) + std::string("\0", 1);
  // The fixed seed makes a failure repeatable with the same standard library; another library may
  // draw other numbers from uniform_int_distribution.
  std::mt19937 rng(7);
  // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest size_t.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto random_text = [&](size_t max_length) {
    std::string s(pick(max_length + 1), ' ');
    for (char& ch : s) ch = alphabet[pick(alphabet.size())];
    return s;
  };
  for (int run = 0; run < 300; ++run) {
    Line_List list;
    Lines model;
    // Collects the edits of this run, so that a failed check shows the whole path that led to it.
    std::string log;
    for (int step = 0; step < 40; ++step) {
      const size_t op = pick(11);
      const std::string text = random_text(6);
      // On an empty list, insert, put and delete turn into an add, which keeps pick(model.size())
      // below from being called with 0.
      if (op == 0 || (op <= 3 && model.empty())) {
        list.Add_Line(text);
        model.push_back(text);
        log += "add " + Show(text) + "; ";
      } else if (op == 1) {
        // One more than the line count, so that inserting behind the last line is drawn too.
        const size_t i = pick(model.size() + 1);
        list.Insert_Line(i, text);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(i), text);
        log += "insert " + std::to_string(i) + " " + Show(text) + "; ";
      } else if (op == 2) {
        const size_t i = pick(model.size());
        list.Put_Line(i, text);
        model[i] = text;
        log += "put " + std::to_string(i) + " " + Show(text) + "; ";
      } else if (op == 3) {
        const size_t i = pick(model.size());
        list.Delete_Line(i);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        log += "delete " + std::to_string(i) + "; ";
      } else if (op == 4) {
        const std::string whole = random_text(12);
        list.Set_From_Text(whole);
        model = testing::Model_Split(whole);
        log += "set " + Show(whole) + "; ";
      } else if (op == 5) {
        list.Normalise_Lines();
        model = testing::Model_Split(Normalise_Line_Breaks(testing::Model_Join(model)));
        log += "normalise; ";
      } else if (op == 6 || op == 7) {
        const std::string search = random_text(3);
        const bool ignore_case = op == 7;
        Replace_Once(list, search, text, ignore_case);
        model = testing::Model_Replace_In_List(model, search, text, ignore_case);
        log +=
            "replace " + Show(search) + " by " + Show(text) + (ignore_case ? " nocase" : "") + "; ";
      } else if (op == 8) {
        Lines other_lines;
        for (size_t n = pick(3); n > 0; --n) other_lines.push_back(random_text(4));
        Line_List other;
        if (pick(2) == 0) {
          other = List_Of(other_lines);
        } else {
          other.Set_From_Text(testing::Model_Join(other_lines));
          // Random lines may hold breaks or NUL, and loading them as one text splits or cuts them.
          // The model has to go through the same join and split before it is appended.
          other_lines = testing::Model_Split(testing::Model_Join(other_lines));
        }
        list.Append_Lines(other);
        model.insert(model.end(), other_lines.begin(), other_lines.end());
        log += "append " + Show(other_lines) + "; ";
      } else if (op == 9) {
        const std::string name = random_text(2);
        std::string expected;
        // Works the look-up out afresh on the model: the first = must stand exactly at the length
        // of the name, and the first line that fits ends the search, even if its value is empty.
        for (const std::string& line : model) {
          const size_t eq = line.find('=');
          if (eq == std::string::npos || eq != name.size()) continue;
          if (Upper_Locale(line.substr(0, eq), kCharset_Windows_1252) !=
              Upper_Locale(name, kCharset_Windows_1252))
            continue;
          expected = line.substr(eq + 1);
          break;
        }
        ASSERT_EQ(Show(list.Value_Of_Name(name, kCharset_Windows_1252)), Show(expected))
            << "looking up " << Show(name) << " after " << log;
        // A look-up changes no line, so there is nothing to log or compare.
        continue;
      } else {
        list.Clear_Lines();
        model.clear();
        log += "clear; ";
      }
      // Comparing after each edit makes a failure show at the step that caused it, not at the end
      // of the run.
      ASSERT_EQ(Show(Lines_Of(list)), Show(model)) << log;
      ASSERT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(model))) << log;
    }
  }
}

}  // namespace
}  // namespace tq
