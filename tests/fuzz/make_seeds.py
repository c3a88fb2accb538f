#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

    /usr/bin/python3 tests/fuzz/make_seeds.py BUILD_DIR

Seeds come from the project's own fixtures (the demo run through dolvi-host of
BUILD_DIR on the demo library: its drawing and both exported workbooks, and
the demo library's connector lists) and from files written by ezdxf, openpyxl
and LibreOffice (a workbook converted by soffice). Every file is small: the
fuzzer mutates the seeds, it does not need them large. Run it again when a
reader learns something new; the files it writes replace the old ones.
"""
import csv
import io
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zipfile

import ezdxf
import openpyxl

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")
# The parts of fuzz_xlsx_parts.cpp's workbook, in its order: the selector byte
# of a parts seed is the index of the part it replaces.
PARTS = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
         "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"]
# The selectors of fuzz_texts.cpp.
CONNECTOR_FILE, NUMBER_COLUMN, LIBRARY_PATH, SETTINGS_FILE, NEXT_FREE = range(5)


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def ezdxf_drawings(tmp):
    """Drawings of the kinds the loader keeps, and of some it skips."""
    doc = ezdxf.new("R2000")
    doc.layers.add("Signal", color=3, lineweight=35)
    doc.layers.add("Off", color=5).off()
    frozen = doc.layers.add("Frozen", color=1)
    frozen.freeze()
    locked = doc.layers.add("Locked")
    locked.lock()
    doc.styles.add("Narrow", font="arial.ttf")
    doc.appids.add("DOLVITEST")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Signal", "lineweight": 50})
    line.set_xdata("DOLVITEST", [(1000, "text"), (1070, 3), (1040, 2.5), (1010, (1, 2, 3)), (1071, 12345),
                                 (1005, "1F"), (1004, b"\x01\x02")])
    msp.add_lwpolyline([(0, 0, 0.5, 1, 0.3), (10, 0), (10, 10, 0, 0, -1)], format="xyseb",
                       dxfattribs={"closed": True, "const_width": 0.2, "elevation": 1})
    msp.add_circle((5, 5), 2.5, dxfattribs={"color": 5, "linetype": "DASHED"})
    msp.add_text("Gr\u00fc\u00dfe ^ caret", dxfattribs={"height": 2.5, "rotation": 30, "style": "Narrow"}).set_placement(
        (1, 1), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_mtext("Rack A\\Pline two \u03a9 " + "long " * 60, dxfattribs={"char_height": 1.5, "width": 40,
                                                                          "attachment_point": 5})
    block = doc.blocks.new("DEVICE", base_point=(1, 1))
    block.add_lwpolyline([(0, 0), (20, 0), (20, 10), (0, 10)], close=True)
    block.add_attdef("SYSNAME", (1, 8), "CAM1", dxfattribs={"prompt": "Name", "height": 2, "flags": 8})
    block.add_attdef("MODEL", (1, 4), "VC-30X", dxfattribs={"flags": 1})
    ref = msp.add_blockref("DEVICE", (30, 30), dxfattribs={"xscale": 2, "rotation": 90})
    ref.add_auto_attribs({"SYSNAME": "CAM7", "MODEL": "VC-30X"})
    ref.set_xdata("DOLVITEST", [(1000, "A|HDMI|1||Hall|M")])
    inner = doc.blocks.new("INNER")
    inner.add_circle((0, 0), 1)
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0))
    outer.add_blockref("INNER", (3, 0), dxfattribs={"xscale": -1})
    msp.add_blockref("OUTER", (50, 0))
    doc.layout("Layout1").add_line((0, 0), (1, 1))
    msp.add_point((1, 1))  # a kind the loader skips with a warning
    msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
    doc.saveas(os.path.join(tmp, "r2000.dxf"))
    put("dxf", "ezdxf_r2000_every_kept_kind.dxf", open(os.path.join(tmp, "r2000.dxf"), "rb").read())
    put("dxf_lists", "ezdxf_r2000_every_kept_kind.dxf", open(os.path.join(tmp, "r2000.dxf"), "rb").read())

    later = ezdxf.new("R2018")
    later.header["$DWGCODEPAGE"] = "ANSI_1252"
    msp = later.modelspace()
    msp.add_text("UTF-8 \u65e5\u672c")
    msp.add_line((0, 0), (1, 1), dxfattribs={"true_color": 0x123456})
    later.saveas(os.path.join(tmp, "r2018.dxf"))
    put("dxf", "ezdxf_r2018_later_version.dxf", open(os.path.join(tmp, "r2018.dxf"), "rb").read())

    old = ezdxf.new("R12")
    block = old.blocks.new("OLD")
    block.add_line((0, 0), (1, 0))
    old.modelspace().add_blockref("OLD", (2, 2))
    old.saveas(os.path.join(tmp, "r12.dxf"))
    put("dxf", "ezdxf_r12_blocks_without_records.dxf", open(os.path.join(tmp, "r12.dxf"), "rb").read())


def refused_drawings(tmp):
    """Drawings the loader refuses in words: XData past what one entity may
    carry, and counts below zero."""
    doc = ezdxf.new("R2000")
    doc.appids.add("DOLVITEST")
    doc.modelspace().add_line((0, 0), (1, 1)).set_xdata("DOLVITEST", [(1000, "x" * 250)] * 80)
    doc.saveas(os.path.join(tmp, "xdata.dxf"))
    put("dxf", "ezdxf_xdata_past_16_kib.dxf", open(os.path.join(tmp, "xdata.dxf"), "rb").read())
    head = "0\nSECTION\n2\nENTITIES\n"
    tail = "0\nENDSEC\n0\nEOF\n"
    put("dxf", "negative_counts.dxf", head + "0\nLWPOLYLINE\n90\n-1\n10\n0\n20\n0\n"
        "0\nSPLINE\n72\n-2\n73\n-1\n74\n-1\n40\n0\n10\n0\n20\n0\n11\n0\n21\n0\n"
        "0\nLEADER\n76\n-1\n10\n0\n20\n0\n" + tail)


def zip64_fields(data):
    """The archive with every central-directory header rewritten as some writers
    always write them: sizes and local-header offset as 0xFFFFFFFF, their values
    in a zip64 extra field."""
    end = data.rfind(b"PK\x05\x06")
    sig, disk, cddisk, here, count, size, offset, _ = struct.unpack("<IHHHHIIH", data[end:end + 22])
    out = bytearray()
    p = offset
    for _ in range(count):
        h = bytearray(data[p:p + 46])
        n, x, c = struct.unpack("<HHH", h[28:34])
        packed, plain = struct.unpack("<II", h[20:28])
        local = struct.unpack("<I", h[42:46])[0]
        extra = struct.pack("<HHQQQ", 1, 24, plain, packed, local) + data[p + 46 + n:p + 46 + n + x]
        h[20:28] = struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF)
        h[42:46] = struct.pack("<I", 0xFFFFFFFF)
        h[30:32] = struct.pack("<H", len(extra))
        out += h + data[p + 46:p + 46 + n] + extra + data[p + 46 + n + x:p + 46 + n + x + c]
        p += 46 + n + x + c
    return data[:offset] + bytes(out) + struct.pack("<IHHHHIIH", sig, disk, cddisk, here, count, len(out), offset, 0)


def demo_run(build, tmp):
    """The demo through dolvi-host: its drawing and its two workbooks."""
    home = os.path.join(tmp, "home")
    out = os.path.join(tmp, "out")
    os.makedirs(out)
    subprocess.run([os.path.join(ROOT, "scripts", "build-demo-library.sh"), home], check=True,
                   stdout=subprocess.DEVNULL)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="offscreen")
    subprocess.run([os.path.join(build, "bin", "dolvi-host"), "--new", "demo.dxf", "--script",
                    os.path.join(ROOT, "data", "demo", "demo.script"), "--save"],
                   cwd=out, env=env, check=True, stdout=subprocess.DEVNULL)
    drawing = open(os.path.join(out, "demo.dxf"), "rb").read()
    # The one large seed (about 110 KB): devices, options, cables, a rack and a
    # panel for the lists to read. The loader's own target keeps to small files.
    put("dxf_lists", "dolvihost_demo.dxf", drawing)
    for name in ("EquipmentList.xlsx", "CableList.xlsx"):
        put("xlsx", "libxlsxwriter_" + name, open(os.path.join(out, name), "rb").read())
        parts_of("libxlsxwriter_" + name[:-5], os.path.join(out, name))
    # Connector lists as the demo library holds them.
    library = os.path.join(home, "Library", "Application Support", "DOLVI", "Databases")
    lists = set()
    for name in sorted(os.listdir(library)):
        if not name.endswith(".xml"):
            continue
        db = sqlite3.connect(os.path.join(library, name))
        for ins, outs in db.execute("SELECT INs, OUTs FROM Full_Table"):
            lists.update(x for x in (ins, outs) if x)
        db.close()
    for i, text in enumerate(sorted(lists, key=lambda t: (-len(t), t))[:12]):
        put("connectors", "demo_library_%02d.txt" % i, text)


def openpyxl_workbooks(tmp):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Devices"
    ws.append(["Manufacturer", "Model", "Quantity", "Remarks"])
    ws.append(["Vireo", "VF-TX1", 2, "Gr\u00fc\u00dfe"])
    ws.append(["Altamira Audio", "AP-4250", 1.5, True])
    ws["C3"].number_format = "0.00"
    ws.append(["Northlake", "=A2", 3, None])
    other = wb.create_sheet("Second")
    other.append(["x"])
    wb.active = 0
    path = os.path.join(tmp, "openpyxl.xlsx")
    wb.save(path)
    put("xlsx", "openpyxl_device_list.xlsx", open(path, "rb").read())
    put("xlsx", "openpyxl_zip64_fields.xlsx", zip64_fields(open(path, "rb").read()))
    parts_of("openpyxl", path)
    return path


def libreoffice_workbook(tmp):
    source = os.path.join(tmp, "lo.csv")
    with open(source, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["Manufacturer", "Model", "Quantity"])
        w.writerow(["Vireo", "VF-RX1", "4"])
        w.writerow(["Kestrel Video", "KV-1", "1"])
    profile = "file://" + os.path.join(tmp, "lo-profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                    "xlsx:Calc MS Excel 2007 XML", "--outdir", tmp, source], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    path = os.path.join(tmp, "lo.xlsx")
    put("xlsx", "libreoffice_device_list.xlsx", open(path, "rb").read())
    parts_of("libreoffice", path)


def parts_of(prefix, path):
    """One seed per part the parts target replaces: its selector byte, then the part."""
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        for index, part in enumerate(PARTS):
            found = part if part in names else next(
                (n for n in names if n.endswith(part.split("/")[-1]) and "sheet" in part and "sheet" in n), None)
            if found is None:
                continue
            data = z.read(found)
            if len(data) > 16384:
                continue
            put("xlsx_parts", "%s_%d_%s" % (prefix, index, part.replace("/", "_").replace("[", "").replace("]", "")),
                bytes([index]) + data)


def texts():
    put("texts", "connector_file_utf8_bom_crlf.txt", bytes([CONNECTOR_FILE]) + "\ufeffHDMI\r\nDVI\r\n\r\n  X3M \nSt\u00fcck\n".encode())
    put("texts", "connector_file_binary.txt", bytes([CONNECTOR_FILE]) + b"HDMI\x00\xff\n")
    for i, number in enumerate(["178", "12,5", "-0.25", "1e3", "1e999", ",5", "W40", " 7 "]):
        put("texts", "number_column_%d.txt" % i, bytes([NUMBER_COLUMN]) + number.encode())
    for i, name in enumerate(["Vireo", "Altamira Audio", ":Evil", "C:Evil", "../Outside", "Acme..Pro", "a\\b"]):
        put("texts", "library_path_%d.txt" % i, bytes([LIBRARY_PATH]) + name.encode())
    put("texts", "settings_file.conf", bytes([SETTINGS_FILE]) + (
        "[General]\nTheme=1\nAttribute1=Sysname\nAttribute1Visible=false\nBlockWidth=16\nSpaceHeight=4\n"
        "AddFirstLastSpace=true\nConnectors=HDMI, DVI, BNC\nUseMillimeters=true\nAlignType=Vertical\n"
        "AlignDistance=10\nFeatherHeight=3.2\nFeatherLegWidth=25\nTwoLinesInText=false\n"
        "PatchPanelWidth=@Variant(\\0\\0\\0\\x6@\\x33\\0\\0\\0\\0\\0\\0)\n").encode())
    put("texts", "next_free_system_names.txt", bytes([NEXT_FREE]) + b"CAM\n\nCAM1\nCAM12\nCAM0007\ncam99\nCAMERA3\n")
    put("texts", "next_free_at_the_limit.txt", bytes([NEXT_FREE]) + b"C\n-A\nC999998-A\nC2147483647\nC9223372036854775807-A\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    for target in ("dxf", "dxf_lists", "xlsx", "xlsx_parts", "connectors", "texts"):
        shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)
    with tempfile.TemporaryDirectory() as tmp:
        ezdxf_drawings(tmp)
        refused_drawings(tmp)
        demo_run(build, tmp)
        openpyxl_workbooks(tmp)
        libreoffice_workbook(tmp)
    texts()
    put("connectors", "grammar_example.txt", "VideoA:2_HDMI(In)\\AudioA:1_SPACE(SPACE)\\AudioA:1_XLR(Mic")
    put("connectors", "stray_text.txt", "junk\\VideoD:0003_SDI(\\LAN:1_(\\:5_x(y)z")


if __name__ == "__main__":
    main()
