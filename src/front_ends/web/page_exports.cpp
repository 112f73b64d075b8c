// SPDX-License-Identifier: MIT
// The module's functions for the page besides yoji_run: a child's card and
// chart, and a class list fed in slices. A text is returned as a pointer to
// NUL-ended UTF-8 that stays valid until the next call returning one; bytes
// as a length, read from yoji_bytes().
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front_ends/web/class_list.hpp"
#include "front_ends/web/page_tools.hpp"

namespace {

std::string text;                            // the last text returned
std::string_view bytes;                      // the last bytes returned
std::vector<char> input;                     // where the page puts a slice of a file
std::unique_ptr<yoji::web::ClassList> list;  // the class list being judged

const char* give(std::string value) {
  text = std::move(value);
  return text.c_str();
}

yoji::Sex sex_of(int sex) {
  return sex == 2 ? yoji::Sex::Girl : yoji::Sex::Boy;
}

}  // namespace

extern "C" {

// Returns the card of a child (sex 1 boy, 2 girl; age <= 0: none) as JSON.
EMSCRIPTEN_KEEPALIVE const char* yoji_card_json(int sex, int age, double height, double weight) {
  return give(yoji::web::card_json(sex_of(sex), age, height, weight));
}

// Returns the SVG chart of a child on the bands of the standard of year.
EMSCRIPTEN_KEEPALIVE const char* yoji_chart_svg(int year, int sex, double height, double weight) {
  return give(
      yoji::web::child_chart(yoji::web::standard_of_year(year), sex_of(sex), height, weight));
}

// Returns the length in bytes of the last text returned.
EMSCRIPTEN_KEEPALIVE int yoji_text_length() {
  return static_cast<int>(text.size());
}

// Returns room for size bytes of a file's slice, valid until the next call.
EMSCRIPTEN_KEEPALIVE char* yoji_input(int size) {
  input.resize(static_cast<std::size_t>(size > 0 ? size : 1));
  return input.data();
}

// Returns the bytes last taken.
EMSCRIPTEN_KEEPALIVE const char* yoji_bytes() {
  return bytes.data();
}

// Starts a class list of file_size bytes (0: unknown) in the encoding
// detected from the first length bytes put in yoji_input's room: its first
// kDetectionBytes, or the whole file (whole != 0). So every slice is judged as it comes.
EMSCRIPTEN_KEEPALIVE void yoji_batch_begin(int length, int whole, double file_size) {
  const std::string_view head(input.data(), static_cast<std::size_t>(length > 0 ? length : 0));
  list = std::make_unique<yoji::web::ClassList>(
      yoji::batch::detected_encoding(head, whole != 0),
      file_size > 0 && file_size < 1e9 ? static_cast<std::size_t>(file_size) : 0);
}

// Judges the first length bytes put in yoji_input's room.
EMSCRIPTEN_KEEPALIVE void yoji_batch_feed(int length) {
  if (list && length > 0) list->feed({input.data(), static_cast<std::size_t>(length)});
}

// Ends the class list's input.
EMSCRIPTEN_KEEPALIVE void yoji_batch_finish() {
  if (list) list->finish();
}

// Returns the count of output bytes written since the last call, now in
// yoji_bytes() until the next feed.
EMSCRIPTEN_KEEPALIVE int yoji_batch_take_output() {
  bytes = list ? list->take_output() : std::string_view();
  return static_cast<int>(bytes.size());
}

// Returns the count of output bytes written so far, now in yoji_bytes() until the next feed.
EMSCRIPTEN_KEEPALIVE int yoji_batch_output() {
  bytes = list ? list->output() : std::string_view();
  return static_cast<int>(bytes.size());
}

// Returns the output rows completed since the last call, as JSON.
EMSCRIPTEN_KEEPALIVE const char* yoji_batch_take_rows() {
  return give(list ? list->take_rows() : "[]");
}

// Returns the kept rows first to first + count of the class list's output, as JSON.
EMSCRIPTEN_KEEPALIVE const char* yoji_batch_rows(int first, int count) {
  if (!list || first < 0 || count < 0) return give("[]");
  return give(list->rows(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

// Returns the class list's table frame: header, count of rows and counts of each class, as JSON.
EMSCRIPTEN_KEEPALIVE const char* yoji_batch_table() {
  return give(list ? list->table() : "null");
}

// Returns the class list's counts, encoding and failure, as JSON.
EMSCRIPTEN_KEEPALIVE const char* yoji_batch_status() {
  return give(list ? list->status() : "null");
}

// Returns the SVG chart of every child of the class list on the bands of the standard of year.
EMSCRIPTEN_KEEPALIVE const char* yoji_batch_chart(int year) {
  return give(list ? list->chart(yoji::web::standard_of_year(year)) : "");
}

// Ends the class list, freeing its memory.
EMSCRIPTEN_KEEPALIVE void yoji_batch_end() {
  list.reset();
  bytes = {};
}
}
