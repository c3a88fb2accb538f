// Point, corner, keyword, string and number prompts; the input source; a
// prompt left unanswered.
#include "svc_fixture.h"

#include <hostsdk/host.h>

#include <functional>

namespace test_svc_input {

using namespace svctest;
using hostsdk::InputAnswer;
using hostsdk::InputRequest;

namespace {

// One answer; it is given to the point prompt and again to the corner prompt.
struct PointCase {
    const char* name;
    InputAnswer answer;
    int rc;
};

// Each row runs with a fresh fixture, so the transcript and prompt log hold only this row's two
// prompts.
class PointPrompts : public SvcTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointPrompts, AnswerPointsEnterAndEscape)
{
    const PointCase& c = GetParam();
    // One pass for each prompt kind. The answer is pushed inside the loop so that each prompt has
    // its own.
    for (bool corner : {false, true}) {
        input().push(c.answer);
        const ads_point base = {1, 1, 0};
        // Filled with -1 so that a result that was never written can be told apart.
        ads_point pt = {-1, -1, -1};
        const int rc = corner ? acedGetCorner(base, L"\nOther corner: ", pt) : acedGetPoint(nullptr, L"\nFirst point: ", pt);
        EXPECT_EQ(rc, c.rc) << (corner ? "corner" : "point");
        // The point is checked only when the prompt returns RTNORM; Enter gives RTNONE and Escape
        // gives RTCAN, and for those pt is not checked.
        if (rc == RTNORM) {
            EXPECT_EQ(AcGePoint3d(pt[0], pt[1], pt[2]), c.answer.point);
        }
    }
    // Both prompt texts begin with a break, so the transcript is just the two texts one after the
    // other.
    EXPECT_EQ(ht::transcript(), QStringLiteral("\nFirst point: \nOther corner: "));
    ASSERT_EQ(hostsdk::promptLog().size(), 2u);
    // The log records each request's kind and whether a base point was given: none for the point
    // prompt, one for the corner.
    EXPECT_EQ(hostsdk::promptLog()[0].kind, InputRequest::Kind::Point);
    EXPECT_FALSE(hostsdk::promptLog()[0].hasBase);
    EXPECT_EQ(hostsdk::promptLog()[1].kind, InputRequest::Kind::Corner);
    EXPECT_TRUE(hostsdk::promptLog()[1].hasBase);
}

// Each answer kind maps to a result code: a point to RTNORM, Enter to RTNONE, Escape to RTCAN.
const PointCase pointCases[] = {
    {"Point", InputAnswer::pointAt({3, 4, 5}), RTNORM},
    {"Enter", InputAnswer::enter(), RTNONE},
    {"Escape", InputAnswer::escape(), RTCAN},
};
INSTANTIATE_TEST_SUITE_P(Cases, PointPrompts, ::testing::ValuesIn(pointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prompt starts a line of the command line, whether or not its text
// begins with a line break; the corner of a window, asked with its first
// point's prompt, leaves that prompt standing once. Before, prompts without a
// leading break ran on after "Command: NAME" and after each other.
struct PromptLineCase {
    const char* name;
    // Queues its answers on the scripted input it is given, then prints and prompts.
    std::function<void(hostsdk::ScriptedInput&)> run;
    const char* transcript;
};

// Lets googletest print a case by its name instead of the bytes of the std::function.
void PrintTo(const PromptLineCase& c, std::ostream* os) { *os << c.name; }

class PromptLines : public SvcTest, public ::testing::WithParamInterface<PromptLineCase> {};

TEST_P(PromptLines, StartALineEach)
{
    // Zero captured failures means every prompt found an answer of the right kind.
    ht::CapturedInputFailures failures;
    GetParam().run(input());
    EXPECT_EQ(ht::transcript(), QString::fromUtf8(GetParam().transcript));
    EXPECT_EQ(failures.messages().size(), 0);
}

// One marking pass as the plug-in asks it: windows (a point, then a corner
// with the same prompt) until Enter.
void MarkingPass(hostsdk::ScriptedInput& in, const wchar_t* prompt, int windows)
{
    // All answers are queued first: a point and a corner per window, then Enter. The Enter makes
    // acedGetPoint return RTNONE, which ends the loop.
    for (int i = 0; i < windows; ++i)
        in.point({0, 0, 0}).corner({1, 1, 0});
    in.enter();
    ads_point first, second;
    // For 2 windows the point prompt is shown 3 times (twice answered, once ended by Enter). Each
    // corner asks with the same prompt right after its point, so it adds no line.
    while (acedGetPoint(nullptr, prompt, first) == RTNORM)
        acedGetCorner(first, prompt, second);
}

// Output-side prompt; it begins without a line break.
const wchar_t* const kOut = L"Select the connectors on the output side and press Enter";
const wchar_t* const kIn = L"Select the connectors on the input side and press Enter";

const PromptLineCase promptLineCases[] = {
    {"AfterTheCommandName",
     [](hostsdk::ScriptedInput& in) {
         // Printed without a trailing break; the prompt that follows still starts its own line.
         acutPrintf(L"\nCommand: MarkCables");
         MarkingPass(in, kOut, 0);
     },
     "\nCommand: MarkCables\nSelect the connectors on the output side and press Enter"},
    {"OnePassAfterTheOther",
     [](hostsdk::ScriptedInput& in) {
         acutPrintf(L"\nCommand: MarkCables");
         MarkingPass(in, kOut, 1);
         // Expected: 2 lines for the one window of kOut and 3 for the two windows of kIn.
         MarkingPass(in, kIn, 2);
     },
     "\nCommand: MarkCables"
     "\nSelect the connectors on the output side and press Enter"
     "\nSelect the connectors on the output side and press Enter"
     "\nSelect the connectors on the input side and press Enter"
     "\nSelect the connectors on the input side and press Enter"
     "\nSelect the connectors on the input side and press Enter"},
    {"ALeadingBreakIsNotDoubled",
     [](hostsdk::ScriptedInput& in) {
         acutPrintf(L"\nCommand: X");
         in.point({0, 0, 0});
         ads_point p;
         // The prompt already begins with a break, so no second break is added.
         acedGetPoint(nullptr, L"\nFirst point: ", p);
     },
     "\nCommand: X\nFirst point: "},
    {"AfterALineThatEnded",
     [](hostsdk::ScriptedInput& in) {
         // The text ends with a break, so the prompt without a break follows it directly.
         acutPrintf(L"Done.\n");
         in.point({0, 0, 0});
         ads_point p;
         acedGetPoint(nullptr, L"Next point", p);
     },
     "Done.\nNext point"},
    {"ACornerWithItsOwnPromptIsShown",
     [](hostsdk::ScriptedInput& in) {
         in.point({0, 0, 0}).corner({1, 1, 0});
         ads_point p, q;
         acedGetPoint(nullptr, L"First corner", p);
         // A corner prompt with a different text from its point prompt is shown on a line of its
         // own.
         acedGetCorner(p, L"Other corner", q);
     },
     "First corner\nOther corner"},
    {"ACornerAfterAMessageIsAskedAgain",
     [](hostsdk::ScriptedInput& in) {
         in.point({0, 0, 0}).corner({1, 1, 0});
         ads_point p, q;
         acedGetPoint(nullptr, L"Pick", p);
         // A message between the point and the corner means the same corner prompt is shown again
         // on a new line.
         acutPrintf(L"\nSnapped.");
         acedGetCorner(p, L"Pick", q);
     },
     "Pick\nSnapped.\nPick"},
    // The answer ends the prompt's line, as Enter does on the host: a text
    // printed without a leading break starts a line of its own, once.
    {"ATextAfterAnAnsweredPrompt",
     [](hostsdk::ScriptedInput& in) {
         in.point({0, 0, 0});
         ads_point p;
         acedGetPoint(nullptr, L"\nSelect objects: ", p);
         // The answered prompt ended its line, so this text starts a new line once. %lu is
         // formatted as in printf.
         acutPrintf(L"Number of polylines selected: %lu\n", 1UL);
     },
     "\nSelect objects: \nNumber of polylines selected: 1\n"},
    {"ATextWithItsOwnBreakAfterAnAnsweredPrompt",
     [](hostsdk::ScriptedInput& in) {
         // An Escape answer also ends the prompt's line.
         in.escape();
         ads_point p;
         acedGetPoint(nullptr, L"\nFirst point: ", p);
         acutPrintf(L"\nCancelled.");
         // Without a leading break, this text continues the line "Cancelled." started.
         acutPrintf(L" Again.");
     },
     "\nFirst point: \nCancelled. Again."},
    // The host's own message ends its line; the next text starts a new one.
    {"AfterAHostMessage",
     [](hostsdk::ScriptedInput&) {
         acutPrintf(L"\nSaved a.dxf");
         // endLine marks the line as ended, so the next text starts a new one.
         hostsdk::endLine();
         acutPrintf(L"Next");
         hostsdk::endLine();
         // startLine right after endLine adds no second break.
         hostsdk::startLine();
         acutPrintf(L"Last");
     },
     "\nSaved a.dxf\nNext\nLast"},
};
INSTANTIATE_TEST_SUITE_P(Cases, PromptLines, ::testing::ValuesIn(promptLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before: a prompt with nothing queued waited for ever; now it fails the test
// through the failure handler and acts as Escape.
TEST_F(SvcTest, UnansweredPromptReportsAFailureInsteadOfHanging)
{
    // No answer is queued; each prompt returns RTCAN and one failure is captured for each.
    ht::CapturedInputFailures failures;
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick: ", pt), RTCAN);
    ads_name ss;
    // The selection prompt takes the same path as the point prompt.
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTCAN);
    ASSERT_EQ(failures.messages().size(), 2);
    EXPECT_THAT(failures.messages()[0].toStdString(), ::testing::HasSubstr("no answer for the point prompt"));
    EXPECT_THAT(failures.messages()[1].toStdString(), ::testing::HasSubstr("selection prompt"));
    // The host's own counter agrees with the two captured messages.
    EXPECT_EQ(hostsdk::inputFailureCount(), 2);
}

TEST_F(SvcTest, AnswerOfTheWrongKindIsAFailure)
{
    ht::CapturedInputFailures failures;
    // A window answer is of the wrong kind for a point prompt.
    input().window({0, 0, 0}, {1, 1, 0});
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick: ", pt), RTCAN);
    ASSERT_EQ(failures.messages().size(), 1);
    EXPECT_THAT(failures.messages()[0].toStdString(), ::testing::HasSubstr("does not answer the point prompt"));
}

TEST_F(SvcTest, KeywordsOfInitGet)
{
    ACHAR buf[32];
    // The typed "n" matches "No" without regard to case, and the buffer receives the keyword as
    // spelled in the list.
    acedInitGet(0, L"Yes No _ Y N");
    input().keyword(QStringLiteral("n"));
    EXPECT_EQ(acedGetKword(L"\nContinue? [Yes/No]: ", buf, 32), RTNORM);
    EXPECT_STREQ(buf, L"No");

    acedInitGet(0, L"Undo Close");
    input().keyword(QStringLiteral("CLOSE"));
    ads_point pt;
    // A keyword at a point prompt returns RTKWORD; the keyword itself is then fetched with
    // acedGetInput.
    EXPECT_EQ(acedGetPoint(nullptr, L"\nNext point or [Undo/Close]: ", pt), RTKWORD);
    EXPECT_EQ(acedGetInput(buf, 32), RTNORM);
    EXPECT_STREQ(buf, L"Close");

    // The keywords hold for one prompt only.
    ht::CapturedInputFailures failures;
    // No acedInitGet precedes this prompt, so it accepts no keyword and the answer is refused.
    input().keyword(QStringLiteral("Close"));
    EXPECT_EQ(acedGetPoint(nullptr, L"\nNext point: ", pt), RTCAN);
    EXPECT_EQ(failures.messages().size(), 1);
}

TEST_F(SvcTest, UnknownKeywordIsAFailure)
{
    ht::CapturedInputFailures failures;
    ACHAR buf[32];
    acedInitGet(0, L"Yes No");
    // "Maybe" matches no listed keyword.
    input().keyword(QStringLiteral("Maybe"));
    EXPECT_EQ(acedGetKword(L"\n? ", buf, 32), RTCAN);
    EXPECT_EQ(failures.messages().size(), 1);
}

TEST_F(SvcTest, NoNullRefusesEnter)
{
    ht::CapturedInputFailures failures;
    // RSG_NONULL refuses Enter, so the queued Enter is reported as a failure and the prompt
    // cancels.
    acedInitGet(RSG_NONULL, nullptr);
    input().enter();
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick: ", pt), RTCAN);
    EXPECT_EQ(failures.messages().size(), 1);
}

TEST_F(SvcTest, StringsAndNumbers)
{
    ACHAR buf[16];
    // Three answers are queued for three prompts: the same text twice, then Enter.
    input().text(QStringLiteral("Rack 12 left")).text(QStringLiteral("Rack 12 left")).enter();
    // With a non-zero first argument, blanks are kept.
    EXPECT_EQ(acedGetString(1, L"\nName: ", buf, 16), RTNORM);
    EXPECT_STREQ(buf, L"Rack 12 left");
    // With zero, the text ends at its first blank, so only "Rack" is taken.
    EXPECT_EQ(acedGetString(0, L"\nWord: ", buf, 16), RTNORM);  // a blank ends it
    EXPECT_STREQ(buf, L"Rack");
    // Enter at a string prompt gives RTNORM with an empty string, not RTNONE.
    EXPECT_EQ(acedGetString(1, L"\nName: ", buf, 16), RTNORM);
    EXPECT_STREQ(buf, L"");

    input().text(QStringLiteral("a much longer text than fits"));
    // The buffer holds 16 characters: 15 are copied plus the terminator, and the result code says
    // the text was cut.
    EXPECT_EQ(acedGetString(1, L"", buf, 16), RTINPUTTRUNCATED);
    EXPECT_EQ(std::wcslen(buf), 15u);

    int i = 0;
    double r = 0;
    input().text(QStringLiteral("42")).text(QStringLiteral("2.5")).enter();
    // The texts are read as numbers: "42" as an int and "2.5" as a real.
    EXPECT_EQ(acedGetInt(L"\nCount: ", &i), RTNORM);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(acedGetReal(L"\nSize: ", &r), RTNORM);
    EXPECT_EQ(r, 2.5);
    // Enter at a number prompt gives RTNONE.
    EXPECT_EQ(acedGetInt(L"\nCount: ", &i), RTNONE);

    ht::CapturedInputFailures failures;
    input().text(QStringLiteral("x"));
    // "x" is not a number, so the prompt cancels and reports a failure.
    EXPECT_EQ(acedGetInt(L"\nCount: ", &i), RTCAN);
    // RSG_NONEG makes the next prompt refuse a negative number.
    acedInitGet(RSG_NONEG, nullptr);
    input().text(QStringLiteral("-1"));
    EXPECT_EQ(acedGetReal(L"\nSize: ", &r), RTCAN);
    EXPECT_EQ(failures.messages().size(), 2);
}

// The prompt functions take an answer exactly when checkAnswer says it fits
// the request they asked, so the host's command line, which checks typed
// text by it, never hands a prompt what the prompt would refuse. A misfit
// still cancels the prompt and is reported.
struct FitCase {
    const char* name;
    // Each lambda calls one of the ask helpers below.
    std::function<int()> ask;  // sets acedInitGet as the prompt needs it, asks, gives the result code
    InputAnswer answer;
    // Expected verdict of checkAnswer for this answer at this prompt.
    bool fits;
    int rc;  // what the prompt gave
};

// Lets googletest print a case by its name instead of the bytes of its members.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// acedInitGet applies to the prompt that follows it, so both calls are kept together in each
// helper.
int askPoint(int flags, const wchar_t* keywords)
{
    ads_point p;
    acedInitGet(flags, keywords);
    return acedGetPoint(nullptr, L"\nPoint: ", p);
}

int askKeyword(const wchar_t* keywords)
{
    ACHAR k[32];
    acedInitGet(0, keywords);
    return acedGetKword(L"\nOption: ", k, 32);
}

int askInt(int flags, const wchar_t* keywords)
{
    int v = 0;
    acedInitGet(flags, keywords);
    return acedGetInt(L"\nCount: ", &v);
}

// A point answer gives its distance from the base: (3,4,0) gives 5. RSG_NOZERO refuses the zero
// distance of (0,0,0).
int askDistance()
{
    const ads_point base = {0, 0, 0};
    double d = 0;
    acedInitGet(RSG_NOZERO, nullptr);
    return acedGetDist(base, L"\nLength: ", &d);
}

// "cl" is a prefix of Close alone, so it fits. "c" matches both Close and Cancel, so it is
// refused. Escape fits even where Enter is refused but still gives RTCAN. Without a keyword list,
// acedGetKword takes any text.
const FitCase fitCases[] = {
    {"PointAtAPoint", [] { return askPoint(0, nullptr); }, InputAnswer::pointAt({1, 2, 0}), true, RTNORM},
    {"TextAtAPoint", [] { return askPoint(0, nullptr); }, InputAnswer::textOf("480 110"), false, RTCAN},
    {"KeywordPrefixAtAPoint", [] { return askPoint(0, L"Undo Close"); }, InputAnswer::textOf("cl"), true, RTKWORD},
    {"AmbiguousPrefixAtAPoint", [] { return askPoint(0, L"Close Cancel"); }, InputAnswer::textOf("c"), false, RTCAN},
    {"EnterAtAPoint", [] { return askPoint(0, nullptr); }, InputAnswer::enter(), true, RTNONE},
    {"EnterWhereRefused", [] { return askPoint(RSG_NONULL, nullptr); }, InputAnswer::enter(), false, RTCAN},
    {"EscapeWhereEnterIsRefused", [] { return askPoint(RSG_NONULL, nullptr); }, InputAnswer::escape(), true, RTCAN},
    {"MoveAtAPoint", [] { return askPoint(0, nullptr); }, InputAnswer::moveTo({1, 2, 0}), false, RTCAN},
    {"AnyTextWithoutKeywords", [] { return askKeyword(nullptr); }, InputAnswer::textOf("anything"), true, RTNORM},
    {"NoKeyword", [] { return askKeyword(L"Left Right"); }, InputAnswer::textOf("up"), false, RTCAN},
    {"NumberAtAnInteger", [] { return askInt(0, nullptr); }, InputAnswer::textOf(" 42 "), true, RTNORM},
    {"FractionAtAnInteger", [] { return askInt(0, nullptr); }, InputAnswer::textOf("2.5"), false, RTCAN},
    // A number is read before a keyword; before, a prompt with keywords took
    // every text for a keyword and refused the number.
    {"NumberAtAnIntegerWithKeywords", [] { return askInt(0, L"All"); }, InputAnswer::textOf("42"), true, RTNORM},
    {"KeywordAtAnInteger", [] { return askInt(0, L"All"); }, InputAnswer::textOf("a"), true, RTKWORD},
    {"NegativeWhereRefused", [] { return askInt(RSG_NONEG, nullptr); }, InputAnswer::textOf("-1"), false, RTCAN},
    {"PointAtADistance", [] { return askDistance(); }, InputAnswer::pointAt({3, 4, 0}), true, RTNORM},
    {"ZeroDistanceWhereRefused", [] { return askDistance(); }, InputAnswer::pointAt({0, 0, 0}), false, RTCAN},
};

class AnswerFit : public SvcTest, public ::testing::WithParamInterface<FitCase> {};

// Checks that the prompt and checkAnswer agree: a prompt's result and a failure come exactly when
// checkAnswer refuses.
TEST_P(AnswerFit, PromptsTakeWhatCheckAnswerFits)
{
    const FitCase& c = GetParam();
    ht::CapturedInputFailures failures;
    input().push(c.answer);
    EXPECT_EQ(c.ask(), c.rc);
    // A misfit cancels the prompt and is reported once.
    EXPECT_EQ(failures.messages().size(), c.fits ? 0 : 1) << failures.messages().join('\n').toStdString();
    // Relies on the fixture starting with an empty prompt log, so the only entry is this case's
    // request.
    ASSERT_EQ(hostsdk::promptLog().size(), 1u);
    // The logged request is checked against the same answer the prompt was given.
    const hostsdk::InputFit fit = hostsdk::checkAnswer(hostsdk::promptLog().back(), c.answer);
    EXPECT_EQ(fit.fits, c.fits);
    EXPECT_EQ(fit.refusal.isEmpty(), c.fits) << "a refusal says what the prompt takes";
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerFit, ::testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any input source can answer: here one that knows only points.
class FixedPoints : public hostsdk::InputSource {
public:
    // Records every kind it is asked for. It answers only point prompts and gives none for any
    // other kind.
    InputAnswer next(const InputRequest& r) override
    {
        kinds.push_back(r.kind);
        // A none answer at the corner prompt is reported as a failure and gives RTCAN.
        return r.kind == InputRequest::Kind::Point ? InputAnswer::pointAt({7, 8, 9}) : InputAnswer::none();
    }
    std::vector<InputRequest::Kind> kinds;
};

TEST_F(SvcTest, OtherInputSourceAnswersTheSamePrompts)
{
    FixedPoints source;
    // From here on, prompts take their answers from this source instead of the scripted queue.
    hostsdk::setInputSource(&source);
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick: ", pt), RTNORM);
    // z = 9 shows the point came from this source.
    EXPECT_EQ(pt[2], 9);
    {
        ht::CapturedInputFailures failures;
        // pt serves as both the base point and the output; the corner is refused before anything
        // is written.
        EXPECT_EQ(acedGetCorner(pt, L"\nCorner: ", pt), RTCAN);
        EXPECT_EQ(failures.messages().size(), 1);
    }
    EXPECT_EQ(source.kinds, (std::vector<InputRequest::Kind>{InputRequest::Kind::Point, InputRequest::Kind::Corner}));
    ht::reset();  // restores the built-in queue
    // After reset() the built-in scripted queue is the input source again.
    EXPECT_EQ(hostsdk::inputSource(), &hostsdk::scriptedInput());
}

}  // namespace

}  // namespace test_svc_input
