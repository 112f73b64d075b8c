#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a class list as a nursery keeps it in a spreadsheet: columns
組,氏名,性別,年齢,身長,体重, Japanese names (some written "姓, 名" and so
quoted), heights of 70.0-118.0 cm by age, weights about the 2023 standard
weight, in UTF-8 with a byte order mark and CRLF line ends as Excel saves it.
The same seed and row count give the same bytes.

Usage: bench/make_class_list.py ROWS [SEED] > FILE.csv   (SEED 2024 by default)
"""
import itertools
import random
import statistics
import sys

CLASSES = ["ひよこ組", "りす組", "うさぎ組", "こあら組", "ぱんだ組", "きりん組", "ぞう組"]
FAMILY = ["佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
          "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"]
BOYS = ["蓮", "陽翔", "蒼", "湊", "樹", "大翔", "悠真", "朝陽", "律", "颯真", "太郎", "ゆうと"]
GIRLS = ["陽葵", "凛", "詩", "結菜", "芽依", "紬", "結愛", "さくら", "澪", "花子", "莉子", "ひなた"]
# Mean height in cm by age in years, and its spread.
MEAN_HEIGHT = {0: 0.0, 1: 79.0, 2: 88.0, 3: 96.0, 4: 103.0, 5: 110.0}
HEIGHT_SPREAD = 4.5
# The 2023 survey's standard weight, a·H² + b·H + c, boys and girls.
SURVEY_2023 = {"男": (0.002961, -0.2900, 14.7527), "女": (0.002706, -0.2326, 11.4427)}


def rows(count, seed):
    """Yields count data rows, each a line of CSV without its line end."""
    # The first three fields of every class, sex and name: boys at even
    # indexes, girls at odd. One name in eight is written "姓, 名", which
    # Excel quotes.
    starts = []
    for group in CLASSES:
        for family in FAMILY:
            for boy, girl in zip(BOYS, GIRLS):
                for comma in range(8):
                    for sex, given in (("男", boy), ("女", girl)):
                        name = f'"{family}, {given}"' if comma == 0 else f"{family} {given}"
                        starts.append(f"{group},{name},{sex},")
    # Standard normal deviates by quantile, so that a draw takes 12 bits.
    normal = statistics.NormalDist()
    deviates = [normal.inv_cdf((i + 0.5) / 4096) for i in range(4096)]
    # Every height in tenths of a cm, 700-1180, with its standard weight in
    # tenths of a kg for boys and girls; every figure as written.
    standards = [[0.0] * 1181, [0.0] * 1181]
    for tenths in range(700, 1181):
        for sex, (a, b, c) in enumerate(SURVEY_2023.values()):
            h = tenths / 10
            standards[sex][tenths] = (a * h * h + b * h + c) * 10
    figures = [f"{tenths // 10}.{tenths % 10}" for tenths in range(1181)]
    heights = [[round((MEAN_HEIGHT[age] + HEIGHT_SPREAD * z) * 10) for z in deviates]
               for age in range(6)]
    heights = [[min(1180, max(700, h)) for h in by_age] for by_age in heights]
    spreads = [1.0 + 0.11 * z for z in deviates]
    getrandbits = random.Random(seed).getrandbits
    kinds = len(starts)
    for _ in range(count):
        kind = getrandbits(30) % kinds  # 30 bits: ints CPython keeps small
        bits = getrandbits(30)
        age = 1 + bits % 5
        bits //= 5
        height = heights[age][bits & 4095]
        weight = int(standards[kind & 1][height] * spreads[(bits >> 12) & 4095] + 0.5)
        if weight < 20 or weight > 350:
            weight = 20 if weight < 20 else 350
        yield f"{starts[kind]}{age},{figures[height]},{figures[weight]}"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1])
    count = int(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) == 3 else 2024
    out = sys.stdout.buffer
    out.write("\ufeff組,氏名,性別,年齢,身長,体重\r\n".encode())
    data = rows(count, seed)
    while chunk := list(itertools.islice(data, 10000)):
        out.write(("\r\n".join(chunk) + "\r\n").encode())


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:
        sys.exit(1)
