#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The CSV reader and writer against Python's csv module.

Generates CSV files (hand-made ones and random mixes of quotes, commas, CR,
LF, CRLF, empty fields, unclosed quotes, UTF-8 and CP932 bytes), reads each
with csv_dump in several piece sizes, and checks that
- its records' fields and start lines are those of csv.reader (excel dialect,
  strict=False, newline=''), every byte read as one character (latin-1);
- its records' raw bytes and line ends, joined, are the input exactly;
- what append_record writes of the records is read by csv.reader as the same fields.

Usage: csv_oracle.py CSV_DUMP [--seed N] [--count N]
"""
import argparse
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

HAND_MADE = [
    b"", b"\n", b"a", b"a,b\r\nc,d\r\n", b"a\rb\r", b"a\r\r\nb\n\rc", b"\n\r\n\ra\n",
    b',\n""\n,', b'"a,b","c\r\nd\ne"\nx\n', b'"say ""hi""",""""\n', b'ab"c"d, "e"\n',
    b'"ab"cd,"x"y"z"\n', b'a,"b"', b'a,"b\nc', b'x\n"b\r\n', b'a,"', b'"a""', b'"',
    "あ,\"い,う\"\n".encode(), b"\x83\x5c,\x82\xa0\x81\x5c\r\n", b"a\0b,c\n", b'""""\r',
]

# Pieces of random files: the bytes that matter to CSV, often, and others.
PIECES = [b",", b",", b'"', b'"', b'""', b"\r", b"\n", b"\r\n", b"a", b"bc", b" ", b"\0",
          "あい".encode(), "判定".encode(), b"\x82\xa0", b"\x83\x5c", b"\x81\x5c", b"\x95\x5c"]


def random_mix(rng):
    """Returns a random string of pieces."""
    parts = []
    for _ in range(rng.randrange(0, 60)):
        if rng.random() < 0.1:
            parts.append(bytes([rng.randrange(0x80, 0x100)]))
        else:
            parts.append(rng.choice(PIECES))
    return b"".join(parts)


def random_table(rng):
    """Returns rows of plain and quoted fields with random line ends, sometimes cut short."""
    rows = []
    for _ in range(rng.randrange(0, 8)):
        fields = []
        for _ in range(rng.randrange(1, 6)):
            value = random_mix(rng)[: rng.randrange(0, 12)]
            if rng.random() < 0.5:
                fields.append(b'"' + value.replace(b'"', b'""') + b'"')
            else:
                fields.append(value.replace(b'"', b"").replace(b",", b"")
                              .replace(b"\r", b"").replace(b"\n", b""))
        rows.append(b",".join(fields) + rng.choice([b"\r\n", b"\n", b"\r"]))
    data = b"".join(rows)
    if data and rng.random() < 0.3:
        data = data[: rng.randrange(0, len(data))]
    return data


def python_records(data):
    """Returns csv.reader's records of data with the line each starts on."""
    reader = csv.reader(io.StringIO(data.decode("latin-1"), newline=""))
    records = []
    start = 1
    for fields in reader:
        records.append((start, fields))
        start = reader.line_num + 1
    return records


def run_dump(dump, mode, sizes, path):
    """Returns csv_dump's output for the file at path."""
    return subprocess.run([dump, mode, sizes, path], check=True, capture_output=True).stdout


def check(dump, data, rng, path):
    """Returns the faults found with data, read in several piece sizes; none when all agree."""
    with open(path, "wb") as f:
        f.write(data)
    expected = python_records(data)
    random_sizes = ",".join(str(rng.randrange(1, 9)) for _ in range(rng.randrange(1, 6)))
    faults = []
    for sizes in ["1", "2", random_sizes, str(max(len(data), 1))]:
        lines = run_dump(dump, "read", sizes, path).decode("ascii").splitlines()
        records = [json.loads(line) for line in lines]
        got = [(r["line"], r["fields"]) for r in records]
        if got != expected:
            faults.append(f"pieces {sizes}: records {got}, Python's {expected}")
        joined = "".join(r["raw"] + r["end"] for r in records).encode("latin-1")
        if joined != data:
            faults.append(f"pieces {sizes}: raw and line ends join to {joined!r}")
        ends = {r["end"] for r in records[:-1]} | ({records[-1]["end"]} if records else set())
        if not ends <= {"\r\n", "\n", "\r", ""} or any(r["end"] == "" for r in records[:-1]):
            faults.append(f"pieces {sizes}: line ends {[r['end'] for r in records]}")
    written = run_dump(dump, "write", random_sizes, path)
    rewritten = [fields for _, fields in python_records(written)]
    if rewritten != [fields for _, fields in expected]:
        faults.append(f"written as {written!r}, read back as {rewritten}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump")
    parser.add_argument("--seed", type=int, default=22)
    parser.add_argument("--count", type=int, default=400)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    inputs = HAND_MADE + [random_mix(rng) if i % 2 else random_table(rng)
                          for i in range(args.count)]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "input.csv")
        for data in inputs:
            faults = check(args.dump, data, rng, path)
            if faults:
                failures += 1
                print(f"input {data!r}:", *faults, sep="\n  ")
    print(f"{len(inputs)} inputs (seed {args.seed}), {failures} disagreeing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
