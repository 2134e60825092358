/*
 * Runs hypotenuse on a real window with three child fields: it reads two operand texts, stores
 * them as numbers in the globals x and y, and leaves its answer in resultat and as text in the
 * result field. Mode 0 gives the length of the hypotenuse, mode 1 the power x to the y, and the
 * unknown mode tried here leaves the answer alone. The helper calculate joins the steps of typing,
 * calling and reading back. Since the globals outlive a test, the fixture resets them at both
 * ends.
 */
#include "core/Hypotenuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/NumberText.h"
#include "core/State.h"

namespace {

// These must be the ids that hypotenuse looks up; a field it cannot find reads as empty and gets
// no result.
constexpr ULONG kIdX = 206;
constexpr ULONG kIdY = 207;
constexpr ULONG kIdResultat = 212;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A dialog window on the desktop with the three fields, in the real window
// table, so that hypotenuse looks its controls up as it does in the program.
class HypotenuseTest : public ::testing::Test {
protected:
    // The order matters: the queue needs the anchor block, and the windows need the queue and the
    // registered class. The ASSERTs stop the setup at the first step that fails.
    void SetUp() override {
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, kClass, WinDefWindowProc, 0, 0));
        dialog = WinCreateWindow(HWND_DESKTOP, kClass, "", 0, 0, 0, 300, 200, NULLHANDLE, HWND_TOP, 200,
                                 nullptr, nullptr);
        ASSERT_NE(dialog, NULLHANDLE);
        // The fields are plain windows of the dialog's own class, because only their window text
        // is used.
        for (const ULONG id : {kIdX, kIdY, kIdResultat}) {
            ASSERT_NE(WinCreateWindow(dialog, kClass, "", 0, 10, 10, 100, 20, dialog, HWND_TOP, id, nullptr,
                                      nullptr),
                      NULLHANDLE);
        }
        resetState();
    }

    void TearDown() override {
        // The reverse of the setup; destroying the dialog destroys its three children with it.
        WinDestroyWindow(dialog);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        resetState();
    }

    static void resetState() {
        hypote = 0;
        x = y = resultat = 0.0;
    }

    void type(ULONG id, const std::string& text) {
        // A failed ASSERT leaves this helper only, so calculate would still go on to call
        // hypotenuse.
        ASSERT_TRUE(WinSetWindowText(WinWindowFromID(dialog, id), text.c_str()));
    }

    std::string result() const {
        // Zeroed, so a query that writes nothing gives an empty string.
        char buffer[256] = {};
        WinQueryWindowText(WinWindowFromID(dialog, kIdResultat), sizeof buffer, buffer);
        return buffer;
    }

    // Types the operands, presses OK, and returns what the result field shows.
    std::string calculate(const std::string& textX, const std::string& textY, LONG mode) {
        type(kIdX, textX);
        type(kIdY, textY);
        EXPECT_EQ(hypotenuse(dialog, mode), 0);
        return result();
    }

    static constexpr PCSZ kClass = "CoreTestPlain";
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND dialog = NULLHANDLE;
};

TEST_F(HypotenuseTest, TypedOperandsGiveTheResultText) {
    struct Case {
        const char* textX;
        const char* textY;
        LONG mode;
        const char* expected;
    };
    // "3,5" stops at the comma, so 3 and 4 give 5. Two empty fields are zeros, and 0 to the power
    // 0 is 1. (-0.001) cubed is -1e-9, which shows as zero without a sign. With -1 as the
    // exponent, 0 gives +INF but -0 gives -INF, so the sign of a zero has to survive the reading.
    // The squares of 1e300 exceed the range of double, yet the hypotenuse must stay finite.
    const Case cases[] = {
        {"3", "4", 0, "5.000000"},
        {"-3", "4", 0, "5.000000"},
        {"", "", 0, "0.000000"},
        {"", "", 1, "1.000000"},
        {"2", "10", 1, "1024.000000"},
        {"2", "-1", 1, "0.500000"},
        {"-0.001", "3", 1, "0.000000"},
        {"1.5e2", "0", 0, "150.000000"},
        {"3,5", "4", 0, "5.000000"},
        {"abc", "4", 0, "4.000000"},
        {"1.5", "-1", 1, "0.666667"},
        {"1", "1", 0, "1.414214"},
        {"  12abc", "5", 0, "13.000000"},
        {"1e400", "1", 0, "+INF"},
        {"-1e400", "-1e400", 0, "+INF"},
        {"-1e400", "3", 1, "-INF"},
        {"0", "-1", 1, "+INF"},
        {"-0", "-1", 1, "-INF"},
        {"-1e-400", "", 0, "0.000000"},
        {"1e300", "1e300", 0, "1.414213562373095169003966775948187014193e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculate(c.textX, c.textY, c.mode), c.expected)
            << "X \"" << c.textX << "\", Y \"" << c.textY << "\", mode " << c.mode;
    }
}

TEST_F(HypotenuseTest, StoresOperandsAndResult) {
    calculate("-3", "4", 0);
    EXPECT_EQ(x, -3.0);
    EXPECT_EQ(y, 4.0);
    EXPECT_EQ(resultat, 5.0);

    // Empty fields must overwrite the -3, 4 and 5 of the first call with zeros.
    calculate("", "", 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(resultat, 0.0);
}

TEST_F(HypotenuseTest, APowerAsLargeAs1e50IsShownInExponentForm) {
    const std::string text = calculate("10", "50", 1);
    // One digit, the point, 39 decimals and the four characters of e+50 make 45.
    EXPECT_EQ(text.size(), 45u);
    EXPECT_EQ(text.substr(0, 2), "1.");
    EXPECT_EQ(text.substr(text.size() - 4), "e+50");
}

TEST_F(HypotenuseTest, NoRealPowerShowsTheNaNTextOfItsSign) {
    // Which sign bit the NaN of an invalid power carries depends on the platform, so the expected
    // text is taken from pow itself.
    const double power = std::pow(-8.0, 0.5);
    ASSERT_TRUE(std::isnan(power));
    EXPECT_EQ(calculate("-8", "0.5", 1), std::signbit(power) ? "-NAN" : "+NAN");
}

TEST_F(HypotenuseTest, AnUnknownModeKeepsThePreviousResult) {
    calculate("3", "4", 0);
    // The field must still show the 5 of the first call, not 1024, which mode 1 would give.
    EXPECT_EQ(calculate("2", "10", 7), "5.000000");
    EXPECT_EQ(resultat, 5.0);
    // The operands are read all the same.
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 10.0);
}

TEST_F(HypotenuseTest, TheLongestResultReachesTheField) {
    // The power 1 returns its base unchanged, so the largest negative double comes through with
    // all its digits.
    EXPECT_EQ(calculate("-1.7976931348623157e308", "1", 1),
              "-1.797693134862315708145274237317043567981e+308");
    EXPECT_EQ(result().size(), core::kResultTextMax);
}

TEST_F(HypotenuseTest, ReadsAtMost49CharactersOfAField) {
    const std::string fortyNine(49, '1');
    // If all characters were read, X would be about 1.1e57 and Y about 1.1e53. The cut falls after
    // the 49th character, so both come out as the same number of 49 ones.
    calculate(fortyNine + "999999999", fortyNine + "e5", 0);
    EXPECT_EQ(x, core::readOperand(fortyNine));
    EXPECT_EQ(y, core::readOperand(fortyNine));
}

TEST_F(HypotenuseTest, MissingControlsReadAsEmpty) {
    // A dialog without its fields: nothing to read, nowhere to write.
    const HWND bare = WinCreateWindow(HWND_DESKTOP, kClass, "", 0, 0, 0, 50, 50, NULLHANDLE, HWND_TOP, 201,
                                      nullptr, nullptr);
    ASSERT_NE(bare, NULLHANDLE);
    // Values other than zero, so the zeros below can only come from the call.
    x = y = 9.0;
    EXPECT_EQ(hypotenuse(bare, 1), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // Both operands count as 0, and mode 1 makes that 0 to the power 0, which is 1.
    EXPECT_EQ(resultat, 1.0);
    // The fixture knows only its own dialog, so this window has to be destroyed here.
    WinDestroyWindow(bare);
}

}  // namespace
