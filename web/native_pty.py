#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times the native program on a pseudo-terminal, as the page is timed in
the browser: from its start to its first screen (the menu), and from a key
typed in the sex field to its echo. Prints one JSON object.

Usage: web/native_pty.py PROGRAM [RUNS]"""
import json
import os
import pty
import select
import statistics
import sys
import time

PROMPT = " 作業番号を入力して下さい。 ".encode("cp932")
FIELD_OPEN = b"\x1b[?25h"  # the cursor shown as a field waits for its answer
ERASE = b"\x08 \x08"


def read_until(fd, needle, seen, deadline=10.0):
    """Reads from fd until needle appears in seen (bytearray); returns the time."""
    end = time.perf_counter() + deadline
    while needle not in seen:
        left = end - time.perf_counter()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError(f"no {needle!r} from the program")
        seen += os.read(fd, 65536)
    return time.perf_counter()


def start(program):
    start_time = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program])
    return pid, fd, start_time


def stop(pid, fd):
    os.write(fd, b"\x03")
    os.waitpid(pid, 0)
    os.close(fd)


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    first = []
    for _ in range(runs):
        pid, fd, t0 = start(program)
        first.append(read_until(fd, PROMPT, bytearray()) - t0)
        stop(pid, fd)
    pid, fd, _ = start(program)
    seen = bytearray()
    read_until(fd, PROMPT, seen)
    os.write(fd, b"2")
    read_until(fd, FIELD_OPEN, seen)
    echo = []
    for _ in range(runs * 5):
        for key, answer in ((b"1", b"1"), (b"\x7f", ERASE)):
            seen.clear()
            t0 = time.perf_counter()
            os.write(fd, key)
            echo.append(read_until(fd, answer, seen) - t0)
    stop(pid, fd)
    print(json.dumps({"first_screen_ms": statistics.median(first) * 1000,
                      "key_to_echo_ms": statistics.median(echo) * 1000,
                      "runs": runs, "keys": len(echo)}))


main()
