// SPDX-License-Identifier: MIT
#include "front_ends/judge/judge_command.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "batch/batch_judge.hpp"
#include "batch/child_fields.hpp"
#include "batch/child_report.hpp"
#include "chart/svg_chart.hpp"

namespace yoji {

namespace {

using batch::Encoding;

// The values as typed; an empty text means the option was not given. The measures stay text so
// that judge_child can parse them and word its own messages.
struct Options {
  std::string file;
  std::string sex, age, height, weight;
  std::string format = "text";
  std::string encoding;
  std::string chart;
  std::string standard = "2023";
};

// Writes a message (UTF-8) to the error stream in the terminal's encoding.
void say(const JudgeStreams& streams, const std::string& message) {
  const std::string text = batch::from_utf8("yoji-judge: " + message + "\n", streams.terminal);
  std::fwrite(text.data(), 1, text.size(), streams.err);
}

// Returns true when all of bytes went to out.
bool put(std::FILE* out, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Names other than 1997 and 2000 fall to the 2023 survey; the option's own check lets just the
// three names through.
ChartStandard chart_standard(const std::string& name) {
  if (name == "1997") return ChartStandard::Table1997;
  if (name == "2000") return ChartStandard::Survey2000;
  return ChartStandard::Survey2023;
}

// Writes the chart of points to path; returns false, said, when it cannot.
bool write_chart(const JudgeStreams& streams, const Options& options, const ChartOptions& chart,
                 const std::vector<ChartPoint>& points) {
  const std::string svg = svg_chart(chart, points);
  std::FILE* file = std::fopen(options.chart.c_str(), "wb");
  const bool written = file != nullptr && put(file, svg);
  // Saved at once, because the fclose below may change errno before the message is made.
  const int error = errno;
  // fclose writes out what is still buffered, so a full disk may show up only here. It is reported
  // only if the writing had gone well, which keeps it to one message for each failure.
  if (file != nullptr && std::fclose(file) != 0 && written) {
    say(streams, options.chart + ": " + std::strerror(errno));
    return false;
  }
  if (!written) say(streams, options.chart + ": " + std::strerror(error));
  return written;
}

// Judges the class list of options.file; returns the exit code.
int judge_file(const JudgeStreams& streams, const Options& options) {
  const bool standard_input = options.file == "-";
  std::FILE* in = standard_input ? streams.in : std::fopen(options.file.c_str(), "rb");
  if (in == nullptr) {
    say(streams, options.file + ": " + std::strerror(errno));
    return 1;
  }
  // Without --encoding this stays empty, and the choice is left to BatchJudge.
  std::optional<Encoding> encoding;
  if (options.encoding == "utf-8") encoding = Encoding::Utf8;
  if (options.encoding == "cp932") encoding = Encoding::Cp932;
  // Set by the output callback, which has no other way to stop the run. Once it is set, nothing
  // more is written and the read loop ends.
  bool output_failed = false;
  std::vector<ChartPoint> points;
  const std::string name = standard_input ? "-" : options.file;
  // The callbacks hold references to the locals here, so judge must not outlive this function.
  // They take the output bytes, the messages with their line numbers, and the children for the
  // chart.
  batch::BatchJudge judge(
      encoding,
      {[&](std::string_view bytes) { output_failed = output_failed || !put(streams.out, bytes); },
       [&](std::size_t line, std::string_view message) {
         say(streams, name + ":" + std::to_string(line) + ": " + std::string(message));
       },
       [&](Sex sex, double height, double weight) {
         // Points are collected only for a chart, so a long list without one takes no memory for
         // them.
         if (!options.chart.empty()) points.push_back({sex, height, weight});
       }});
  std::vector<char> buffer(64 * 1024);
  std::size_t n = 0;
  // The flag is tested before fread, so no further block is read after a failed write. Blocks are
  // cut at 64 KiB without regard to lines or characters, and feed gets them as they come.
  while (!output_failed && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    judge.feed({buffer.data(), n});
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart. It has to be asked,
  // and errno saved, before the file is closed.
  const bool read_failed = std::ferror(in) != 0;
  const int read_error = errno;
  // Standard input belongs to the caller and stays open.
  if (!standard_input) std::fclose(in);
  if (read_failed) {
    say(streams, name + ": " + std::strerror(read_error));
    return 1;
  }
  if (!output_failed) judge.finish();
  // Written bytes may still be in the stream's buffer, so success is known only after the flush.
  if (std::fflush(streams.out) != 0 || std::ferror(streams.out) != 0 || output_failed) {
    say(streams, std::string("cannot write the output: ") + std::strerror(errno));
    return 1;
  }
  if (!judge.failure().empty()) {
    say(streams, name + ": " + judge.failure());
    return 1;
  }
  // A class list can hold both sexes, so both parts of the chart are switched on.
  if (!options.chart.empty() &&
      !write_chart(streams, options, {chart_standard(options.standard), true, true}, points)) {
    return 1;
  }
  // The summary goes to the error stream, which keeps the output purely the judged list. Rows with
  // errors are counted in it but do not change the exit code 0.
  say(streams, batch::summary_line(judge.rows(), judge.error_rows()));
  return 0;
}

// Judges the one child of the options; returns the exit code.
int judge_child(const JudgeStreams& streams, const Options& options) {
  const auto sex = batch::parse_sex(options.sex);
  const auto height = batch::parse_measure(options.height, "cm");
  const auto weight = batch::parse_measure(options.weight, "kg");
  // An age is optional. Empty here can mean not given or unreadable, so the check below looks at
  // the option's text as well: no --age passes, "--age x" is refused.
  std::optional<long long> age;
  if (!options.age.empty()) age = batch::parse_age(options.age);
  std::string wrong;
  if (!sex)
    wrong = "--sex: boy, girl, 1 or 2 (男, 女)";
  else if (!height)
    wrong = "--height: a height in cm, such as 92.5";
  else if (!weight || !(*weight >= 2.0 && *weight <= 35.0))
    wrong = "--weight: 2.0 to 35.0 kg";
  else if (!options.age.empty() && (!age || *age < 1 || *age > 5))
    wrong = "--age: 1 to 5";
  // The first wrong option is the one reported, in the order sex, height, weight, age. Code 2
  // stands for a wrong command line, code 1 for a failed read or write.
  if (!wrong.empty()) {
    say(streams, wrong);
    return 2;
  }
  std::string text;
  if (options.format == "csv") {
    // The batch's own columns: one header line and one row.
    batch::BatchJudge judge(Encoding::Utf8,
                            {[&](std::string_view bytes) { text += bytes; }, {}, {}});
    // The row is built from the parsed values, not from the typed text, so a boy of 4 with 105.5
    // cm and 17.5 kg is fed as "男,4,105.5,17.5" however the options were spelled. A missing age
    // leaves its column empty.
    judge.feed("性別,年齢,身長,体重\n" + std::string(*sex == Sex::Boy ? "男" : "女") + "," +
               (age ? std::to_string(*age) : "") + "," + batch::shortest_decimal(*height) + "," +
               batch::shortest_decimal(*weight) + "\n");
    judge.finish();
  } else {
    const batch::ChildInput input{*sex, age, *height, *weight};
    const batch::ChildJudgement judgement = batch::judge_child(*sex, *height, *weight);
    text = options.format == "json" ? batch::child_json(input, judgement)
                                    : batch::child_text(input, judgement);
  }
  // JSON stays UTF-8 whatever the terminal uses; the text and CSV forms are converted to the
  // terminal's encoding.
  if (options.format != "json") text = batch::from_utf8(text, streams.terminal);
  if (!put(streams.out, text) || std::fflush(streams.out) != 0) {
    say(streams, std::string("cannot write the output: ") + std::strerror(errno));
    return 1;
  }
  if (!options.chart.empty()) {
    // Just the part for this child's sex is shown, unlike the chart of a class list.
    const ChartOptions chart{chart_standard(options.standard), *sex == Sex::Boy, *sex == Sex::Girl};
    const std::vector<ChartPoint> points{{*sex, *height, *weight}};
    // The judgement is already printed at this point, so a chart that cannot be written changes
    // the exit code but not the output.
    if (!write_chart(streams, options, chart, points)) return 1;
  }
  return 0;
}

}  // namespace

int run_judge_command(const std::vector<std::string>& arguments, const JudgeStreams& streams) {
  CLI::App app{
      "Judges children aged 1 to 5 by the 1997 standard weight table and by the 2000 "
      "and 2023 infant growth surveys.",
      "yoji-judge"};
  // Options start with "--" on Windows too, so that a path such as /x.csv is a file.
  app.allow_windows_style_options(false);
  Options options;
  auto* file = app.add_option("FILE", options.file, "a class list in CSV (- for standard input)");
  auto* sex = app.add_option("--sex", options.sex, "boy, girl, 1 or 2 (男, 女)");
  auto* height = app.add_option("--height", options.height, "height in cm");
  auto* weight = app.add_option("--weight", options.weight, "weight in kg");
  auto* age = app.add_option("--age", options.age, "age in years, 1 to 5");
  auto* format = app.add_option("--format", options.format, "text, csv or json (one child)")
                     ->check(CLI::IsMember({"text", "csv", "json"}));
  auto* encoding = app.add_option("--encoding", options.encoding, "utf-8 or cp932 (a class list)")
                       ->check(CLI::IsMember({"utf-8", "cp932"}));
  app.add_option("--chart", options.chart, "write a chart of the children to this SVG file");
  app.add_option("--standard", options.standard, "the chart's bands: 2023, 2000 or 1997")
      ->check(CLI::IsMember({"2023", "2000", "1997"}));
  // A class list and the options for one child exclude each other, which lets the last line choose
  // the mode by FILE alone.
  for (auto* option : {sex, height, weight, age, format}) file->excludes(option);
  encoding->needs(file);
  // Together with the two lines below, this makes sex, height and weight come all three or not at
  // all.
  sex->needs(height, weight);
  height->needs(sex);
  weight->needs(sex);
  age->needs(sex);
  // The default "text" does not count as given, so a class list passes this rule.
  format->needs(sex);
  app.set_version_flag("--version", "yoji-judge 1.0.0");

  // CLI11 takes a vector of arguments in reverse order, and the - 1 leaves out the first one, the
  // program name: {"yoji-judge", "--sex", "1"} becomes {"1", "--sex"}. The list must therefore
  // hold at least one element.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
  try {
    app.parse(reversed);
    if (options.file.empty() && options.sex.empty()) {
      // Thrown inside the try so that a call without FILE and --sex ends like other wrong command
      // lines, with a message and code 2.
      throw CLI::RequiredError("FILE or --sex, --height and --weight");
    }
  } catch (const CLI::CallForHelp&) {
    // Help and version requests are also ParseErrors in CLI11, so their handlers must stand before
    // the general one; otherwise they would be reported as errors with code 2.
    const std::string help = app.help();
    put(streams.out, help);
    return 0;
  } catch (const CLI::CallForVersion&) {
    put(streams.out, "yoji-judge 1.0.0\n");
    return 0;
  } catch (const CLI::ParseError& error) {
    say(streams, error.what());
    say(streams, "see yoji-judge --help");
    return 2;
  }
  return options.file.empty() ? judge_child(streams, options) : judge_file(streams, options);
}

}  // namespace yoji
