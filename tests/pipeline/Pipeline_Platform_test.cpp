/*
 * Checks the two platforms the pipeline lays over another one. Pipeline_Platform passes calls on,
 * can send the page to an output file instead of standard output, and notes the names looked up
 * once it is told to. Include_Dirs_Platform sits on top of it, searches further folders and
 * reports through callbacks where it looked and what was missing. Recording_Platform lies beneath
 * in the pass-through test and builds many of its answers from the arguments; the other tests use
 * a Fake_Platform with files in memory.
 */
#include "pipeline/Pipeline_Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/Include_Dirs_Platform.h"
#include "support/Fake_Platform.h"

namespace tq {
namespace {

// A platform that records every call with its arguments and answers each from them, so that
// an answer passed back unchanged shows too.
class Recording_Platform : public Platform {
 public:
  // One text for each call, in order, with its arguments; comparing the whole list also shows a
  // call too many.
  std::vector<std::string> calls;

  std::string Program_Path() override { return Note("Program_Path()"); }
  std::string Full_Path(const std::string& name) override {
    return Note("Full_Path(" + name + ")");
  }
  std::optional<std::string> Real_Path(const std::string& name) override {
    return Note("Real_Path(" + name + ")");
  }
  // The first member is the length of the noted text, so it follows the arguments:
  // File_Identity(a,1) has 18 characters. The fixed 7 here and 8 in the next method tell the two
  // identity calls apart.
  std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) override {
    return File_Id{Note("File_Identity(" + name + "," + std::to_string(follow_link) + ")").size(),
                   7};
  }
  std::optional<File_Id> Standard_Input_Identity() override {
    return File_Id{Note("Standard_Input_Identity()").size(), 8};
  }
  // Only "yes" is answered with true, so the answer depends on the argument arriving unchanged.
  bool Set_Current_Directory(const std::string& dir) override {
    Note("Set_Current_Directory(" + dir + ")");
    return dir == "yes";
  }
  // The limit comes back inside the entry's name, so one entry is enough to check both arguments.
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override {
    Dir_Entry e;
    e.name = Note("Find_Entries(" + name + "," + std::to_string(max_entries) + ")");
    return {e};
  }
  void Read_Whole_File(const std::string& name, std::string& out) override {
    out = Note("Read_Whole_File(" + name + ")");
  }
  void Read_Standard_Input(std::string& out) override { out = Note("Read_Standard_Input()"); }
  bool Read_Existing_File(const std::string& name, std::string& out) override {
    out = Note("Read_Existing_File(" + name + ")");
    return true;
  }
  // The work runs once, with count as its index instead of 0 to count - 1, so the index alone
  // shows that both the function and the count came through.
  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread) override {
    Note("Run_Parallel(" + std::to_string(count) + "," + std::to_string(per_thread) + ")");
    work(count);
  }
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override {
    Note("Open_Read_Only(" + name + ")");
    return nullptr;
  }
  std::optional<std::string> Version_Block(const std::string& name) override {
    return Note("Version_Block(" + name + ")");
  }
  // The form is spelled out so that a call without one shows the default it got: the \y row
  // expects 1252.
  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form) override {
    return Note("Version_Query(" + std::string(block) + "," + std::string(path) + "," +
                (form == Text_Form::kUtf8 ? "utf8" : "1252") + ")");
  }
  // The fields all differ, so a mixed-up one would show; the row reads the last, 7.
  Local_Time Local_Now() override {
    Note("Local_Now()");
    return Local_Time{2001, 2, 3, 4, 5, 6, 7};
  }
  Zone_Info Current_Zone() override {
    Note("Current_Zone()");
    Zone_Info zone;
    zone.bias = 61;
    return zone;
  }
  uint32_t Tick_Count() override {
    Note("Tick_Count()");
    return 4711;
  }
  const Locale_Settings& Locale() override {
    Note("Locale()");
    return locale_;
  }
  std::string Format_Short_Date(const Local_Time& date) override {
    return Note("Format_Short_Date(" + std::to_string(date.year) + ")");
  }
  void Write_Stdout(const char* data, size_t count) override {
    Note("Write_Stdout(" + std::string(data, count) + ")");
  }
  void Write_Stderr(const char* data, size_t count) override {
    Note("Write_Stderr(" + std::string(data, count) + ")");
  }
  void Beep() override { Note("Beep()"); }
  std::optional<std::string> Environment_Variable(const std::string& name) override {
    return Note("Environment_Variable(" + name + ")");
  }
  // The null file and the text in error are two separate answers, and the row reads both.
  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override {
    error = Note("Create_Output_File(" + target + ")");
    return nullptr;
  }
  // All zero but for entry 7, the one the row reads, so a table made anew on the way would give 0
  // and not 9.
  std::array<uint8_t, 256> Upper_Case_Table() override {
    Note("Upper_Case_Table()");
    std::array<uint8_t, 256> t{};
    t[7] = 9;
    return t;
  }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    Note("Names_Equal(" + std::string(a) + "," + std::string(b) + ")");
    return true;
  }
  void Name_Key(std::string_view name, std::string& key) override {
    key = Note("Name_Key(" + std::string(name) + ")");
  }

 private:
  // Records the call and returns its text, so a method that answers with it gives the same string
  // that was recorded.
  std::string Note(std::string call) {
    calls.push_back(call);
    return call;
  }
  Locale_Settings locale_;
};

// One row per method of Platform: called through the pipeline platform, the recording one
// sees the same call with the same arguments, and its answer comes back.
TEST(Pipeline_Platform, PassesEveryCallOn) {
  struct Row {
    const char* call;                            // as the recording platform notes it
    // Taking a Platform& lets one lambda run on the recorder and on the pipeline alike, and
    // default arguments are those Platform declares.
    std::function<std::string(Platform&)> make;  // the call, and what it answers, as text
  };
  const Row rows[] = {
      {"Program_Path()", [](Platform& p) { return p.Program_Path(); }},
      {"Full_Path(a/b)", [](Platform& p) { return p.Full_Path("a/b"); }},
      {"Real_Path(a/../b)", [](Platform& p) { return *p.Real_Path("a/../b"); }},
      {"File_Identity(a,1)",
       [](Platform& p) { return std::to_string(p.File_Identity("a", true)->device); }},
      {"Standard_Input_Identity()",
       [](Platform& p) { return std::to_string(p.Standard_Input_Identity()->number); }},
      {"Set_Current_Directory(yes)",
       [](Platform& p) { return std::to_string(p.Set_Current_Directory("yes")); }},
      {"Find_Entries(d/*.txt,2)", [](Platform& p) { return p.Find_Entries("d/*.txt", 2)[0].name; }},
      {"Read_Whole_File(f)",
       [](Platform& p) {
         std::string out;
         p.Read_Whole_File("f", out);
         return out;
       }},
      {"Read_Standard_Input()",
       [](Platform& p) {
         std::string out;
         p.Read_Standard_Input(out);
         return out;
       }},
      {"Read_Existing_File(g)",
       [](Platform& p) {
         std::string out;
         return std::to_string(p.Read_Existing_File("g", out)) + out;
       }},
      {"Run_Parallel(3,4)",
       [](Platform& p) {
         // Starts at 0, so the expected 3 shows that the work ran.
         size_t seen = 0;
         p.Run_Parallel(
             3, [&](size_t i) { seen = i; }, 4);
         return std::to_string(seen);
       }},
      {"Open_Read_Only(h)", [](Platform& p) { return std::to_string(!p.Open_Read_Only("h")); }},
      {"Version_Block(v.exe)", [](Platform& p) { return *p.Version_Block("v.exe"); }},
      {"Version_Query(blk,\\x,utf8)",
       [](Platform& p) { return *p.Version_Query("blk", "\\x", Text_Form::kUtf8); }},
      {"Version_Query(blk,\\y,1252)", [](Platform& p) { return *p.Version_Query("blk", "\\y"); }},
      {"Local_Now()", [](Platform& p) { return std::to_string(p.Local_Now().millisecond); }},
      {"Current_Zone()", [](Platform& p) { return std::to_string(p.Current_Zone().bias); }},
      {"Tick_Count()", [](Platform& p) { return std::to_string(p.Tick_Count()); }},
      {"Locale()", [](Platform& p) { return std::string(1, p.Locale().time_separator); }},
      {"Format_Short_Date(1999)",
       [](Platform& p) {
         return p.Format_Short_Date(Local_Time{1999, 1, 1});
       }},
      {"Write_Stdout(page)",
       [](Platform& p) {
         p.Write_Stdout("page", 4);
         return std::string();
       }},
      {"Write_Stderr(note)",
       [](Platform& p) {
         p.Write_Stderr("note", 4);
         return std::string();
       }},
      {"Beep()",
       [](Platform& p) {
         p.Beep();
         return std::string();
       }},
      {"Environment_Variable(HOME)", [](Platform& p) { return *p.Environment_Variable("HOME"); }},
      {"Create_Output_File(out.html)",
       [](Platform& p) {
         std::string error;
         const bool made = p.Create_Output_File("out.html", error) != nullptr;
         return std::to_string(made) + error;
       }},
      {"Upper_Case_Table()", [](Platform& p) { return std::to_string(p.Upper_Case_Table()[7]); }},
      {"Names_Equal(a,B)", [](Platform& p) { return std::to_string(p.Names_Equal("a", "B")); }},
      {"Name_Key(n)",
       [](Platform& p) {
         std::string key;
         p.Name_Key("n", key);
         return key;
       }},
  };
  for (const Row& row : rows) {
    // direct is called itself and gives the wanted answer; behind sees only what the pipeline
    // passes on. New ones for each row keep each list to that row's call.
    Recording_Platform direct, behind;
    Pipeline_Platform pipeline(behind);
    const std::string want = row.make(direct);
    EXPECT_EQ(row.make(pipeline), want) << row.call;
    // A list of exactly one call also shows that the pipeline asks nothing more of the platform
    // beneath while noting is off.
    EXPECT_EQ(behind.calls, std::vector<std::string>{row.call}) << row.call;
    EXPECT_EQ(direct.calls, behind.calls) << row.call;
  }
}

// What the pipeline adds: the page goes to the file it is sent to, and the files read or
// asked about are noted once each, by full path, from when noting starts.
TEST(Pipeline_Platform, SendsThePageAndNotesNamesLookedUp) {
  testing::Fake_Platform fake;
  fake.files["a.txt"].contents = "A";
  fake.files["sub"].is_directory = true;
  Pipeline_Platform pipeline(fake);
  std::string text;
  // Read before noting starts, so it must leave no note, though the same file is noted later.
  pipeline.Read_Whole_File("a.txt", text);
  EXPECT_TRUE(pipeline.Files_Read().empty());
  pipeline.Note_Files_Read();
  pipeline.Read_Whole_File("a.txt", text);
  // The same file again through another method: the list must still hold it once.
  EXPECT_TRUE(pipeline.Read_Existing_File("a.txt", text));
  EXPECT_FALSE(pipeline.Read_Existing_File("none.txt", text));
  pipeline.Find_Entries("sub", 2);
  // Every name looked up is noted, found or not, a folder too.
  EXPECT_EQ(pipeline.Files_Read(),
            (std::vector<std::string>{"/srv/site/a.txt", "/srv/site/none.txt", "/srv/site/sub"}));

  std::string error;
  auto file = fake.Create_Output_File("page.html", error);
  ASSERT_TRUE(file);
  // The pipeline gets a bare pointer and the test keeps ownership, so the file has to live for as
  // long as pages are sent to it.
  pipeline.Send_Page_To(file.get());
  pipeline.Write_Stdout("to file", 7);
  // Null turns the page back to standard output, so "out" must go there and not into the file.
  pipeline.Send_Page_To(nullptr);
  pipeline.Write_Stdout("out", 3);
  EXPECT_TRUE(file->Commit(error)) << error;
  EXPECT_EQ(fake.files["/srv/site/page.html"].contents, "to file");
  EXPECT_EQ(fake.out, "out");
}

// A part found in the second -I folder: the depfile's notes hold the file found and, for the
// places looked at before it, their folders (a file made there would change them), never a
// folder the run writes into; a part found nowhere is noted at every place, as missing. The
// files read are known by their identity, as read; the places that held no file are known as
// missed (an output there would be read by the next run), the place read never.
TEST(Include_Dirs_Platform, NotesTheFoldersLookedInBeforeTheFileFound) {
  struct Row {
    const char* what;
    const char* name;
    bool lib1_written;
    // Listed in byte order, since the test sorts what it gets. A folder stands for a place passed
    // on the way to the file, a file name for one read or found nowhere.
    std::vector<std::string> notes;
    const char* read;  // the name the file is read by; empty when none is found
    std::vector<std::string> missed;
  };
  const Row rows[] = {
      {"found in lib2",
       "h.txt",
       false,
       {"/srv/site", "/srv/site/lib1", "/srv/site/lib2/h.txt"},
       "/srv/site/lib2/h.txt",
       {"/srv/site/h.txt", "/srv/site/lib1/h.txt"}},
      {"lib1 written into",
       "h.txt",
       true,
       {"/srv/site", "/srv/site/lib2/h.txt"},
       "/srv/site/lib2/h.txt",
       {"/srv/site/h.txt", "/srv/site/lib1/h.txt"}},
      {"found beside the page", "near.txt", false, {"/srv/site/near.txt"}, "near.txt", {}},
      {"found nowhere",
       "none.txt",
       false,
       {"/srv/site/lib1/none.txt", "/srv/site/lib2/none.txt", "/srv/site/none.txt"},
       "",
       {"/srv/site/none.txt", "/srv/site/lib1/none.txt", "/srv/site/lib2/none.txt"}},
  };
  for (const Row& row : rows) {
    testing::Fake_Platform fake;
    // lib1 exists but has no h.txt, so the search goes through it to lib2.
    fake.files["/srv/site/lib1"].is_directory = true;
    fake.files["/srv/site/lib1/other.txt"].contents = "other";
    fake.files["/srv/site/lib2/h.txt"].contents = "h";
    // Held under both names, as the file is read by the short one and noted by the full one.
    fake.files["near.txt"].contents = "near";
    fake.files["/srv/site/near.txt"].contents = "near";
    Pipeline_Platform pipeline(fake);
    // Notes are kept from when they are switched on, so both calls come before the search.
    pipeline.Note_Files_Read();
    pipeline.Note_Files_Opened();
    // Folders are given by identity, not by name, and before the search. With lib1 written into,
    // its folder note goes, yet lib1/h.txt still counts as missed.
    if (row.lib1_written)
      pipeline.Set_Written_Folders({*fake.File_Identity("/srv/site/lib1", true)});
    // Built over the pipeline, so its reads are noted there. The folders are searched in the order
    // given, after the page's own place, and the callbacks hand the places tried back to the
    // pipeline's notes.
    Include_Dirs_Platform dirs(pipeline, fake, {"/srv/site/lib1", "/srv/site/lib2"},
                               [&](const std::string& name) { pipeline.Note_Looked_In(name); });
    dirs.Set_Missed([&](const std::string& name) { pipeline.Note_Missed(name); });
    std::string text;
    const std::string read = row.read;
    EXPECT_EQ(dirs.Read_Existing_File(row.name, text), !read.empty()) << row.what;
    std::vector<std::string> notes = pipeline.Files_Read();
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, row.notes) << row.what;
    if (!read.empty()) {
      // The identity leads back to the name used for reading: near.txt, not its full path.
      EXPECT_EQ(pipeline.Opened_Among({*fake.File_Identity(read, true)}), read) << row.what;
      EXPECT_EQ(pipeline.Missed_At(Settled_Place(fake, read)), std::nullopt) << row.what;
    }
    // Places tried before the file was found count as missed; when it is found nowhere, that is
    // all three.
    for (const std::string& place : row.missed)
      EXPECT_NE(pipeline.Missed_At(Settled_Place(fake, place)), std::nullopt)
          << row.what << ": " << place;
  }
}

}  // namespace
}  // namespace tq
