// SPDX-License-Identifier: MIT
// A process's own figures as Linux gives them in /proc/PID/status.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace yoji::test {

// Returns a field of /proc/PID/status in kilobytes ("VmHWM", "VmStk"); -1 if none.
inline long status_field(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace yoji::test
