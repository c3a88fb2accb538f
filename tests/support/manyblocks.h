#pragma once
// A DXF file of many block definitions, for the host's loader in tests and
// benchmarks: nested, each block holds a reference to the next and model space
// one to the first; side by side, each block holds a line and model space a
// reference to each. Blocks are named B0, B1, ...
#include <QByteArray>

namespace dolvi::fixtures {

inline QByteArray manyBlocksDxf(int blocks, bool nested)
{
    QByteArray dxf("0\nSECTION\n2\nBLOCKS\n");
    for (int i = 0; i < blocks; ++i) {
        dxf += "0\nBLOCK\n2\nB" + QByteArray::number(i) + "\n10\n0\n20\n0\n";
        if (nested && i + 1 < blocks)
            dxf += "0\nINSERT\n2\nB" + QByteArray::number(i + 1) + "\n10\n1\n20\n0\n";
        else
            dxf += "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
        dxf += "0\nENDBLK\n";
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < (nested ? 1 : blocks); ++i)
        dxf += "0\nINSERT\n2\nB" + QByteArray::number(i) + "\n10\n" + QByteArray::number(i % 200) + "\n20\n" +
               QByteArray::number(i / 200) + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

}  // namespace dolvi::fixtures
