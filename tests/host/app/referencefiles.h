#pragma once
// Small DXF files that hold much through block references: many references to
// one block of many points, blocks that fan out level after level, and one
// block placed on many layers in many colours; and ones that hold much
// painting in one polyline or in large texts stacked on each other. Each is
// under 100 KB.
#include <QByteArray>

namespace dolvi::fixtures {

// Layers L0 ... L(count-1), each of colour 1 + i mod 255; `frozen` adds a
// frozen layer FROZEN.
inline QByteArray layerTable(int count, bool frozen = false)
{
    QByteArray dxf("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n");
    dxf += "0\nLAYER\n2\n0\n70\n0\n62\n7\n";
    for (int i = 0; i < count; ++i)
        dxf += "0\nLAYER\n2\nL" + QByteArray::number(i) + "\n70\n0\n62\n" + QByteArray::number(1 + i % 255) + "\n";
    if (frozen) dxf += "0\nLAYER\n2\nFROZEN\n70\n1\n62\n1\n";
    return dxf + "0\nENDTAB\n0\nENDSEC\n";
}

inline QByteArray insertOf(const QByteArray& block, double x, double y, const QByteArray& more = {})
{
    return "0\nINSERT\n2\n" + block + "\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n" + more;
}

// Block P: one polyline of `vertices` vertices at (i mod 10, (i div 10) mod
// 10), bulge 1 on every vertex when `arcs`; `references` references to it,
// `across` to a row, `spacing` apart.
inline QByteArray polylineReferencesDxf(int vertices, int references, bool arcs, int across = 100, double spacing = 1)
{
    QByteArray dxf("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nP\n10\n0\n20\n0\n");
    dxf += "0\nLWPOLYLINE\n90\n" + QByteArray::number(vertices) + "\n70\n0\n";
    for (int i = 0; i < vertices; ++i) {
        dxf += "10\n" + QByteArray::number(i % 10) + "\n20\n" + QByteArray::number((i / 10) % 10) + "\n";
        if (arcs) dxf += "42\n1\n";
    }
    dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < references; ++i) dxf += insertOf("P", (i % across) * spacing, (i / across) * spacing);
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// Block C: `circles` circles of radius 1 at (i mod 10, 0); `references`
// references to it at (i mod 100, i div 100).
inline QByteArray circleReferencesDxf(int circles, int references)
{
    QByteArray dxf("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC\n10\n0\n20\n0\n");
    for (int i = 0; i < circles; ++i) dxf += "0\nCIRCLE\n10\n" + QByteArray::number(i % 10) + "\n20\n0\n40\n1\n";
    dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < references; ++i) dxf += insertOf("C", i % 100, i / 100);
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// Block T: one MTEXT of `lines` one-letter lines; `references` references to
// it at (i mod 100, i div 100).
inline QByteArray textReferencesDxf(int lines, int references)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i) text += i + 1 < lines ? "x\\P" : "x";
    QByteArray dxf("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nT\n10\n0\n20\n0\n0\nMTEXT\n10\n0\n20\n0\n40\n1\n41\n10\n");
    // Chunks of at most 250 characters, the last one in group 1.
    int at = 0;
    for (; text.size() - at > 250; at += 250) dxf += "3\n" + text.mid(at, 250) + "\n";
    dxf += "1\n" + text.mid(at) + "\n";
    dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < references; ++i) dxf += insertOf("T", i % 100, i / 100);
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// What the last block of a fan-out holds.
enum class FanLeaf { Line, Nothing, FrozenLine, AttributeDefinition };

// Blocks F0 ... F(levels-1), each holding `width` references to the next at
// (k, level), the last one holding the leaf; model space one reference to F0.
inline QByteArray fanOutDxf(int width, int levels, FanLeaf leaf)
{
    QByteArray dxf = layerTable(0, leaf == FanLeaf::FrozenLine) + "0\nSECTION\n2\nBLOCKS\n";
    for (int level = 0; level < levels; ++level) {
        dxf += "0\nBLOCK\n2\nF" + QByteArray::number(level) + "\n10\n0\n20\n0\n";
        if (level + 1 < levels) {
            for (int k = 0; k < width; ++k) dxf += insertOf("F" + QByteArray::number(level + 1), k, level);
        } else if (leaf == FanLeaf::Line) {
            dxf += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
        } else if (leaf == FanLeaf::FrozenLine) {
            dxf += "0\nLINE\n8\nFROZEN\n10\n0\n20\n0\n11\n1\n21\n1\n";
        } else if (leaf == FanLeaf::AttributeDefinition) {
            dxf += "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nVALUE\n2\nTAG\n3\nPrompt\n70\n0\n";
        }
        dxf += "0\nENDBLK\n";
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insertOf("F0", 0, 0);
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// B2: a polyline of `vertices` vertices on layer 0; B1: `colours` references
// to B2 in colours 1 ... colours; model space `layers` references to B1 on
// layers L0 ... L(layers-1).
inline QByteArray contextsDxf(int vertices = 3000, int colours = 100, int layers = 100)
{
    QByteArray dxf = layerTable(layers) + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB2\n10\n0\n20\n0\n";
    dxf += "0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(vertices) + "\n70\n0\n";
    for (int i = 0; i < vertices; ++i)
        dxf += "10\n" + QByteArray::number(i % 10) + "\n20\n" + QByteArray::number((i / 10) % 10) + "\n";
    dxf += "0\nENDBLK\n0\nBLOCK\n2\nB1\n10\n0\n20\n0\n";
    for (int i = 0; i < colours; ++i)
        dxf += insertOf("B2", i % 10, i / 10, "8\n0\n62\n" + QByteArray::number(i + 1) + "\n");
    dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < layers; ++i) dxf += insertOf("B1", (i % 10) * 20, (i / 10) * 20, "8\nL" + QByteArray::number(i) + "\n");
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// Model space: one closed polyline of `vertices` vertices, each at a
// pseudo-random point of a 1000-unit square with pseudo-random start and end
// widths up to 300 and bulges from -2 to 2 (arcs of up to 250 degrees), so
// that wide arcs cross the whole drawing over and over. The same count gives
// the same file.
inline QByteArray wideArcPolylineDxf(int vertices)
{
    unsigned long long seed = static_cast<unsigned long long>(vertices);
    auto next = [&seed](int below) {
        seed = (seed * 1103515245ull + 12345ull) % 2147483648ull;
        return static_cast<int>((seed >> 8) % static_cast<unsigned long long>(below));
    };
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n" + QByteArray::number(vertices) + "\n70\n1\n";
    for (int i = 0; i < vertices; ++i) {
        const int x = next(1000), y = next(1000), w0 = next(300), w1 = next(300);
        const double bulge = (next(401) - 200) / 100.0;
        dxf += "10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n40\n" + QByteArray::number(w0) +
               "\n41\n" + QByteArray::number(w1) + "\n42\n" + QByteArray::number(bulge) + "\n";
    }
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// How stackedTextsDxf lays out its 2,000 texts.
enum class TextStack {
    Block,     // block S: 20 texts of height 50, one unit apart; 100 references one unit apart
    TopLevel,  // the same 2,000 texts, each in model space
    Device,    // block D: a line and 20 texts of height 2.5 half a unit apart; 100 references at one point
};

// Texts stacked on top of each other, so that each paint covers the picture
// with letters many times over (letters of many edges, each filled as a path
// at these sizes).
inline QByteArray stackedTextsDxf(TextStack stack)
{
    auto text = [](double x, double y, double height, int i) {
        return "0\nTEXT\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n40\n" +
               QByteArray::number(height) + "\n1\nMWMWMWMWMW" + QByteArray::number(i).rightJustified(2, '0') + "\n";
    };
    QByteArray dxf("0\nSECTION\n2\nBLOCKS\n");
    if (stack == TextStack::Block) {
        dxf += "0\nBLOCK\n2\nS\n10\n0\n20\n0\n";
        for (int i = 0; i < 20; ++i) dxf += text(0, i, 50, i);
        dxf += "0\nENDBLK\n";
    } else if (stack == TextStack::Device) {
        dxf += "0\nBLOCK\n2\nD\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n40\n21\n12\n";
        for (int i = 0; i < 20; ++i) dxf += text(0, i * 0.5, 2.5, i);
        dxf += "0\nENDBLK\n";
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 100; ++k) {
        if (stack == TextStack::Block) dxf += insertOf("S", k, 0);
        else if (stack == TextStack::Device) dxf += insertOf("D", 0, 0);
        else
            for (int i = 0; i < 20; ++i) dxf += text(k, i, 50, i);
    }
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace dolvi::fixtures
