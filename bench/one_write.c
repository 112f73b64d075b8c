// SPDX-License-Identifier: MIT
/* Writes the bytes of one session to standard output in one call: the least
   that any program showing this session has to do. */
#include <unistd.h>

#include "session_bytes.h"

int main(void) {
  return write(1, kSession, sizeof kSession) == (ssize_t)sizeof kSession ? 0 : 1;
}
