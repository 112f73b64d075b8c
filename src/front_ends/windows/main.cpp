// SPDX-License-Identifier: MIT
// yoji-hantei for Windows: judges whether a child of one to five is
// overweight or underweight by the standard weight-by-height table.
#include "front_ends/windows/console_front_end.hpp"
#include "front_ends/windows/win32_console.hpp"

int main() {
  yoji::windows::Win32Console api;
  yoji::windows::run_console_program(api, yoji::windows::install_control_handler);
}
