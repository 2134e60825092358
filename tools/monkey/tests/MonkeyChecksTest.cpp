// The monkey's reading of the runner's listings and its result-text rule:
// a fault here would hide real faults of the program or invent false ones.
#include <gtest/gtest.h>

#include "tools/monkey/DesktopView.h"
#include "tools/monkey/Invariants.h"

namespace monkey {
namespace {

// The accepted forms have six decimals, or 40 significant digits when the number is too long for
// that: 35 nines leave room for 5 decimals, 39 nines for one, and a 1 with 39 zeros for none.
// Infinities and NaNs carry a sign.
TEST(ResultText, AcceptsWhatTheCalculationWrites) {
    const std::string fifty = "1." + std::string(39, '0') + "e+50";
    const std::string largest = "-1.797693134862315708145274237317043567981e+308";
    // Guards the literal against a slip in typing: sign, digit, point, 39 decimals and the five
    // characters of "e+308" make 47.
    ASSERT_EQ(largest.size(), 47u);
    for (const std::string& text :
         {std::string("5.000000"), std::string("0.000000"), std::string("-0.500000"),
          std::string("1024.000000"), std::string("0.000001"), fifty, largest, std::string("+INF"),
          std::string("-INF"), std::string("+NAN"), std::string("-NAN"), std::string(35, '9') + ".99999",
          std::string(39, '9') + ".9", "1" + std::string(39, '0')})
        EXPECT_TRUE(isResultText(text)) << text;
}

// Near misses of the accepted forms: 34 nines with 5 decimals make 39 digits, one short of 40, and
// a 1 with 40 zeros makes 41. Negative zero, a leading zero, a trailing space and an exponent as
// small as e+05 are refused too.
TEST(ResultText, RefusesWhatItCannotWrite) {
    for (const std::string& text :
         {std::string(""), std::string("-0.000000"), std::string("5.00000"), std::string("5"),
          std::string("abc"), std::string("05.000000"), std::string("1.0e+50"), std::string("INF"),
          std::string("nan"), std::string("5.000000 "), std::string(34, '9') + ".99999",
          "1" + std::string(40, '0'), "1." + std::string(39, '0') + "e+05", std::string("--1.000000")})
        EXPECT_FALSE(isResultText(text)) << text;
}

// The listing with the calculation dialog open in hypotenuse mode.
const std::vector<std::string> kDialogOpen = {
    R"(Static 250 64 188 202 18 "hypoténuse")",
    R"(Button 230 186 50 31 28 "OK")",
    R"(EntryField 212 46 128 232 26 "5.000000")",
    R"(EntryField 206 55 70 120 32 "say \"3\" \\ 4")",
    R"(Frame 201 6 8 312 200 "Calcul")",
    R"(Secondaire 32776 402 112 152 200 "")",
    R"(Frame 0 398 108 160 208 "")",
    R"(Principale 32776 74 104 492 252 "")",
    R"(Menu 32773 74 356 492 20 "")",
    R"(SysMenu 32770 74 376 20 20 "")",
    R"(Frame 0 70 100 500 300 "Calcul")",
};

// EXPECT is used because ASSERT needs a function returning void. After an error std::get throws,
// which ends the test as failed.
DesktopView viewOf(const std::vector<std::string>& lines) {
    auto view = DesktopView::fromListing(lines);
    EXPECT_TRUE(std::holds_alternative<DesktopView>(view));
    return std::get<DesktopView>(view);
}

TEST(DesktopViewTest, SortsTheListingIntoFrames) {
    const DesktopView view = viewOf(kDialogOpen);
    ASSERT_NE(view.main(), nullptr);
    ASSERT_NE(view.trace(), nullptr);
    ASSERT_EQ(view.dialogs().size(), 1u);
    EXPECT_EQ(view.active()->frame.id, 201u);
    EXPECT_EQ(view.active()->find("EntryField", 206)->text, R"(say "3" \ 4)");
    EXPECT_FALSE(view.menuOpen());
    // The menu bar is there but the main window is not the active one.
    EXPECT_FALSE(view.mainControlReachable("Menu", DesktopView::kMenuBarId));
}

TEST(DesktopViewTest, SeesAnOpenPullDownAndTheMainWindowActive) {
    // Skips the first five entries, the dialog's four controls and its frame. The trace window
    // still stands ahead of the main window, yet the menu bar must be reachable.
    const std::vector<std::string> lines(kDialogOpen.begin() + 5, kDialogOpen.end());
    EXPECT_TRUE(viewOf(lines).mainControlReachable("Menu", DesktopView::kMenuBarId));
    // A further Menu line at the head of the list stands for the open pull-down, which makes the
    // menu bar unreachable.
    std::vector<std::string> open = lines;
    open.insert(open.begin(), R"(Menu 110 76 312 98 44 "")");
    EXPECT_TRUE(viewOf(open).menuOpen());
    EXPECT_FALSE(viewOf(open).mainControlReachable("Menu", DesktopView::kMenuBarId));
}

// In turn: too few fields, an id that is no number, a missing closing quote, an unescaped quote
// inside the text, and an empty line.
TEST(DesktopViewTest, RefusesAMalformedLine) {
    for (const char* line : {"Frame 0 70 100 500", R"(Frame x 70 100 500 300 "")",
                             R"(Frame 0 70 100 500 300 "a)", R"(Frame 0 70 100 500 300 "a"b")", ""})
        EXPECT_FALSE(parseListedWindow(line)) << line;
}

// checkView returns a Failure that tests true when a rule is broken, so EXPECT_FALSE means that
// the view passed.
TEST(ViewChecks, CatchTheDialogBreakingItsRules) {
    const ProgramState hypotenuse{0, "hypote=0"}, power{1, "hypote=1"};
    EXPECT_FALSE(checkView(viewOf(kDialogOpen), &hypotenuse));
    // The heading and the trace window follow the mode.
    EXPECT_TRUE(checkView(viewOf(kDialogOpen), &power));
    // Without a state there is no mode to compare with, so the listing passes. replay relies on
    // this once input has made its state stale.
    EXPECT_FALSE(checkView(viewOf(kDialogOpen), nullptr));

    // Changes go into a copy, since kDialogOpen is shared; entries 2 and 3 are fields 212 and 206.
    std::vector<std::string> lines = kDialogOpen;
    lines[2] = R"(EntryField 212 46 128 232 26 "-0.000000")";
    EXPECT_TRUE(checkView(viewOf(lines), &hypotenuse));
    // Both fields get 33 digits. Overwriting entry 2 also removes the negative zero, so that
    // cannot be what fails here.
    lines[2] = R"(EntryField 212 46 128 232 26 ")" + std::string(33, '1') + "\"";
    lines[3] = R"(EntryField 206 55 70 120 32 ")" + std::string(33, '1') + "\"";
    EXPECT_TRUE(checkView(viewOf(lines), &hypotenuse));
}

}  // namespace
}  // namespace monkey
