#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Judges a class list by the three standards with Python's csv module, as a
user would write it without yoji-judge: the 1997 table, and the 2000 and 2023
survey formulas with the degree of obesity. It writes every row with the
same ten columns after it. For the benchmark's comparison (bench/judge); it
does not claim yoji-judge's exact roundings or its error words.

Usage: bench/python_judge.py FILE.csv > OUT.csv   (UTF-8, with or without a BOM)
"""
import csv
import sys

# The 1997 table: (row height in cm, standard weight in kg), highest first.
TABLE_1997 = {
    "boy": [(117.5, 21.4), (115.0, 20.5), (112.5, 19.6), (110.0, 18.8), (107.5, 17.9),
            (105.0, 17.2), (102.5, 16.4), (100.0, 15.6), (97.5, 14.9), (95.0, 14.2),
            (92.5, 13.5), (90.0, 12.9), (87.5, 12.2), (85.0, 11.6), (82.5, 11.0),
            (80.0, 10.5), (77.5, 9.9), (75.0, 9.4), (72.5, 8.9), (70.0, 8.4)],
    "girl": [(117.5, 21.6), (115.0, 20.6), (112.5, 19.7), (110.0, 18.8), (107.5, 17.9),
             (105.0, 17.0), (102.5, 16.2), (100.0, 15.4), (97.5, 14.6), (95.0, 13.9),
             (92.5, 13.2), (90.0, 12.5), (87.5, 11.9), (85.0, 11.3), (82.5, 10.7),
             (80.0, 10.1), (77.5, 9.6), (75.0, 9.1), (72.5, 8.6), (70.0, 8.2)],
}
# S = a·H² + b·H + c by survey and sex.
SURVEYS = {
    2000: {"boy": (0.00206, -0.1166, 6.5273), "girl": (0.00249, -0.1858, 9.0360)},
    2023: {"boy": (0.002961, -0.2900, 14.7527), "girl": (0.002706, -0.2326, 11.4427)},
}
TABLE_CLASSES = [(0.3, "太り過ぎ"), (0.2, "やや太り過ぎ"), (0.15, "太りぎみ"),
                 (-0.15, "標準"), (-0.2, "やせ"), (-0.4, "やせ過ぎ")]
SEXES = {"1": "boy", "男": "boy", "男児": "boy", "男の子": "boy", "m": "boy", "boy": "boy",
         "male": "boy", "2": "girl", "女": "girl", "女児": "girl", "女の子": "girl",
         "f": "girl", "girl": "girl", "female": "girl"}
FULL_WIDTH = str.maketrans("０１２３４５６７８９．ｃｍｋｇ", "0123456789.cmkg")
HEADERS = ["判定_1997", "標準体重_1997", "標準体重_2000", "肥満度_2000", "判定_2000",
           "標準体重_2023", "肥満度_2023", "判定_2023", "受診", "エラー"]


def measure(text, unit):
    """Returns the number of a field such as "92.5", "９２．５ｃｍ"; None if none."""
    text = text.translate(FULL_WIDTH).strip().lower().removesuffix(unit).strip()
    try:
        return float(text)
    except ValueError:
        return None


def table_1997(sex, height, weight):
    """Returns the 1997 class and the child's own row's standard weight."""
    if not 70.1 <= height <= 117.5:
        return "範囲外", ""
    rows = [weight_of_row for row, weight_of_row in TABLE_1997[sex] if row < height]
    for standard in rows:
        for k, name in TABLE_CLASSES:
            if weight >= standard + standard * k:
                return name, f"{rows[0]:.1f}"
    return "判定不能", f"{rows[0]:.1f}"


def survey(year, sex, height, weight):
    """Returns the standard weight, degree and class of a survey as shown."""
    if not 70.0 <= height <= 120.0:
        return "", "", "範囲外"
    a, b, c = SURVEYS[year][sex]
    standard = a * height * height + b * height + c
    degree = round(100 * (weight - standard) / standard, 1)
    for bound, name in [(30, "太りすぎ"), (20, "やや太りすぎ"), (15, "太りぎみ")]:
        if degree >= bound:
            break
    else:
        name = "ふつう" if degree > -15 else "やせ" if degree > -20 else "やせすぎ"
    return f"{standard:.2f}", f"{degree:+.1f}" if degree else "0.0", name


def judge(row, columns):
    """Returns the ten result columns of a row."""
    sex = SEXES.get(row[columns["性別"]].strip().lower())
    height = measure(row[columns["身長"]], "cm")
    weight = measure(row[columns["体重"]], "kg")
    if sex is None or height is None or weight is None or not 2.0 <= weight <= 35.0:
        return [""] * 9 + ["性別、身長または体重が読めません"]
    table_class, table_weight = table_1997(sex, height, weight)
    results = [table_class, table_weight]
    for year in (2000, 2023):
        standard, degree, name = survey(year, sex, height, weight)
        results += [standard, degree, name]
    extremes = {"太り過ぎ", "やせ過ぎ", "判定不能", "太りすぎ", "やせすぎ"}
    see_doctor = "要" if extremes & {results[0], results[4], results[7]} else ""
    return results + [see_doctor, ""]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], encoding="utf-8-sig", newline="") as source:
        reader = csv.reader(source)
        sys.stdout.reconfigure(encoding="utf-8-sig", newline="")
        writer = csv.writer(sys.stdout, lineterminator="\r\n")
        header = next(reader)
        columns = {name: header.index(name) for name in ("性別", "身長", "体重")}
        writer.writerow(header + HEADERS)
        for row in reader:
            writer.writerow(row + judge(row, columns))


if __name__ == "__main__":
    main()
