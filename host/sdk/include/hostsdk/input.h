#pragma once
// Where the editor's prompts get their answers: the input source. Not part of
// the SDK surface (sdk.h does not include it); the host program and the tests
// include it.
//
// Every prompt function of the stand-in (acedGetPoint, acedGetCorner, acedSSGet,
// acedGetKword, acedGetString, acedGetInt, acedGetReal, AcEdJig::acquirePoint ...)
// builds an InputRequest, logs it, prints its prompt to the transcript and asks
// the current InputSource for one InputAnswer. Which answers fit which request:
//
//   request      | fitting answers
//   -------------+---------------------------------------------------------------
//   Point/Corner | Point; Text naming a keyword (gives RTKWORD); Enter; Escape
//   Selection    | Pick, Window (standard selection and "_:S"; not "_+.:S:$"),
//                | Enter (ends a standard selection); Escape
//   Keyword      | Text (any text when no keywords are set); Enter; Escape
//   String       | Text; Enter (an empty string, whatever acedInitGet said); Escape
//   Integer/Real | Text holding a number (else naming a keyword); for a distance
//                | (a base given) a Point; Enter; Escape
//   DragSample   | Move (one sample, the drag goes on), Point (the click that ends
//                | the drag), Text (a keyword of the jig), Enter, Escape
//
// Text names a keyword when it equals one without case or begins exactly one
// of them (at a drag: only when it equals one, without case). Enter fits only
// where the prompt accepts an empty answer (not after RSG_NONULL); a number
// must be whole at an integer prompt and keep RSG_NOZERO and RSG_NONEG.
// checkAnswer() holds these rules; the prompt functions answer by it, and the
// host's command line checks typed text by it before it answers.
//
// An answer of kind None (the source has nothing), or one that does not fit,
// is reported to the failure handler and then acts as Escape, so a missing
// answer never hangs a test or a script. (At a drag an Enter the jig does not
// accept is ignored and the sample asked again.)
//
// Drag protocol (AcEdJig::drag): the jig asks for DragSample answers. Each Move
// is one sample: acquirePoint returns kNormal with that point, the jig's update()
// runs when sampler() returned kNormal, and the Qt event loop is processed once
// before the next sample (so a window or a script step can act during a drag).
// A Point is the click: the last sample, after which drag() returns kNormal
// (also when the sampler saw no change). Escape ends the drag with kCancel, Enter
// with kNull (when the jig accepts a null response; else Enter is ignored), a
// keyword with kKW1... (its position in the jig's keyword list).
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class AcDbObjectId;
class AcEdJig;

namespace hostsdk {

struct InputRequest {
    enum class Kind { Point, Corner, Selection, Keyword, String, Integer, Real, DragSample };
    Kind kind = Kind::Point;
    QString prompt;         // as printed on the command line (may be empty)
    QString selectionMode;  // Selection: the mode string ("" for the standard selection)
    QStringList keywords;   // keywords the prompt accepts
    bool hasBase = false;   // Point/Corner/DragSample: a base point was given
    AcGePoint3d base;
    bool enterAccepted = true;
    bool zeroAccepted = true;      // Integer/Real: not after RSG_NOZERO
    bool negativeAccepted = true;  // Integer/Real: not after RSG_NONEG
    AcEdJig* jig = nullptr;  // DragSample: the jig asking (a view draws its entity())

    static QString kindName(Kind k);
    QString describe() const;  // for messages: "point prompt \"\nPick\""
};

struct InputAnswer {
    enum class Kind { None, Point, Move, Window, Pick, Text, Enter, Escape };
    Kind kind = Kind::None;
    AcGePoint3d point;                 // Point, Move; Window: first corner
    AcGePoint3d corner;                // Window: opposite corner
    bool crossing = false;             // Window: touching (true) or wholly inside (false)
    std::vector<Adesk::IntDbId> ids;   // Pick: old ids (equal to the DXF handles)
    QString text;                      // Text: a keyword, a string or a number
    QString typed;                     // the line a person typed for it, as typed (else empty)

    static InputAnswer none() { return {}; }
    static InputAnswer pointAt(const AcGePoint3d& p) { InputAnswer a; a.kind = Kind::Point; a.point = p; return a; }
    static InputAnswer moveTo(const AcGePoint3d& p) { InputAnswer a; a.kind = Kind::Move; a.point = p; return a; }
    static InputAnswer windowOf(const AcGePoint3d& p1, const AcGePoint3d& p2, bool crossing) {
        InputAnswer a; a.kind = Kind::Window; a.point = p1; a.corner = p2; a.crossing = crossing; return a;
    }
    static InputAnswer pickOf(std::vector<Adesk::IntDbId> ids) { InputAnswer a; a.kind = Kind::Pick; a.ids = std::move(ids); return a; }
    static InputAnswer textOf(const QString& s) { InputAnswer a; a.kind = Kind::Text; a.text = s; return a; }
    static InputAnswer enter() { InputAnswer a; a.kind = Kind::Enter; return a; }
    static InputAnswer escape() { InputAnswer a; a.kind = Kind::Escape; return a; }

    static QString kindName(Kind k);
    QString describe() const;
};

// Whether an answer fits a request (see the table above), and what it gives.
struct InputFit {
    bool fits = false;
    QString keyword;    // Text naming a keyword: the keyword (Keyword without keywords: the text)
    double number = 0;  // Integer/Real: the number, or a distance's length
    QString reason;     // does not fit: why, for the failure report ("not a keyword")
    QString refusal;    // does not fit: what the host tells a person ("Requires numeric value.")
};
InputFit checkAnswer(const InputRequest& request, const InputAnswer& answer);

class InputSource {
public:
    virtual ~InputSource() = default;
    // The answer to one request; None when nothing can answer it.
    virtual InputAnswer next(const InputRequest& request) = 0;
    // Whether its answers are written after their prompts: a person's are
    // (the host's command line shows what it was told), a script's are not.
    virtual bool echoesAnswers() const { return false; }
};

// A queue of answers, taken in order whatever is asked (tests and headless runs).
class ScriptedInput : public InputSource {
public:
    InputAnswer next(const InputRequest& request) override;

    ScriptedInput& push(const InputAnswer& a) { queue_.push_back(a); return *this; }
    ScriptedInput& point(const AcGePoint3d& p) { return push(InputAnswer::pointAt(p)); }
    ScriptedInput& corner(const AcGePoint3d& p) { return push(InputAnswer::pointAt(p)); }
    ScriptedInput& window(const AcGePoint3d& p1, const AcGePoint3d& p2) { return push(InputAnswer::windowOf(p1, p2, false)); }
    ScriptedInput& crossing(const AcGePoint3d& p1, const AcGePoint3d& p2) { return push(InputAnswer::windowOf(p1, p2, true)); }
    ScriptedInput& pick(const AcDbObjectId& id);
    ScriptedInput& pick(const std::vector<AcDbObjectId>& ids);
    ScriptedInput& pickOldIds(std::vector<Adesk::IntDbId> ids) { return push(InputAnswer::pickOf(std::move(ids))); }
    // Handles as the DXF writes them (hexadecimal); an unreadable one picks nothing.
    ScriptedInput& pickHandles(const QStringList& handles);
    ScriptedInput& keyword(const QString& k) { return push(InputAnswer::textOf(k)); }
    ScriptedInput& text(const QString& s) { return push(InputAnswer::textOf(s)); }
    ScriptedInput& enter() { return push(InputAnswer::enter()); }
    ScriptedInput& escape() { return push(InputAnswer::escape()); }
    // A drag: one Move per sample, then the end (a click, Escape or Enter).
    ScriptedInput& drag(const std::vector<AcGePoint3d>& moves, const InputAnswer& end);
    ScriptedInput& dragTo(const std::vector<AcGePoint3d>& moves, const AcGePoint3d& click) {
        return drag(moves, InputAnswer::pointAt(click));
    }

    int pending() const { return static_cast<int>(queue_.size()); }
    void clear() { queue_.clear(); }

private:
    std::deque<InputAnswer> queue_;
};

// The source the prompts ask; null restores the built-in ScriptedInput.
void setInputSource(InputSource* source);
InputSource* inputSource();
// The built-in queue (the source unless another was set).
ScriptedInput& scriptedInput();

// Called with a message when a request gets no answer or one that does not fit;
// the request then acts as Escape. The default prints the message to stderr.
// Returns the previous handler.
using InputFailureHandler = std::function<void(const QString& message)>;
InputFailureHandler setInputFailureHandler(InputFailureHandler handler);
int inputFailureCount();  // since the last reset

// Every request asked, in order (cleared by the test reset).
const std::vector<InputRequest>& promptLog();
void clearPromptLog();

}  // namespace hostsdk
