// Runs the whole program in memory for tests: keys in, bytes out.
#pragma once

#include <string>

#include "terminal/keyboard.hpp"
#include "terminal/console.hpp"
#include "shell/program.hpp"
#include "codec/sjis.hpp"
#include "support/string_io.hpp"

namespace yoji::test {

struct Session {
  std::string output;  // every byte the program wrote
  int code;            // the exit code
  std::size_t writes;  // write calls to the terminal
};

// Runs the program on keys until it ends (at the latest at end of input).
inline Session run_keys(const std::string& keys) {
  StringSource source(keys);
  StringSink sink;
  Console console(sink);
  Keyboard keyboard(source, console);
  const int code = run_program(console, keyboard);
  return {sink.text, code, sink.writes};
}

// Returns the bytes of one pass of the main menu up to its key.
inline std::string menu_pass() {
  const std::string e = "\x1b";
  std::string s = e + "[2J";
  s += e + "[37m" + e + "[4;5H" + std::string(sj<u8" 幼児の「肥満」と「やせ」の新基準 ">);
  s += e + "[37m" + e + "[7;10H" + std::string(sj<u8" 1 まえがき ">);
  s += e + "[37m" + e + "[9;10H" + std::string(sj<u8" 2 幼児の身長と体重の入力・判定 ">);
  s += e + "[37m" + e + "[11;10H" + std::string(sj<u8" 0 終了 ">);
  s += e + "[33m" + e + "[15;20H" + std::string(sj<u8" 作業番号を入力して下さい。 ">);
  return s;
}

// Returns the bytes of a star frame drawn with attribute ("36", "5;31") whose
// top-left character is at (row, column), rows high and cells wide.
inline std::string star_frame(const std::string& attribute, int row, int column, int rows,
                              int cells) {
  const std::string e = "\x1b";
  const std::string down = e + "[B" + e + "[2D";
  std::string side(sj<u8"☆">);
  for (int i = 0; i < cells - 2; ++i) side += "\x86\xA3";  // horizontal line piece
  side += sj<u8"☆">;
  std::string vertical;
  for (int i = 0; i < rows - 2; ++i) vertical += "\x86\xA5" + down;  // vertical line piece
  const auto at = [&](int r) {
    return e + "[" + std::to_string(r) + ";" + std::to_string(column) + "H";
  };
  return e + "[" + attribute + "m" + at(row) + side + down + vertical + at(row + 1) + vertical +
         side;
}

}  // namespace yoji::test
