#!/usr/bin/python3
"""What openpyxl reads from an .xlsx workbook, as JSON on standard output.

Run with Debian's interpreter (/usr/bin/python3), which sees python3-openpyxl:
    /usr/bin/python3 tools/xlsx_read.py book.xlsx

Output: {"sheets": [name...], "sheet": {name: {"rows": [[cell...]...],
"widths": {column letter: width}}}}; each cell is {"value", "type" (openpyxl's
data type: "s" string, "n" number...), "bold", "fill" (start colour of a solid
fill or null), "font_color", "border" (the four sides' styles, null for none)}.
Exit code 2 when openpyxl cannot read the file.

    /usr/bin/python3 tools/xlsx_read.py --read-only book.xlsx

reads the whole workbook in openpyxl's read-only (streaming) mode, for long
sheets: {"sheets": [name...], "sheet": {name: {"row_count": n, "first": [value...],
"last": [value...]}}}, the values of the first and last rows.
"""
import json
import sys

import openpyxl


def colour(c):
    if c is None:
        return None
    if c.type == "rgb":
        return c.rgb
    if c.type == "theme":
        return "theme:%d" % c.theme
    if c.type == "indexed":
        return "indexed:%d" % c.indexed
    return None


def cell_of(c):
    b = c.border
    fill = c.fill.start_color if c.fill is not None and c.fill.fill_type == "solid" else None
    return {
        "value": c.value,
        "type": c.data_type,
        "bold": bool(c.font.b),
        "fill": colour(fill),
        "font_color": colour(c.font.color),
        "border": [b.left.style, b.right.style, b.top.style, b.bottom.style],
    }


def read_only(path):
    try:
        book = openpyxl.load_workbook(path, read_only=True)
    except Exception as e:  # noqa: BLE001 - any refusal is the answer
        print("openpyxl cannot read %s: %s" % (path, e), file=sys.stderr)
        sys.exit(2)
    out = {"sheets": book.sheetnames, "sheet": {}}
    for ws in book.worksheets:
        count, first, last = 0, None, None
        for row in ws.iter_rows(values_only=True):
            count += 1
            if first is None:
                first = list(row)
            last = row
        out["sheet"][ws.title] = {"row_count": count, "first": first, "last": list(last) if last else None}
    book.close()
    json.dump(out, sys.stdout, ensure_ascii=False)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--read-only":
        read_only(sys.argv[2])
        return
    try:
        book = openpyxl.load_workbook(sys.argv[1])
    except Exception as e:  # noqa: BLE001 - any refusal is the answer
        print("openpyxl cannot read %s: %s" % (sys.argv[1], e), file=sys.stderr)
        sys.exit(2)
    out = {"sheets": book.sheetnames, "sheet": {}}
    for ws in book.worksheets:
        rows = [[cell_of(c) for c in row] for row in ws.iter_rows()]
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
        out["sheet"][ws.title] = {"rows": rows, "widths": widths}
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
