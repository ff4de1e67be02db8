#!/usr/bin/env python3
"""Regenerates the static message tables of the client library from the message catalogue.

The catalogue is a Markdown text holding two tables with the columns
"Key | English | Russian | Ukrainian": the result-code and library messages (every cell in
double quotes) and the message-router errors (cells written bare, since several texts hold
double quotes of their own). Every cell is copied byte for byte into a C++ string literal;
nothing is retyped, so mixed-script words keep each letter as it stands.

    jxtsrl/tools/gen_messages.py CATALOGUE.md [--check]

rewrites the rows between the "generated rows" markers in jxtsrl/jxtUtils.cpp and
jxtsrl/LoktErrors.cpp. With --check nothing is written; the exit status is 1 when a table
in the sources differs from the catalogue.
"""
import pathlib
import re
import sys

HEADER = "| Key | English | Russian | Ukrainian |"
LANGS = ("English", "Russian", "Ukrainian")
BEGIN = "    // BEGIN generated rows (jxtsrl/tools/gen_messages.py)\n"
END = "    // END generated rows\n"


def read_tables(text):
    """Returns the catalogue's tables as lists of (key, english, russian, ukrainian)."""
    tables, rows, inside = [], None, False
    for line in text.split("\n"):
        if line == HEADER:
            rows, inside = [], True
            continue
        if inside and re.fullmatch(r"\|(-+\|)+", line):
            continue
        if inside and line.startswith("| ") and line.endswith(" |"):
            cells = line[2:-2].split(" | ")
            if len(cells) != 4:
                sys.exit(f"row with {len(cells)} cells: {line!r}")
            rows.append(cells)
            continue
        if inside:
            tables.append(rows)
            inside = False
    if inside:
        tables.append(rows)
    return tables


def unquote(cell):
    if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
        sys.exit(f"cell without its quotes: {cell!r}")
    return cell[1:-1]


def literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(rows):
    out = [BEGIN]
    for cells in rows:
        key = cells[0]
        for lang, text in zip(LANGS, cells[1:]):
            out.append(f"    {{{literal(key)}, {literal(lang)}, {literal(text)}}},\n")
    out.append(END)
    return "".join(out)


def splice(path, rows, check):
    source = path.read_text(encoding="utf-8")
    begin, end = source.find(BEGIN), source.find(END)
    if begin < 0 or end < begin:
        sys.exit(f"{path}: generated-rows markers not found")
    updated = source[:begin] + render(rows) + source[end + len(END):]
    if updated == source:
        return False
    if not check:
        path.write_text(updated, encoding="utf-8")
    return True


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    check = "--check" in sys.argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    tables = read_tables(pathlib.Path(args[0]).read_text(encoding="utf-8"))
    if len(tables) != 2:
        sys.exit(f"expected two message tables, found {len(tables)}")
    results = [[[unquote(c) for c in row] for row in tables[0]], tables[1]]
    if len(results[0]) != 60 or len(results[1]) != 32:
        sys.exit(f"unexpected row counts {len(results[0])} and {len(results[1])}")
    root = pathlib.Path(__file__).resolve().parents[2]
    changed = False
    for name, rows in (("jxtUtils.cpp", results[0]), ("LoktErrors.cpp", results[1])):
        if splice(root / "jxtsrl" / name, rows, check):
            changed = True
            print(("differs: " if check else "rewritten: ") + name)
    sys.exit(1 if check and changed else 0)


if __name__ == "__main__":
    main()
