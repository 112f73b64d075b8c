// SPDX-License-Identifier: MIT
// yoji-judge as built, run as a user runs it: a class list or one child's
// options in, the exact bytes of standard output and error and the exit code
// out, against the files of tests/judge/fixtures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs use this folder as working directory, so a list can be named by its bare file name and
// messages show that name, not a path that varies between machines.
const fs::path kFixtures = fs::path(YOJI_SOURCE_DIR) / "tests" / "judge" / "fixtures";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one run leaves behind. out stays empty when the caller sent standard output elsewhere, and
// code is -1 when a signal ended the process.
struct Outcome {
  std::string out;
  std::string err;
  int code;
};

// Runs yoji-judge with arguments in folder, standard input from input
// (/dev/null when empty) and standard output to output (a file when empty);
// returns what it wrote and its exit code (-1 when it did not exit).
Outcome run_judge(const std::vector<std::string>& arguments, const fs::path& folder,
                  const std::string& input = "", const std::string& output = "",
                  const std::string& locale = "C.UTF-8", const std::string& locale_path = "") {
  // The process id keeps test processes that run at the same time apart. Within one process the
  // runs follow each other, and each removes the folder at its end.
  const fs::path scratch =
      fs::temp_directory_path() / ("yoji-judge-test-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const fs::path out = output.empty() ? scratch / "out" : fs::path(output);
  const fs::path err = scratch / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    // The folder is entered first, so a relative input or output path is resolved against it.
    // Codes 126 and 127 mark a failed set-up or exec, apart from the 0, 1 and 2 that the tests
    // expect of the program.
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!freopen(input.empty() ? "/dev/null" : input.c_str(), "rb", stdin)) _exit(126);
    if (!freopen(out.c_str(), "wb", stdout) || !freopen(err.c_str(), "wb", stderr)) _exit(126);
    // LC_ALL outranks LANG and the other LC_ variables, so the tester's own environment cannot
    // change the messages. Being set after the fork, it leaves the test process as it was.
    setenv("LC_ALL", locale.c_str(), 1);
    if (!locale_path.empty()) setenv("LOCPATH", locale_path.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(YOJI_JUDGE)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(YOJI_JUDGE, argv.data());
    // Reached only when execv fails; _exit ends the copy without running the exit handlers it
    // inherited from the test process.
    _exit(127);
  }
  int status = 0;
  // The files are read only after the child has ended, so they are complete. With files in place
  // of pipes, long output cannot block the child while the parent waits.
  waitpid(pid, &status, 0);
  // A caller's own output is not read back: /dev/full, for one, yields zero bytes without end.
  Outcome run{output.empty() ? read_file(out) : "", read_file(err),
              WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  fs::remove_all(scratch);
  return run;
}

// The plain TESTs of the same name do not use this fixture; the prefix Fixtures/ keeps the
// parameterized suite apart from theirs.
class ClassList : public testing::TestWithParam<std::string> {};

// Each fixture's output and messages, byte for byte, from the file named
// and from standard input.
TEST_P(ClassList, GivesTheRecordedBytes) {
  const std::string name = GetParam();
  const Outcome from_file = run_judge({name + ".csv"}, kFixtures);
  EXPECT_EQ(from_file.code, 0);
  EXPECT_EQ(from_file.out, read_file(kFixtures / (name + ".out")));
  EXPECT_EQ(from_file.err, read_file(kFixtures / (name + ".err")));
  const Outcome piped = run_judge({"-"}, kFixtures, (kFixtures / (name + ".csv")).string());
  EXPECT_EQ(piped.out, from_file.out);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ClassList,
                         testing::Values("utf8-bom-crlf", "cp932-lf", "english-headers",
                                         "bad-rows"),
                         [](const testing::TestParamInfo<std::string>& param) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so utf8-bom-crlf becomes utf8_bom_crlf.
                           std::string name = param.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

TEST(ClassList, AnEncodingGivenOverridesTheDetection) {
  // CP932 bytes read as UTF-8 cannot be read: every row's sex is unreadable.
  const Outcome run = run_judge({"--encoding=utf-8", "cp932-lf.csv"}, kFixtures);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("missing columns"), std::string::npos) << run.err;
}

TEST(ClassList, FailuresToReadOrWriteExitWithOne) {
  const Outcome missing = run_judge({"no-such-file.csv"}, kFixtures);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "yoji-judge: no-such-file.csv: No such file or directory\n");
  // /dev/full can be opened but refuses written data, so the failure appears only at the write or
  // flush, after the list was read.
  const Outcome full = run_judge({"utf8-bom-crlf.csv"}, kFixtures, "", "/dev/full");
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.err, "yoji-judge: cannot write the output: No space left on device\n");
  const Outcome no_header = run_judge({"-"}, kFixtures, "/dev/null");
  EXPECT_EQ(no_header.code, 1);
  EXPECT_EQ(no_header.err, "yoji-judge: -: 見出しの行がありません (no header row)\n");
}

// One child, each format, for the worked example of a girl of 92 cm and 13 kg.
TEST(OneChild, ShowsTheThreeStandards) {
  const std::vector<std::string> girl = {"--sex",    "girl", "--height", "92",
                                         "--weight", "13",   "--age",    "3"};
  const Outcome text = run_judge(girl, kFixtures);
  EXPECT_EQ(text.code, 0);
  // The degrees come from the unrounded standard weight: 13 against the printed 13.02 would be
  // -0.154 and show as -0.2, not -0.1.
  EXPECT_EQ(text.out,
            "女の子  3歳  身長 92 cm  体重 13 kg\n"
            "\n"
            "基準                          標準体重    肥満度   判定\n"
            "1997年 標準体重表              12.5 kg         -   標準\n"
            "2000年 乳幼児身体発育調査     13.02 kg    -0.1 %   ふつう\n"
            "2023年 乳幼児身体発育調査     12.95 kg    +0.4 %   ふつう\n");
  std::vector<std::string> as_csv = girl;
  as_csv.insert(as_csv.end(), {"--format", "csv"});
  EXPECT_EQ(run_judge(as_csv, kFixtures).out,
            "性別,年齢,身長,体重,判定_1997,標準体重_1997,標準体重_2000,肥満度_2000,判定_2000,"
            "標準体重_2023,肥満度_2023,判定_2023,受診,エラー\n"
            "女,3,92,13,標準,12.5,13.02,-0.1,ふつう,12.95,+0.4,ふつう,,\n");
  // The degree loses its plus sign here, since a JSON number cannot begin with one: +0.4 in the
  // CSV is 0.4.
  std::vector<std::string> as_json = girl;
  as_json.insert(as_json.end(), {"--format", "json"});
  EXPECT_EQ(run_judge(as_json, kFixtures).out,
            R"({"sex":"girl","age":3,"height":92,"weight":13,"class_1997":"標準",)"
            R"("standard_weight_1997":12.5,"standard_weight_2000":13.02,"degree_2000":-0.1,)"
            R"("class_2000":"ふつう","standard_weight_2023":12.95,"degree_2023":0.4,)"
            R"("class_2023":"ふつう","see_doctor":false})"
            "\n");
}

TEST(OneChild, AtAnExtremeAsksForADoctor) {
  // Full-width digits, a unit after the number and the Japanese word for the sex are all accepted,
  // and the age may be left out.
  const Outcome run =
      run_judge({"--sex", "男", "--height", "１１６．０", "--weight", "26.7kg"}, kFixtures);
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("太り過ぎ"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with("\n医療機関での診察をおすすめします\n")) << run.out;
}

TEST(OneChild, WritesShiftJisInAShiftJisLocale) {
  const fs::path locales =
      fs::temp_directory_path() / ("yoji-judge-locale-" + std::to_string(getpid()));
  fs::create_directories(locales);
  const std::string make = "localedef -c -f SHIFT_JIS -i ja_JP " +
                           (locales / "ja_JP.SJIS").string() + " >/dev/null 2>&1";
  // localedef can return a failure code for mere warnings, even with -c, so success is judged by
  // the LC_CTYPE file. A result of -1 means that no command could be started.
  if (std::system(make.c_str()) == -1 || !fs::exists(locales / "ja_JP.SJIS" / "LC_CTYPE")) {
    fs::remove_all(locales);
    GTEST_SKIP() << "localedef cannot make ja_JP.SJIS here";
  }
  const Outcome run =
      run_judge({"--sex", "2", "--height", "92", "--weight", "13", "--format", "csv"}, kFixtures,
                "", "", "ja_JP.SJIS", locales.string());
  fs::remove_all(locales);
  // 性別,年齢 in CP932, then no UTF-8 lead byte anywhere.
  EXPECT_TRUE(run.out.starts_with("\x90\xab\x95\xca,\x94\x4e\x97\xee,")) << run.out;
  // In UTF-8 every hiragana begins with 0xE3, so an unconverted ふつう would be caught here.
  EXPECT_EQ(run.out.find('\xe3'), std::string::npos) << "UTF-8 in a Shift-JIS locale";
}

TEST(CommandLine, WrongArgumentsExitWithTwo) {
  // 40 kg and age 9 are well-formed numbers, so those two cases test the accepted ranges, not the
  // parsing.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--sex", "girl"},
      {"--sex", "cat", "--height", "92", "--weight", "13"},
      {"--sex", "girl", "--height", "92", "--weight", "40"},
      {"--sex", "girl", "--height", "92", "--weight", "13", "--age", "9"},
      {"--sex", "girl", "--height", "92", "--weight", "13", "--format", "xml"},
      {"list.csv", "--sex", "girl"},
      {"--no-such-option"},
  };
  for (const auto& arguments : wrong) {
    const Outcome run = run_judge(arguments, kFixtures);
    EXPECT_EQ(run.code, 2) << testing::PrintToString(arguments);
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.starts_with("yoji-judge: ")) << run.err;
  }
  EXPECT_EQ(run_judge({"--help"}, kFixtures).code, 0);
}

}  // namespace
