// The input source the editor's prompts ask, the scripted queue, failures.
#include <hostsdk/input.h>
#include <hostsdk/database.h>
#include <hostsdk/host.h>

#include "svc_internal.h"

#include <cmath>
#include <iostream>

namespace hostsdk {
namespace {

// Shared by every function here: the scripted queue answers whenever no other source is set,
// `failures` counts the reported failures, `log` keeps every request in the order asked, and
// `printsAfterLastPrompt` is the print count taken after the last prompt (and after its echo), so
// `ask` can tell whether anything was printed since.
struct InputState {
    ScriptedInput scripted;
    InputSource* source = nullptr;
    InputFailureHandler failureHandler;
    int failures = 0;
    std::vector<InputRequest> log;
    unsigned long long printsAfterLastPrompt = 0;
};

// One instance for the process, created on first use; `resetInput` clears the queue, the source,
// the count and the log, while the failure handler stays as set.
InputState& state()
{
    static InputState s;
    return s;
}

QString pointText(const AcGePoint3d& p) { return QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z); }

// A clicked point as a person would type it: "x,y" (",z" when not 0), to four
// decimals without trailing zeros.
QString coordinates(const AcGePoint3d& p)
{
    // Four decimals with trailing zeros cut: 1.5 gives "1.5000" and then "1.5"; 2.0 gives
    // "2.0000", "2." and then "2"; -0.00001 gives "-0.0000", then "-0", which is written "0".
    const auto number = [](double v) {
        QString s = QString::number(v, 'f', 4);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    };
    QString out = number(p.x) + QLatin1Char(',') + number(p.y);
    // The z test is made on the formatted text, so a z of 0.00004 rounds to "0" and is left out.
    if (number(p.z) != QLatin1String("0")) out += QLatin1Char(',') + number(p.z);
    return out;
}

}  // namespace

QString InputRequest::kindName(Kind k)
{
    switch (k) {
    case Kind::Point: return QStringLiteral("point");
    case Kind::Corner: return QStringLiteral("corner");
    case Kind::Selection: return QStringLiteral("selection");
    case Kind::Keyword: return QStringLiteral("keyword");
    case Kind::String: return QStringLiteral("string");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real");
    case Kind::DragSample: return QStringLiteral("drag sample");
    }
    return {};
}

QString InputRequest::describe() const
{
    QString s = kindName(kind) + QStringLiteral(" prompt");
    // Newlines are written as \n so the description stays on one line; a keyword prompt "\nSide: "
    // with Left and Right reads `keyword prompt "\nSide: " [Left/Right]`.
    if (!prompt.isEmpty()) s += QStringLiteral(" \"%1\"").arg(QString(prompt).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    if (kind == Kind::Selection) s += QStringLiteral(" (mode \"%1\")").arg(selectionMode);
    if (!keywords.isEmpty()) s += QStringLiteral(" [%1]").arg(keywords.join(QLatin1Char('/')));
    return s;
}

QString InputAnswer::kindName(Kind k)
{
    switch (k) {
    case Kind::None: return QStringLiteral("nothing");
    case Kind::Point: return QStringLiteral("point");
    case Kind::Move: return QStringLiteral("move");
    case Kind::Window: return QStringLiteral("window");
    case Kind::Pick: return QStringLiteral("pick");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Enter: return QStringLiteral("Enter");
    case Kind::Escape: return QStringLiteral("Escape");
    }
    return {};
}

QString InputAnswer::describe() const
{
    switch (kind) {
    case Kind::Point:
    case Kind::Move: return kindName(kind) + QLatin1Char(' ') + pointText(point);
    case Kind::Window:
        return QStringLiteral("%1 %2 %3").arg(crossing ? QStringLiteral("crossing window") : QStringLiteral("window"),
                                             pointText(point), pointText(corner));
    case Kind::Pick: {
        QStringList h;
        // Pick ids appear as uppercase hexadecimal, so 255 is shown as FF.
        for (auto id : ids) h << QString::number(static_cast<qulonglong>(id), 16).toUpper();
        return QStringLiteral("pick of %1").arg(h.join(QLatin1Char(',')));
    }
    case Kind::Text: return QStringLiteral("text \"%1\"").arg(text);
    default: return kindName(kind);
    }
}

namespace {

// The keyword named by text: equal without case, or (unless exact) the only
// one it begins.
QString matchKeyword(const QStringList& keywords, const QString& text, bool exact)
{
    // An equal keyword is returned at once, even when others also begin with the text. Otherwise
    // the beginning has to be unique: with Left and Line, "L" begins both and gives an empty
    // result, while "Li" gives Line. An empty text never matches by its beginning.
    QStringList prefixed;
    for (const QString& k : keywords) {
        if (k.compare(text, Qt::CaseInsensitive) == 0) return k;
        if (!exact && !text.isEmpty() && k.startsWith(text, Qt::CaseInsensitive)) prefixed << k;
    }
    return prefixed.size() == 1 ? prefixed[0] : QString();
}

InputFit fitting() { InputFit f; f.fits = true; return f; }

// `reason` goes into the failure report (the editor's misfit adds it after a colon); `refusal` is
// the sentence from `takes` that a person would be shown.
InputFit misfitting(const QString& reason, const QString& refusal)
{
    InputFit f;
    f.reason = reason;
    f.refusal = refusal;
    return f;
}

// What a person is told a prompt of this kind takes.
QString takes(const InputRequest& r)
{
    switch (r.kind) {
    case InputRequest::Kind::Point:
    case InputRequest::Kind::Corner:
    case InputRequest::Kind::DragSample: return QStringLiteral("Point or option keyword required.");
    case InputRequest::Kind::Selection: return QStringLiteral("Pick objects in the view, or press Enter to end the selection.");
    case InputRequest::Kind::Keyword: return QStringLiteral("Invalid option keyword.");
    case InputRequest::Kind::String: return QStringLiteral("Requires a text.");
    case InputRequest::Kind::Integer: return QStringLiteral("Requires an integer value.");
    // A real prompt with a base also takes a second point, because `checkAnswer` turns a point
    // into its distance from the base.
    case InputRequest::Kind::Real:
        return r.hasBase ? QStringLiteral("Requires numeric distance or second point.") : QStringLiteral("Requires numeric value.");
    }
    return {};
}

InputFit numberFit(const InputRequest& r, double value)
{
    // Zero is tested before the sign. With negatives refused, -2 gives "Value must be positive.";
    // with zero refused, 0 gives "Value must be nonzero." The flags come from the acedInitGet bits
    // that `askWithInit` copied in.
    if (!r.zeroAccepted && value == 0) return misfitting(QStringLiteral("zero is not accepted"), QStringLiteral("Value must be nonzero."));
    if (!r.negativeAccepted && value < 0)
        return misfitting(QStringLiteral("negative numbers are not accepted"), QStringLiteral("Value must be positive."));
    InputFit f = fitting();
    f.number = value;
    return f;
}

}  // namespace

// Escape fits every prompt, so a cancel always gets through. Enter fits string and selection
// prompts whatever the flags say; other prompts take it only when `enterAccepted` is set.
InputFit checkAnswer(const InputRequest& r, const InputAnswer& a)
{
    using K = InputRequest::Kind;
    const bool pointKind = r.kind == K::Point || r.kind == K::Corner || r.kind == K::DragSample;
    switch (a.kind) {
    case InputAnswer::Kind::Escape: return fitting();
    case InputAnswer::Kind::Enter:
        if (r.enterAccepted || r.kind == K::String || r.kind == K::Selection) return fitting();
        return misfitting(QStringLiteral("Enter is not accepted"), takes(r));
    case InputAnswer::Kind::Point:
        if (pointKind) return fitting();
        // The distance is measured in 3D: base (0,0,0) and point (3,4,0) give 5, which then goes
        // through the zero and sign tests.
        if (r.kind == K::Real && r.hasBase) return numberFit(r, r.base.distanceTo(a.point));
        break;
    case InputAnswer::Kind::Move:
        if (r.kind == K::DragSample) return fitting();
        break;
    case InputAnswer::Kind::Pick:
        if (r.kind == K::Selection) return fitting();
        break;
    case InputAnswer::Kind::Window:
        // A mode containing "+." asks for picks only, so a window there falls through to the
        // general misfit at the end.
        if (r.kind == K::Selection && !r.selectionMode.contains(QLatin1String("+."))) return fitting();
        break;
    case InputAnswer::Kind::Text: {
        if (r.kind == K::String) return fitting();
        // A keyword prompt with no keywords takes any text, an empty one included, as the keyword.
        if (r.kind == K::Keyword && r.keywords.isEmpty()) {
            InputFit f = fitting();
            f.keyword = a.text;
            return f;
        }
        if (r.kind == K::Integer || r.kind == K::Real) {
            bool ok = false;
            const QString t = a.text.trimmed();
            const double v = r.kind == K::Integer ? t.toInt(&ok) : t.toDouble(&ok);
            if (ok && std::isfinite(v)) return numberFit(r, v);
        }
        // Text never answers a selection; the break leads to the misfit with an empty reason.
        if (r.kind == K::Selection) break;
        // A drag's keywords are named in full; elsewhere a unique beginning will do.
        const bool exact = r.kind == K::DragSample;
        QString k = matchKeyword(r.keywords, a.text, exact);
        // With no match, `indexOf` gives -1 and `k` is already empty. A match at index 9 or later
        // is dropped, so a drag keeps only its first nine keywords.
        if (exact && r.keywords.indexOf(k) >= 9) k.clear();  // the jig has nine keyword results
        if (!k.isEmpty()) {
            InputFit f = fitting();
            f.keyword = k;
            return f;
        }
        const bool number = r.kind == K::Integer || r.kind == K::Real;
        if (number) return misfitting(QStringLiteral("not a number"), takes(r));
        return misfitting(r.keywords.isEmpty() ? QStringLiteral("not a point") : QStringLiteral("not a keyword"), takes(r));
    }
    case InputAnswer::Kind::None: return misfitting(QStringLiteral("no answer"), takes(r));
    }
    // Reached only through the breaks above, when the answer's kind does not suit the prompt.
    return misfitting(QString(), takes(r));
}

InputAnswer ScriptedInput::next(const InputRequest&)
{
    // An empty queue answers None, and `ask` reports that and turns it into Escape.
    if (queue_.empty()) return InputAnswer::none();
    InputAnswer a = queue_.front();
    queue_.pop_front();
    return a;
}

ScriptedInput& ScriptedInput::pick(const AcDbObjectId& id) { return pickOldIds({id.asOldId()}); }

ScriptedInput& ScriptedInput::pick(const std::vector<AcDbObjectId>& ids)
{
    std::vector<Adesk::IntDbId> old;
    for (const auto& id : ids) old.push_back(id.asOldId());
    return pickOldIds(std::move(old));
}

// A handle that does not parse as hexadecimal is queued as 0, which the editor's `pickIds` reports
// as naming no object.
ScriptedInput& ScriptedInput::pickHandles(const QStringList& handles)
{
    std::vector<Adesk::IntDbId> old;
    for (const QString& h : handles) {
        bool ok = false;
        const qulonglong v = h.trimmed().toULongLong(&ok, 16);
        old.push_back(ok ? static_cast<Adesk::IntDbId>(v) : 0);
    }
    return pickOldIds(std::move(old));
}

// One Move answer is queued per point, then the ending answer, in the order that drag-sample
// prompts ask for them.
ScriptedInput& ScriptedInput::drag(const std::vector<AcGePoint3d>& moves, const InputAnswer& end)
{
    for (const auto& p : moves) push(InputAnswer::moveTo(p));
    return push(end);
}

void setInputSource(InputSource* source) { state().source = source; }
// The scripted queue is the default; `setInputSource(nullptr)` falls back to it.
InputSource* inputSource() { return state().source ? state().source : &state().scripted; }
ScriptedInput& scriptedInput() { return state().scripted; }

// Returns the previous handler so a caller can put it back.
InputFailureHandler setInputFailureHandler(InputFailureHandler handler)
{
    InputFailureHandler old = std::move(state().failureHandler);
    state().failureHandler = std::move(handler);
    return old;
}

int inputFailureCount() { return state().failures; }
const std::vector<InputRequest>& promptLog() { return state().log; }
void clearPromptLog() { state().log.clear(); }

namespace detail {

void reportInputFailure(const QString& message)
{
    // The count goes up whether or not a handler takes the message.
    ++state().failures;
    if (state().failureHandler) state().failureHandler(message);
    else std::cerr << "hostsdk input: " << message.toStdString() << std::endl;
}

InputAnswer ask(const InputRequest& request)
{
    // A window's second corner asked with its first point's prompt is the same
    // question still standing: the prompt stays on the line once.
    const bool cornerOfTheLastPoint = request.kind == InputRequest::Kind::Corner && !state().log.empty() &&
                                      state().log.back().kind == InputRequest::Kind::Point &&
                                      state().log.back().prompt == request.prompt &&
                                      state().printsAfterLastPrompt == printCount();
    // Every request is logged, including a corner whose prompt is not printed again and a silent
    // drag sample.
    state().log.push_back(request);
    // A drag's samples ask without a prompt of their own: the drag printed it.
    const bool sample = request.kind == InputRequest::Kind::DragSample && request.prompt.isEmpty();
    if (!cornerOfTheLastPoint && !sample) printPrompt(request.prompt.toStdWString());
    // This snapshot lets the next corner check that nothing was printed since this prompt.
    state().printsAfterLastPrompt = printCount();
    InputSource* source = inputSource();
    InputAnswer a = source->next(request);
    if (source->echoesAnswers()) {
        // A person's answer is written after its prompt: the line as typed, a
        // clicked point as its coordinates, Enter as nothing. A selection
        // writes how many objects an answer found once it knows.
        switch (a.kind) {
        case InputAnswer::Kind::Point: echoAnswer(a.typed.isEmpty() ? coordinates(a.point) : a.typed); break;
        case InputAnswer::Kind::Text: echoAnswer(a.typed.isEmpty() ? a.text : a.typed); break;
        case InputAnswer::Kind::Enter: echoAnswer(QString()); break;
        default: break;
        }
        // The answer is no other text: a second corner asked next is still
        // the same question.
        state().printsAfterLastPrompt = printCount();
    }
    // The answer ends the prompt's line (typed or clicked, as on the host).
    endLine();
    // A missing answer counts as a failure and is then treated as a cancel, so the editor's
    // callers get RTCAN.
    if (a.kind == InputAnswer::Kind::None) {
        reportInputFailure(QStringLiteral("no answer for the %1").arg(request.describe()));
        return InputAnswer::escape();
    }
    return a;
}

// Clears the scripted queue, drops any custom source, and zeroes the failure count and the prompt
// log.
void resetInput()
{
    state().scripted.clear();
    state().source = nullptr;
    state().failures = 0;
    state().log.clear();
}

}  // namespace detail
}  // namespace hostsdk
