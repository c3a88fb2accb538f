#!/usr/bin/python3
"""What openpyxl reads from an .xlsx workbook, as JSON on standard output.

Run with Debian's interpreter (/usr/bin/python3), which sees python3-openpyxl:
    /usr/bin/python3 tools/xlsx_read.py book.xlsx

Output: {"sheets": [name...], "sheet": {name: {"rows": [[cell...]...],
"widths": {column letter: width}}}}; each cell is {"value", "type" (openpyxl's
data type: "s" string, "n" number...), "bold", "fill" (start colour of a solid
fill or null), "font_color", "border" (the four sides' styles, null for none)}.
Exit code 2 when openpyxl cannot read the file.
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


def main():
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
