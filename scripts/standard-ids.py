#!/usr/bin/env python3
"""Writes bus/StandardIdTable.cpp, the table of CANaerospace's standard identifiers, from a tab-separated table.

    scripts/standard-ids.py TABLE.tsv > bus/StandardIdTable.cpp

The table has a header line "id name types unit notes" and one line an identifier: decimal id, name, the data types
it is sent in, the unit (empty for none) and notes, which the program does not show. The program reads the C++ file
only; the table is needed again only to make it anew.
"""
import sys

COLUMNS = ["id", "name", "types", "unit", "notes"]


def fail(line_number, why):
    sys.exit(f"{sys.argv[1]}:{line_number}: {why}")


def text(value, line_number):
    # The names reach JSON and tables unescaped: printable ASCII without quotes or backslashes only.
    if any(not " " <= c <= "~" or c in "\"\\" for c in value):
        fail(line_number, f"'{value}' holds a character the program's texts do not take")
    return '"' + value + '"'


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/standard-ids.py TABLE.tsv > bus/StandardIdTable.cpp")
    with open(sys.argv[1], encoding="ascii") as table:
        lines = table.read().splitlines()
    if not lines or lines[0].split("\t") != COLUMNS:
        fail(1, "the header is not " + " ".join(COLUMNS))
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        fields = line.split("\t")
        if len(fields) != len(COLUMNS):
            fail(number, f"{len(fields)} fields, not {len(COLUMNS)}")
        if not fields[0].isdigit() or not 300 <= int(fields[0]) <= 1799:
            fail(number, f"'{fields[0]}' is not an identifier of normal operation data")
        if rows and int(fields[0]) <= rows[-1][0]:
            fail(number, "identifiers must rise")
        rows.append((int(fields[0]), text(fields[1], number), text(fields[2], number), text(fields[3], number)))

    out = sys.stdout
    out.write("// Made by scripts/standard-ids.py from the table of standard identifiers: make it anew, do not edit.\n")
    out.write('#include <iterator>\n\n#include "bus/StandardIds.h"\n\nnamespace bus {\n\n')
    out.write("// clang-format off\nconst StandardId kStandardIds[] = {\n")
    for id_, name, types, unit in rows:
        out.write(f"    {{{id_}, {name}, {types}, {unit}}},\n")
    out.write("};\n// clang-format on\n\n")
    out.write("const std::size_t kStandardIdCount = std::size(kStandardIds);\n\n}  // namespace bus\n")


main()
