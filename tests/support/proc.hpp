// SPDX-License-Identifier: MIT
// What Linux tells of a process in /proc/PID: its status figures, its children.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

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

// Returns the processes pid has started and not yet reaped (none once it has ended).
inline std::vector<pid_t> children(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream file("/proc/" + id + "/task/" + id + "/children");
  std::vector<pid_t> found;
  for (pid_t child = 0; file >> child;) found.push_back(child);
  return found;
}

// Returns true when pid is blocked in a read (as a program waiting for a key
// is), or when /proc/PID/syscall cannot tell; false while it runs or makes
// another call.
inline bool waits_in_read(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string call;
  if (!(file >> call)) return true;  // not ours to read
  return call == std::to_string(SYS_read);
}

}  // namespace yoji::test
