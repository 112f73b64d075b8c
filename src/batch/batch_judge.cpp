// SPDX-License-Identifier: MIT
#include "batch/batch_judge.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "batch/child_fields.hpp"
#include "batch/child_judgement.hpp"
#include "csv/csv_writer.hpp"

namespace yoji::batch {

namespace {

constexpr std::size_t kResultColumns = 10;

constexpr std::array<std::string_view, kResultColumns> kJapaneseHeaders = {
    "判定_1997",     "標準体重_1997", "標準体重_2000", "肥満度_2000", "判定_2000",
    "標準体重_2023", "肥満度_2023",   "判定_2023",     "受診",        "エラー"};
constexpr std::array<std::string_view, kResultColumns> kEnglishHeaders = {
    "class_1997",  "standard_weight_1997", "standard_weight_2000",
    "degree_2000", "class_2000",           "standard_weight_2023",
    "degree_2023", "class_2023",           "see_doctor",
    "error"};

// Returns a header field (UTF-8) normalised, without a unit in brackets
// after it: "身長(cm)", "体重（ｋｇ）" and "Height [cm]" are 身長, 体重, height.
std::string header_key(std::string_view field) {
  std::string key = normalise_field(field);
  if (!key.empty() && (key.back() == ')' || key.back() == ']')) {
    const auto open = key.find_last_of(key.back() == ')' ? '(' : '[');
    if (open != std::string::npos && open > 0) key = normalise_field(key.substr(0, open));
  }
  return key;
}

// Returns true when text is empty or only blanks and tabs.
bool is_blank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// Appends a comma and then utf8 as one CSV field in encoding.
void append_column(std::string& out, std::string_view utf8, Encoding encoding) {
  out.push_back(',');
  if (encoding == Encoding::Utf8) {
    csv::append_field(out, utf8);
  } else {
    csv::append_field(out, from_utf8(utf8, encoding));
  }
}

// A row's result columns but the error, built on the stack for one append.
class JudgementColumns {
 public:
  explicit JudgementColumns(Encoding encoding) : encoding_(encoding) {}

  // Adds a comma and a word of the results (UTF-8, at most 40 bytes), which needs no quotes.
  void word(std::string_view utf8) {
    bytes_[size_++] = ',';
    const std::string encoded =
        encoding_ == Encoding::Utf8 ? std::string() : from_utf8(utf8, encoding_);
    const std::string_view text = encoding_ == Encoding::Utf8 ? utf8 : encoded;
    size_ = static_cast<std::size_t>(std::copy(text.begin(), text.end(), at()) - bytes_.data());
  }
  // Adds a comma and the figure of value / 10^places (places at most 2).
  void figure(long long value, int places, bool sign = false) {
    bytes_[size_++] = ',';
    size_ = static_cast<std::size_t>(write_fixed(at(), value, places, sign) - bytes_.data());
  }
  // Adds an empty column.
  void empty() { bytes_[size_++] = ','; }
  std::string_view text() const { return {bytes_.data(), size_}; }

 private:
  char* at() { return bytes_.data() + size_; }
  Encoding encoding_;
  // Room for nine columns: four words of at most 40 bytes, five figures.
  std::array<char, 9 + 4 * 40 + 5 * kFixedBytes> bytes_;
  std::size_t size_ = 0;
};

// Adds the columns of a survey: standard weight, degree and class, or two
// empty columns and 範囲外.
void add_survey(JudgementColumns& columns, const std::optional<SurveyJudgement>& survey) {
  if (survey) {
    columns.figure(survey->standard_weight_shown, 2);
    columns.figure(survey->degree_shown, 1, true);
  } else {
    columns.empty();
    columns.empty();
  }
  columns.word(survey_class_name(survey));
}

// Appends the result columns of a judged child but the error, after a comma each.
void append_judgement(std::string& out, const ChildJudgement& child, Encoding encoding) {
  JudgementColumns columns(encoding);
  columns.word(table_class_name(child.table_1997));
  if (child.table_1997.standard_weight) {
    columns.figure(round_scaled(*child.table_1997.standard_weight, 1), 1);
  } else {
    columns.empty();
  }
  add_survey(columns, child.survey_2000);
  add_survey(columns, child.survey_2023);
  columns.word(child.see_doctor ? "要" : "");
  out.append(columns.text());
}

}  // namespace

BatchJudge::BatchJudge(std::optional<Encoding> encoding, BatchCallbacks callbacks)
    : encoding_(encoding),
      callbacks_(std::move(callbacks)),
      reader_([this](const csv::Record& record) { on_record(record); }) {}

Encoding detected_encoding(std::string_view head, bool whole) {
  if (head.starts_with(kUtf8Bom)) return Encoding::Utf8;
  const bool cut = !whole || head.size() > kDetectionBytes;
  return is_utf8(head.substr(0, kDetectionBytes), cut) ? Encoding::Utf8 : Encoding::Cp932;
}

void BatchJudge::feed(std::string_view bytes) {
  if (!failure_.empty()) return;
  if (started_) {
    reader_.feed(bytes);
  } else {
    pending_.append(bytes);
    if (pending_.size() < (encoding_ ? kUtf8Bom.size() : kDetectionBytes)) return;
    start(false);
  }
  flush();
}

void BatchJudge::finish() {
  if (failure_.empty() && !started_) start(true);
  if (failure_.empty()) reader_.finish();
  if (failure_.empty() && !header_done_) failure_ = "見出しの行がありません (no header row)";
  flush();
}

void BatchJudge::start(bool at_end) {
  started_ = true;
  std::string held;
  held.swap(pending_);
  if (!encoding_) encoding_ = detected_encoding(held, at_end);
  std::string_view input = held;
  if (input.starts_with(kUtf8Bom)) {
    out_.append(kUtf8Bom);
    input.remove_prefix(kUtf8Bom.size());
  }
  reader_.feed(input);
}

void BatchJudge::flush() {
  if (out_.empty() || !callbacks_.output) return;
  callbacks_.output(out_);
  written_ += out_.size();
  out_.clear();
}

void BatchJudge::on_record(const csv::Record& record) {
  if (!failure_.empty()) return;
  if (header_done_) {
    on_row(record);
  } else if (!record.raw.empty()) {
    on_header(record);
  } else {
    out_.append(record.line_end);
  }
  if (out_.size() >= kOutputBytes) flush();
}

void BatchJudge::on_header(const csv::Record& record) {
  const Encoding encoding = *encoding_;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const std::string key = header_key(to_utf8(record.fields[i], encoding));
    auto take = [&](std::optional<std::size_t>& column, std::string_view japanese,
                    std::string_view english) {
      if (column) return;
      if (key == japanese) column = i;
      if (key == english) {
        column = i;
        english_ = true;
      }
    };
    take(sex_, "性別", "sex");
    take(age_, "年齢", "age");
    take(height_, "身長", "height");
    take(weight_, "体重", "weight");
  }
  std::string missing;
  if (!sex_) missing += " 性別/sex";
  if (!height_) missing += " 身長/height";
  if (!weight_) missing += " 体重/weight";
  if (!missing.empty()) {
    failure_ = "見出しに次の列がありません (missing columns):" + missing;
    return;
  }
  header_done_ = true;
  const std::size_t start = out_.size();
  out_.append(record.raw);
  for (const std::string_view name : english_ ? kEnglishHeaders : kJapaneseHeaders) {
    out_.push_back(',');
    csv::append_field(out_, from_utf8(name, encoding));
  }
  if (callbacks_.row) callbacks_.row({written_ + start, out_.size() - start, true, {}});
  out_.append(record.line_end);
}

void BatchJudge::on_row(const csv::Record& record) {
  const Encoding encoding = *encoding_;
  const std::size_t start = out_.size();
  out_.append(record.raw);
  bool blank = true;
  for (const std::string_view field : record.fields) blank = blank && field.empty();
  if (blank) {  // a blank line or a row of empty cells: no child
    if (!record.raw.empty()) out_.append(kResultColumns, ',');
    out_.append(record.line_end);
    return;
  }
  ++rows_;
  // The field of a column in UTF-8 (CP932 converted into converted), "" when
  // it is missing or blank. A field of a UTF-8 list is taken as it stands:
  // the parsers read malformed bytes as U+FFFD, as a conversion would.
  auto field = [&](const std::optional<std::size_t>& column,
                   std::string& converted) -> std::string_view {
    if (!column || *column >= record.fields.size()) return {};
    std::string_view text = record.fields[*column];
    if (encoding != Encoding::Utf8) {
      converted = to_utf8(text, encoding);
      text = converted;
    }
    return is_blank(text) ? std::string_view() : text;
  };
  std::vector<std::string_view> errors;
  std::string converted[4];
  const std::string_view sex_text = field(sex_, converted[0]);
  const std::string_view height_text = field(height_, converted[1]);
  const std::string_view weight_text = field(weight_, converted[2]);
  const std::string_view age_text = field(age_, converted[3]);
  const std::optional<Sex> sex = parse_sex(sex_text);
  const std::optional<double> height = parse_measure(height_text, "cm");
  const double weight = parse_measure(weight_text, "kg").value_or(-1.0);
  const std::optional<long long> age = parse_age(age_text);
  if (!sex) errors.push_back(sex_text.empty() ? "性別がありません" : "性別が読めません");
  if (!height) errors.push_back(height_text.empty() ? "身長がありません" : "身長が読めません");
  if (weight_text.empty()) {
    errors.push_back("体重がありません");
  } else if (weight < 0) {
    errors.push_back("体重が読めません");
  } else if (!(weight >= 2.0 && weight <= 35.0)) {
    errors.push_back("体重が2.0～35.0kgの範囲外です");
  }
  if (!age_text.empty() && !age) errors.push_back("年齢が読めません");
  if (age && (*age < 1 || *age > 5)) errors.push_back("年齢が1～5歳の範囲外です");
  const bool judged = sex && height && weight >= 2.0 && weight <= 35.0;
  OutputRow row{written_ + start, 0, false, {}};
  if (judged) {
    const ChildJudgement child = judge_child(*sex, *height, weight);
    append_judgement(out_, child, encoding);
    if (callbacks_.judged) callbacks_.judged(*sex, *height, weight);
    if (callbacks_.row) {
      row.classes = {table_class_name(child.table_1997), survey_class_name(child.survey_2000),
                     survey_class_name(child.survey_2023)};
    }
  } else {
    out_.append(kResultColumns - 1, ',');
  }
  std::string message;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) message += "、";
    message += errors[i];
  }
  append_column(out_, message, encoding);
  if (callbacks_.row) {
    row.size = written_ + out_.size() - row.offset;
    callbacks_.row(row);
  }
  out_.append(record.line_end);
  if (!errors.empty()) {
    ++error_rows_;
    if (callbacks_.row_error) callbacks_.row_error(record.line, message);
  }
}

std::string summary_line(std::size_t rows, std::size_t error_rows) {
  return std::to_string(rows) + " 行、うち " + std::to_string(error_rows) + " 行にエラー";
}

}  // namespace yoji::batch
