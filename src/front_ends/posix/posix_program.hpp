// SPDX-License-Identifier: MIT
// The program on the standard streams of a POSIX process: a terminal, a pipe
// or a file. The yoji-hantei command is this and nothing more; sjis-term runs
// it too, in a process of its own on its pseudo-terminal.
#pragma once

namespace yoji {

// Runs the program on descriptors 0 and 1, with the terminal's modes restored
// on every way out; returns its exit code (1 when the screen could not be
// written, after saying why on standard error). Assumes a process whose
// signals and descriptors are as a new program would find them, and that
// ends when it returns (its handler of SIGPIPE stays).
int run_posix_program();

}  // namespace yoji
