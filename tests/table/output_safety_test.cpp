// Writing outputs: only the destination changes, and a failed, cancelled or
// killed job leaves neither parts nor temporary files behind.
#include "commands/table/engine_process/engine_client.h"
#include "table_harness.h"

#include <filesystem>
#include <map>
#include <thread>

namespace gw::table::testing {
namespace {

// Helpers for comparing a whole folder before and after a command. Equality of two snapshots
// catches changed, added and removed files alike, so a test need not know the name of a stray file
// to notice it.
class OutputSafety : public TableHarness {
 protected:
  // Every file under `dir` with a digest of its content.
  std::map<std::string, std::size_t> snapshot(const std::string& dir) {
    std::map<std::string, std::size_t> files;
    // Keys are paths relative to the folder. The digests come from std::hash and are meant for
    // comparison within one run, not for storing.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file())
        files[std::filesystem::relative(e.path(), dir).string()] = std::hash<std::string>{}(read(e.path().string()));
    return files;
  }

  // The engine's unfinished outputs are recognised by ".part" in their names.
  static std::vector<std::string> temporaries(const std::map<std::string, std::size_t>& files) {
    std::vector<std::string> found;
    for (const auto& [name, digest] : files)
      if (name.find(".part") != std::string::npos) found.push_back(name);
    return found;
  }

  // Row i holds i and 2 * i. The default bad_row of -1 matches no row. A bad row gets "480,extra"
  // as its tail, which for row 240 is the right double plus one field too many, so the width is
  // its one fault.
  static std::string numbers_csv(int rows, int bad_row = -1) {
    std::string text = "id,twice\n";
    for (int i = 0; i < rows; ++i)
      text += std::to_string(i) + "," + (i == bad_row ? "480,extra" : std::to_string(2 * i)) + "\n";
    return text;
  }
};

TEST_F(OutputSafety, OnlyTheDestinationChanges) {
  const std::string work = path("work");
  std::filesystem::create_directory(work);
  auto put = [&](const std::string& name, const std::string& text) { return write("work/" + name, text); };
  const std::string input = put("in.csv", numbers_csv(50));
  const std::string json_input = put("list.json", "[{\"a\": 1}, {\"a\": 2}]");
  // Neighbours whose names the engine's own writer used for its temporary files.
  for (const char* name :
       {"tmp_out.csv", "tmp_in.csv", "tmp_joined.csv", "tmp_in_0_25.csv", "tmp_list.jsonl", "notes.txt"})
    put(name, std::string("keep me: ") + name);
  // Not const: it is the expected state, and it moves forward as each command adds its outputs.
  auto before = snapshot(work);

  struct Case {
    std::string command;
    json args;
    std::vector<std::string> destinations;
  };
  const std::vector<Case> cases = {
      {"save_table", {{"inputPath", input}, {"outputPath", work + "/out.csv"}}, {"out.csv"}},
      {"save_table", {{"inputPath", input}, {"outputPath", input}}, {"in.csv"}},
      {"join_files", {{"inputPaths", {input, input}}, {"outputPath", work + "/joined.csv"}}, {"joined.csv"}},
      {"split_table", {{"inputPath", input}, {"outputDir", work}, {"numSplits", 2}}, {"in_0_25.csv", "in_25_50.csv"}},
      {"split_table",
       {{"csvData", numbers_csv(4)}, {"outputDir", work}, {"numSplits", 2}},
       {"data_0_2.csv", "data_2_4.csv"}},
      {"convert_json_to_jsonl", {{"inputPath", json_input}, {"outputPath", work + "/list.jsonl"}}, {"list.jsonl"}},
  };
  confirm_save(input);  // the save onto the input, as the save dialog would have
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    auto r = invoke(c.command, c.args);
    ASSERT_TRUE(r.ok()) << r.error();
    auto after = snapshot(work);
    EXPECT_EQ(temporaries(after), std::vector<std::string>{});
    for (const auto& d : c.destinations) {
      EXPECT_TRUE(after.count(d)) << d;
      // The destination's new content is accepted into the expected state, so the comparison below
      // covers all the other files, including outputs of earlier cases. If the destination is
      // missing, after[d] inserts 0 and both maps agree; the count check above is then what
      // reports it.
      before[d] = after[d];
    }
    EXPECT_EQ(after, before);
  }
  // Saving a file onto itself rewrote it with the same rows.
  EXPECT_EQ(read(input), numbers_csv(50));
  // The header is 9 bytes and the first part is the header plus rows 0 to 24, 144 bytes in all. So
  // 9 + 144 - 9 = 144 is where row 25 begins in the full text, and the second part is the header
  // followed by everything from there.
  EXPECT_EQ(read(work + "/in_25_50.csv"),
            "id,twice\n" + numbers_csv(50).substr(9 + read(work + "/in_0_25.csv").size() - 9));
}

TEST_F(OutputSafety, FailedJobsLeaveNothingBehind) {
  const std::string work = path("work");
  std::filesystem::create_directory(work);
  // Row 240 has one field more than the header: the second part fails after
  // the first was written.
  const std::string bad = write("work/bad.csv", numbers_csv(250, 240));
  // Used in two ways: as a destination whose old content must survive a failed write, and as an
  // output folder that is really a file.
  write("work/existing.csv", "precious\n");
  // Taken once, after the inputs are in place. The cases write ok.csv next to the work folder, not
  // in it, so the snapshot stays valid.
  const auto before = snapshot(work);
  struct Case {
    std::string command;
    json args;
    std::string expected_prefix;
  };
  const std::vector<Case> cases = {
      {"split_table", {{"inputPath", bad}, {"outputDir", work}, {"numSplits", 2}}, "Failed to parse CSV chunk 2: "},
      {"save_table", {{"inputPath", bad}, {"outputPath", work + "/existing.csv"}}, "Failed to parse CSV: "},
      {"join_files", {{"inputPaths", {bad, bad}}, {"outputPath", work + "/existing.csv"}}, "Failed to parse CSV "},
      {"split_table",
       {{"inputPath", bad}, {"outputDir", ""}, {"numSplits", 2}},
       "Failed to create output file: No such file or directory"},
      {"split_table",
       {{"inputPath", bad}, {"outputDir", work + "/missing"}, {"numSplits", 2}},
       "Failed to create output file: No such file or directory"},
      {"split_table",
       {{"csvData", "a\n1\n2\n"}, {"outputDir", work + "/existing.csv"}, {"numSplits", 2}},
       "Failed to create output file: Not a directory"},
      {"save_table",
       {{"inputPath", write("ok.csv", "a\n1\n")}, {"outputPath", work + "/missing/out.csv"}},
       "Failed to create output file: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    auto r = invoke(c.command, c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind(c.expected_prefix, 0), 0u) << r.error();
    // The same snapshot serves all cases, so a leftover from one would also fail those after it.
    EXPECT_EQ(snapshot(work), before);
  }
  // 250 rows in two parts would name the first one bad_0_125.csv.
  EXPECT_FALSE(std::filesystem::exists("bad_0_125.csv"));  // "" is not the working folder
}

TEST_F(OutputSafety, ASecondSplitIntoTheSameFolderReplacesTheParts) {
  const std::string out = path("parts");
  std::filesystem::create_directory(out);
  for (int round = 0; round < 2; ++round) {
    // Four rows in the first round, six in the second. Part names carry their row range, so the
    // second split writes new names and the first round's parts stay.
    const std::string input = write("t.csv", numbers_csv(4 + round * 2));
    auto r = invoke("split_table", {{"inputPath", input}, {"outputDir", out}, {"numSplits", 2}});
    ASSERT_TRUE(r.ok()) << r.error();
  }
  EXPECT_EQ(read(out + "/t_0_3.csv"), numbers_csv(3));
  EXPECT_EQ(snapshot(out).size(), 4u);  // t_0_2, t_2_4 from the first, t_0_3, t_3_6 from the second
}

TEST_F(OutputSafety, KillingTheEngineDuringASaveKeepsTheOriginal) {
  const std::string work = path("work");
  std::filesystem::create_directory(work);
  // Three million rows keep the save busy long enough for the loop below to catch it at work.
  const std::string input = write("work/big.csv", numbers_csv(3000000));
  const auto before = snapshot(work);
  confirm_save(input);
  std::promise<Outcome> answer;
  // invoke returns only with the answer, so it runs on its own thread while this one watches the
  // folder.
  std::thread job([&] { answer.set_value(invoke("save_table", {{"inputPath", input}, {"outputPath", input}})); });
  // Kill as soon as the engine has announced its temporary output file.
  for (int i = 0; i < 500; ++i) {
    // Up to 500 looks with 5 ms between them, about 2.5 seconds of waiting. The engine is ended
    // afterwards even if no temporary file was seen.
    bool writing = false;
    for (const auto& e : std::filesystem::directory_iterator(work))
      writing = writing || e.path().filename().string().find(".part") != std::string::npos;
    if (writing) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  engine().end_engine();
  Outcome r = answer.get_future().get();
  job.join();
  // The save may win the race and succeed, so both outcomes are accepted. Only a failure has to
  // say that nothing was changed.
  if (!r.ok()) {
    EXPECT_NE(r.error().find("nothing was changed"), std::string::npos) << r.error();
  }
  // Holds either way: a finished save onto itself writes the same rows, and a killed one must
  // leave the original and no temporary file.
  EXPECT_EQ(snapshot(work), before);
}

}  // namespace
}  // namespace gw::table::testing
