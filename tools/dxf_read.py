#!/usr/bin/python3
"""What ezdxf reads from a DXF file, as JSON on standard output.

Run with Debian's interpreter (/usr/bin/python3), which sees python3-ezdxf:
    /usr/bin/python3 tools/dxf_read.py drawing.dxf

Output: {"version", "layers", "appids", "blocks": {name: [entity...]},
"modelspace": [entity...], "audit_errors"}; each entity has "type", "handle",
"layer", "xdata" ({app: [[code, value]...]}) and, by kind, "tag", "prompt",
"text", "flags", "block", "attribs" ([{tag, text, handle, xdata}]), "center",
"radius", "start", "end", "points" ([x, y, start width, end width, bulge]).
Exit code 2 when ezdxf cannot read the file.
"""
import json
import sys

import ezdxf
from ezdxf.tools.text import caret_decode


def txt(s):
    """A string as the writer meant it: R2000 files carry non-ASCII as \\U+XXXX
    (characters beyond the BMP as two surrogates) and control characters and
    the caret in caret form (^J, "^ "), which ezdxf leaves encoded."""
    if not isinstance(s, str):
        return s
    s = caret_decode(s)
    if not ezdxf.has_dxf_unicode(s):
        return s
    return ezdxf.decode_dxf_unicode(s).encode("utf-16", "surrogatepass").decode("utf-16")


def xdata_of(e):
    out = {}
    if e.xdata is None:
        return out
    for app in e.xdata.data:
        items = []
        for tag in e.get_xdata(app):
            value = tag.value
            if isinstance(value, (tuple, list)) or hasattr(value, "x"):
                value = list(value)
            items.append([tag.code, txt(value)])
        out[app] = items
    return out


def entity(e):
    d = {"type": e.dxftype(), "handle": e.dxf.handle, "layer": e.dxf.get("layer", "0"), "xdata": xdata_of(e)}
    t = e.dxftype()
    if t in ("ATTDEF", "ATTRIB"):
        d["tag"] = txt(e.dxf.tag)
        d["text"] = txt(e.dxf.text)
        d["flags"] = e.dxf.get("flags", 0)
        if t == "ATTDEF":
            d["prompt"] = txt(e.dxf.get("prompt", ""))
    elif t == "TEXT":
        d["text"] = txt(e.dxf.text)
    elif t == "MTEXT":
        d["text"] = txt(e.text)
    elif t == "INSERT":
        d["block"] = e.dxf.name
        d["attribs"] = [
            {"tag": txt(a.dxf.tag), "text": txt(a.dxf.text), "handle": a.dxf.handle, "flags": a.dxf.get("flags", 0),
             "xdata": xdata_of(a)}
            for a in e.attribs
        ]
    elif t == "LINE":
        d["start"] = list(e.dxf.start)
        d["end"] = list(e.dxf.end)
    elif t == "CIRCLE":
        d["center"] = list(e.dxf.center)
        d["radius"] = e.dxf.radius
    elif t == "LWPOLYLINE":
        d["points"] = [list(p) for p in e.get_points("xyseb")]
        d["closed"] = e.closed
    return d


def main():
    if len(sys.argv) != 2:
        print("usage: dxf_read.py FILE", file=sys.stderr)
        return 2
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFError) as exc:
        print("ezdxf cannot read %s: %s" % (sys.argv[1], exc), file=sys.stderr)
        return 2
    auditor = doc.audit()
    result = {
        "version": doc.dxfversion,
        "layers": sorted(txt(layer.dxf.name) for layer in doc.layers),
        "appids": sorted(a.dxf.name for a in doc.appids),
        "blocks": {
            txt(b.name): [entity(e) for e in b]
            for b in doc.blocks
            if not b.name.lower().startswith(("*model_space", "*paper_space"))
        },
        "modelspace": [entity(e) for e in doc.modelspace()],
        "paperspace": [entity(e) for e in doc.layouts.active_layout()],
        "tilemode": doc.header.get("$TILEMODE", 1),
        "audit_errors": [str(err.message) for err in auditor.errors],
    }
    json.dump(result, sys.stdout, ensure_ascii=False, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
