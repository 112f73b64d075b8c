// SPDX-License-Identifier: MIT
/* The least a bridge does: starts a program on a pseudo-terminal of its own
   and copies bytes between it and its own terminal, unconverted, with no
   probe. What it costs over the program direct is what such a bridge cannot
   avoid.
     minimal_bridge PROGRAM [ARG...]   forks and execs PROGRAM;
     minimal_bridge                    forks a program built in, which writes
                                       the bytes of the afterword session in
                                       one call and waits for a key. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "session_bytes.h"

/* Writes all n bytes of buffer to fd; returns 0, or -1 when it cannot. */
static int write_all(int fd, const char* buffer, ssize_t n) {
  while (n > 0) {
    const ssize_t written = write(fd, buffer, (size_t)n);
    if (written <= 0) return -1;
    buffer += written;
    n -= written;
  }
  return 0;
}

int main(int argc, char** argv) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
  const struct winsize size = {24, 80, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  const char* slave_name = ptsname(master);
  if (slave_name == NULL) return 1;
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name, O_RDWR);
    if (slave < 0) _exit(126);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (argc < 2) {
      char key;
      if (write_all(1, (const char*)kSession, (ssize_t)sizeof kSession) != 0) _exit(1);
      _exit(read(0, &key, 1) >= 0 ? 0 : 1);
    }
    execv(argv[1], argv + 1);
    _exit(127);
  }
  struct termios saved;
  const int keys_are_terminal = tcgetattr(0, &saved) == 0;
  if (keys_are_terminal) {
    struct termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  static char buffer[65536];
  struct pollfd fds[2] = {{master, POLLIN, 0}, {0, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0 || write_all(1, buffer, n) != 0) break;
    }
    if (fds[1].revents) {
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n <= 0 || write_all(master, buffer, n) != 0) break;
    }
  }
  if (keys_are_terminal) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
