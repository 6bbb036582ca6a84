// The rules of the grid binding that need no widget.
#include "TConnectorRules.h"
#include "NullValues.h"

#include <gtest/gtest.h>

namespace {

// One named row of the action-status table: in goes to ComputeActionStatus and expected must come
// back equal, its seven flags in the order the comment above the instantiation lists. The name
// becomes the gtest parameter name, so it may hold only letters, digits and underscores.
struct StatusCase {
    const char* name;
    TActionStatusInput in;
    TDACActionStatus expected;
};

class ActionStatus : public ::testing::TestWithParam<StatusCase> {};

// The whole status is compared at once, so a case fails if any single action is wrong.
// "EmptyLockedList" expects {}, every action off, while "EmptyList" with a zero count still allows
// Insert alone.
TEST_P(ActionStatus, FollowsTheObjectAndTheList)
{
    EXPECT_EQ(ComputeActionStatus(GetParam().in), GetParam().expected);
}

// Delete, Insert, Save, Cancel, First, Last, Copy
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionStatus,
    ::testing::Values(
        StatusCase{"EmptyList", {false, false, false, false, false, true, 0}, {false, true, false, false, false, false, false}},
        StatusCase{"EmptyLockedList", {false, false, false, false, false, false, 0}, {}},
        StatusCase{"NoObjectManyRows", {false, false, false, false, false, true, 3}, {false, true, false, false, true, true, false}},
        StatusCase{"UnchangedRow", {true, false, true, false, true, true, 3}, {true, true, false, false, true, true, true}},
        StatusCase{"OnlyRow", {true, false, true, false, true, true, 1}, {true, true, false, false, false, false, true}},
        StatusCase{"EditedRow", {true, false, true, true, false, true, 3}, {true, false, true, true, true, true, false}},
        StatusCase{"LockedRow", {true, false, false, false, true, true, 3}, {false, true, false, false, true, true, true}},
        StatusCase{"BadInput", {true, true, true, true, false, true, 3}, {true, false, false, true, false, false, false}}),
    [](const ::testing::TestParamInfo<StatusCase>& aInfo) { return aInfo.param.name; });

// One typed text for DecodeDouble, with the error flag and value expected; every case with error
// true expects the null marker, so a refused text never yields a number.
struct DecodeCase {
    const char* name;
    const char* text;
    bool error;
    double value;  // NullDouble for the null marker
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, TypedTextBecomesANumberOrTheNullMarker)
{
    // The flag starts true, so the cases that expect false prove DecodeDouble clears it rather
    // than leaving it untouched.
    bool error = true;
    const double v = DecodeDouble(QString::fromUtf8(GetParam().text), error);
    EXPECT_EQ(error, GetParam().error);
    // Null results are checked through IsNullDouble instead of a numeric comparison, and the
    // decoded value is printed when that check fails.
    if (IsNullDouble(GetParam().value)) EXPECT_TRUE(IsNullDouble(v)) << v;
    else EXPECT_DOUBLE_EQ(v, GetParam().value);
}

// Surrounding blanks are trimmed: " 0.25 " decodes, and "   " is null without an error. Exponents
// are read, but a comma is no decimal separator, so "0,25" is refused, as are a lone sign or
// point.
INSTANTIATE_TEST_SUITE_P(Cases, Decode,
                         ::testing::Values(DecodeCase{"Blank", "   ", false, NullDouble}, DecodeCase{"Number", " 0.25 ", false, 0.25},
                                           DecodeCase{"Exponent", "1e-3", false, 0.001}, DecodeCase{"LoneMinus", "-", true, NullDouble},
                                           DecodeCase{"LonePoint", ".", true, NullDouble}, DecodeCase{"Comma", "0,25", true, NullDouble},
                                           DecodeCase{"Letters", "abc", true, NullDouble}),
                         [](const ::testing::TestParamInfo<DecodeCase>& aInfo) { return aInfo.param.name; });

TEST(Decode, WholeNumbersRefuseFractionsSignsAndOverflow)
{
    // One flag serves every call: the first bad input "+" proves a refusal sets it, and the
    // DecodeInt64 check after the loop, reached with the flag still true, proves a successful
    // decode clears it again.
    bool error = false;
    EXPECT_EQ(DecodeInteger(" 12 ", error), 12);
    EXPECT_FALSE(error);
    EXPECT_EQ(DecodeInteger("", error), NullInteger);
    EXPECT_FALSE(error);
    // "99999999999" is too large for DecodeInteger and is refused, while DecodeInt64 below returns
    // it unchanged.
    for (const char* bad : {"+", "1.5", "99999999999", "x1"}) {
        EXPECT_EQ(DecodeInteger(bad, error), NullInteger) << bad;
        EXPECT_TRUE(error) << bad;
    }
    EXPECT_EQ(DecodeInt64("99999999999", error), 99999999999LL);
    EXPECT_FALSE(error);
}

// The caption follows "the" or "this" and is simply dropped when empty. The cancel question puts
// no space before "?", unlike the other two. NotFoundMessage doubles a single quote inside the
// quoted search text, so it's becomes it''s.
TEST(ConnectorTexts, QuestionsWithAndWithoutCaptionAndTheNotFoundMessage)
{
    EXPECT_EQ(SaveQuestion("item of Locations").toStdString(), "Save the item of Locations ?");
    EXPECT_EQ(SaveQuestion("").toStdString(), "Save the item ?");
    EXPECT_EQ(DeleteQuestion("item of Locations").toStdString(), "Do you really want to delete this item of Locations ?");
    EXPECT_EQ(DeleteQuestion("").toStdString(), "Do you really want to delete this item ?");
    EXPECT_EQ(CancelChangesQuestion("item of Locations").toStdString(), "Do you want to cancel the changes to this item of Locations?");
    EXPECT_EQ(CancelChangesQuestion("").toStdString(), "Do you want to cancel the changes to this item?");
    EXPECT_EQ(NotFoundMessage("it's").toStdString(), "Search string 'it''s' not found");
}

// The last argument makes the match case-sensitive: "LOAM" is found in "Sandy loam" as any part
// only without it. Start needs a prefix and Whole the entire text, so "Sandy" alone is no whole
// match.
TEST(ConnectorTexts, CellMatchesByMatchTypeAndCase)
{
    EXPECT_TRUE(CellMatches("Sandy loam", "LOAM", TFieldMatch::AnyPart, false));
    EXPECT_FALSE(CellMatches("Sandy loam", "LOAM", TFieldMatch::AnyPart, true));
    EXPECT_TRUE(CellMatches("Sandy loam", "sandy", TFieldMatch::Start, false));
    EXPECT_FALSE(CellMatches("Sandy loam", "loam", TFieldMatch::Start, false));
    EXPECT_TRUE(CellMatches("Sandy loam", "sandy LOAM", TFieldMatch::Whole, false));
    EXPECT_FALSE(CellMatches("Sandy loam", "Sandy", TFieldMatch::Whole, false));
}

}  // namespace
