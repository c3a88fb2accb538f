#pragma once
// THE text-metrics rule of the stand-in. Every size of text in the stand-in
// (single-line text, attribute definitions, attributes, multiline text, their
// extents, the crossing selection that uses those extents) comes from here.
//
// Single-line text (AcDbText and the two attribute classes):
//   width  = 0.8 x height x widthFactor x (number of characters; one per
//            ACHAR, i.e. per UTF-32 code point)
//   height = height (one line; descenders ignored)
//   left (kTextLeft, kTextAlign, kTextFit): position() is set by the caller and
//            the alignment point is kept as given but not used;
//   centred (kTextCenter, kTextMid): position() = alignmentPoint() - width/2
//            along the text direction (cos rotation, sin rotation);
//   right (kTextRight): position() = alignmentPoint() - width along it.
//   position() is recomputed whenever the text, height, width factor,
//   rotation, horizontal mode or alignment point change, so it is always
//   consistent. The vertical mode is stored but does not move the text.
//   Extents: the box [position, position + width along the direction +
//   height across it] (its four corners when rotated).
//
// Multiline text (AcDbMText):
//   lines are split on "\P" and on a newline; format codes are stripped for
//   measuring: "\X...;" groups (\A \C \F \H \Q \T \W and the like, up to ';'),
//   the toggles \L \l \O \o \K \k, the braces { }, and "\\", "\{", "\}" stand
//   for the literal characters;
//   actualWidth  = (longest line's characters) x 0.8 x textHeight
//   actualHeight = lines x textHeight + (lines - 1) x 0.667 x textHeight
//   (an empty contents counts as one empty line: width 0, height textHeight).
//   Extents: the actualWidth x actualHeight box placed at location() by the
//   attachment (top/middle/bottom x left/center/right), rotated about location().
#include <hostsdk/core.h>
#include <vector>

namespace hostsdk::textmetrics {
constexpr double kCharAdvance = 0.8;     // per character, times height (and width factor)
constexpr double kMTextLineGap = 0.667;  // extra space between multiline-text lines, times height

double textWidth(const std::wstring& text, double height, double widthFactor = 1.0);
// The measured lines of multiline-text contents (format codes stripped).
std::vector<std::wstring> mtextLines(const std::wstring& contents);
double mtextWidth(const std::wstring& contents, double textHeight);
double mtextHeight(const std::wstring& contents, double textHeight);
}  // namespace hostsdk::textmetrics
