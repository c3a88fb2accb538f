#pragma once
// Reading block references and the small plane geometry the drawing code needs:
// point conversions, pieces of a block, point-in-box, attribute texts by tag, the
// kind of a block, multiline texts, the connector at a picked point, and the
// distances between a block's frame lines.
//
// Readers open everything for read and take no lock; the two writers
// (SetAttributeValue, AddMText) run inside their caller's document lock.
#include "hostsdk.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One connector end of a device or panel block, as the cable report stores it.
struct ConnectorInfo {
    AcString name;       // system name of the block
    AcString location;   // installation location
    AcString connector;  // connector type
    AcString port;       // connector label
    AcString model;      // model text, or "Panel"
    AcString layer;      // layer of the connector's type text (devices only)
};

class StaticGeometry {
public:
    // What GetAttributeValue gives for a tag the block does not carry. Readers
    // store it unchanged where a field comes straight from an attribute, so it is
    // part of what the lists show.
    static constexpr const wchar_t* kNotFound = L"not_found";

    // How GetAttributeValue compares a block's attribute tags with the tag asked for.
    enum class TagMatch {
        Exact,   // the whole tag, case-sensitive
        Prefix,  // tags that begin with it ("OPTION " finds "OPTION 1")
    };

    static AcGePoint3d Point2dTo3d(const AcGePoint2d& p, double z);
    static AcGePoint2d Point3dTo2d(const AcGePoint3d& p);

    // Pieces that exploding the reference yields; 0 when exploding fails.
    static int GetQuantityOfEntities(AcDbBlockReference* reference);

    // Heron's formula; never NaN (a degenerate triangle has area 0).
    static double TriangleArea(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& c);
    // Inside (border included) when the box area minus the four triangle areas
    // rounds to 0; the tolerance grows with the box.
    static bool IsPointInsideExtents2d(const AcGePoint2d& p, const AcDbExtents2d& box);

    // Text of the first attribute, in the reference's order, whose tag matches;
    // kNotFound when none matches or an argument is null.
    static std::wstring GetAttributeValue(AcDbBlockReference* reference, const wchar_t* tag, TagMatch match);
    // Calls visit(tag, text) for the reference's attributes in its order, each
    // opened for read and closed again at once, until visit returns true; a
    // null tag or text reads as empty, and an attribute that cannot be opened
    // is passed over. For a reader that needs only the first few.
    static void VisitAttributes(AcDbBlockReference* reference,
                                const std::function<bool(const wchar_t* tag, const wchar_t* text)>& visit);
    // Every attribute of one block read in one pass, tag and text in the
    // reference's order. A reader that wants several tags of a block asks this
    // instead of opening every attribute once per tag; the answers are the ones
    // GetAttributeValue gives.
    class BlockAttributes {
    public:
        BlockAttributes() = default;
        explicit BlockAttributes(AcDbBlockReference* reference);
        // Reads another block in place of the one read before. A reader that
        // walks many blocks keeps one of these: the texts reuse the memory of
        // the previous block's instead of allocating afresh for every block.
        void Read(AcDbBlockReference* reference);
        // The text of the first attribute whose tag matches; null when none does.
        const std::wstring* Find(std::wstring_view tag, TagMatch match) const;
        // The same text, kNotFound when none matches.
        std::wstring Value(std::wstring_view tag, TagMatch match) const;
        // The text of Find unless it reads kNotFound, which GetAttributeValue's
        // callers cannot tell from a missing tag; null otherwise.
        const std::wstring* Known(std::wstring_view tag, TagMatch match) const;

    private:
        // The first count_ entries are the block's; those after them are spare.
        std::vector<std::pair<std::wstring, std::wstring>> attributes_;
        size_t count_ = 0;
    };

    // Sets the text of the first attribute tagged exactly tag; false when none,
    // or when that attribute refuses the write (no other attribute is tried).
    static bool SetAttributeValue(AcDbBlockReference* reference, const wchar_t* tag, const wchar_t* value);
    // The first attribute tagged exactly tag (the one SetAttributeValue writes),
    // its text into text when given; the null id when the reference carries
    // none. Each attribute is opened for read only.
    static AcDbObjectId FindAttribute(AcDbBlockReference* reference, const wchar_t* tag,
                                      std::wstring* text = nullptr);
    // Sets the text of the attribute id, opened for write here; the host's
    // status (of the open, else of the change).
    static Acad::ErrorStatus SetAttributeText(const AcDbObjectId& id, const wchar_t* value);

    // "Device", "PP", "TP", "Rack" or "Chassis" by the first attribute tagged
    // SYSNAME, PATCHNAME, TERMNAME, RACKNAME or FRAMENAME; "" otherwise.
    static AcString CheckBlockType(AcDbBlockReference* reference);

    // A multiline text of height 1.8 in model space of the working drawing; its id,
    // or the null id when it cannot be added.
    static AcDbObjectId AddMText(const AcGePoint2d& p, const AcString& text);

    // The text a multiline text shows: its contents without format codes (width,
    // height, font, colour and the like) and braces; escaped characters kept.
    static AcString PlainMTextContents(const AcString& contents);

    // The connector of the block nearest p (the outer end of a connector stub).
    // A panel's port is the text its number and side letter show.
    static ConnectorInfo GetConnectorInfo(AcDbBlockReference* reference, const AcGePoint2d& p);

    // Exactly two vertical lines: the distance between them times 10; else 0.
    static double GetXDistanceBetweenLines(AcDbBlockReference* reference);
    // The spread in y of the block's horizontal lines as drawn (world units: the
    // reference's scale is in the exploded lines already); 0 when there is none.
    static double GetYDistanceBetweenHorizontalLines(AcDbBlockReference* reference);

    static AcDbExtents2d MakeExtents(const AcGePoint2d& a, const AcGePoint2d& b);
    // Model-space multiline texts reading prefix + number + suffix for count
    // numbers from start (up to 9 with a leading "0"); joined with "," when join.
    static AcString GetDuplicates(const AcString& prefix, double start, const AcString& suffix, int count, bool join);
};
