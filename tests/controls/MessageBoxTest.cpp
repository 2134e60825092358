// The Yes/No message box: its two answers by mouse and by keyboard, Esc and
// Close ignored, centred with its caption in a title bar, the owner
// disabled meanwhile, and texts that are empty, missing or too long.
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/controls/MessageBox.h"
#include "platform/controls/StaticText.h"
#include "tests/controls/ControlsFixture.h"

namespace controlstest {
namespace {

constexpr const char* kText = "Voulez-vous vraiment quitter cette application?";
// The hex escape ends at the t because t is no hex digit; a letter from a to f there would be
// taken into it.
constexpr const char* kCaption = "Juste pour \x88tre certain...";

// WinMessageBox returns once the box is answered, so each test of the box queues its input with
// script() first and then calls ask(); the steps run while the box is up.
class MessageBoxTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        ULONG flags = FCF_TITLEBAR | FCF_DLGBORDER;
        // ownerFrame is the frame and owner its client: ask() passes the client, while the tests
        // check that the frame is disabled and later active again.
        ownerFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, platform::testing::TestWindows::kClassName,
                                        "Calcul", 0, 0, 0, &owner);
        ASSERT_NE(ownerFrame, NULLHANDLE);
        WinSetWindowPos(ownerFrame, HWND_TOP, 70, 100, 500, 300,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        pumpUntilIdle();
    }

    ULONG ask(const char* text = kText, const char* caption = kCaption) {
        return WinMessageBox(HWND_DESKTOP, owner, text, caption, 0, MB_YESNO | MB_ICONQUESTION);
    }
    // Means the box only while it is up, that is inside a script step; after ask() the tests
    // expect ownerFrame to be the active window.
    static HWND box() { return WinQueryActiveWindow(HWND_DESKTOP); }
    static HWND button(ULONG id) { return WinWindowFromID(box(), id); }

    HWND ownerFrame = NULLHANDLE;
    HWND owner = NULLHANDLE;
};

TEST_F(MessageBoxTest, AnswersByMouseAndKeyboard) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        ULONG result;
    };
    // The lambdas look up their button when they run, not here, where no box exists yet.
    const Case cases[] = {
        {"click Oui", [&] { clickWindow(button(MBID_YES)); }, MBID_YES},
        {"click Non", [&] { clickWindow(button(MBID_NO)); }, MBID_NO},
        {"Enter: Oui is the default", [&] { key(VK_NEWLINE); }, MBID_YES},
        {"Tab then Enter",
         [&] {
             key(VK_TAB);
             key(VK_NEWLINE);
         },
         MBID_NO},
        {"right arrow then Space",
         [&] {
             key(VK_RIGHT);
             key(VK_SPACE);
         },
         MBID_NO},
        {"letter n", [&] { type("n"); }, MBID_NO},
        {"letter O", [&] { type("O"); }, MBID_YES},
        {"Alt+N", [&] { chord('n', KC_ALT); }, MBID_NO},
        {"Esc and Alt+F4 do nothing, then Non",
         [&] {
             // Neither key may end the box: the n after them has to reach it for the result to be
             // MBID_NO.
             key(VK_ESC);
             key(VK_F4, KC_ALT);
             type("n");
         },
         MBID_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({c.answer});
        EXPECT_EQ(ask(), c.result);
        EXPECT_TRUE(scriptDone());
        // The next case reuses this owner, so the box must be gone and the frame active again
        // first.
        EXPECT_EQ(topFrameExcept(ownerFrame), NULLHANDLE) << "the box is gone";
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), ownerFrame);
    }
}

TEST_F(MessageBoxTest, CentredWithTheCaptionInItsTitleBarAndTheOwnerDisabled) {
    RECTL r{};
    std::string title;
    bool ownerEnabled = true;
    ULONG focused = 0;
    script({[&] {
                r = rectOf(box());
                title = textOf(WinWindowFromID(box(), FID_TITLEBAR));
                ownerEnabled = WinIsWindowEnabled(ownerFrame);
                focused = focusId();
                // A click on the owner is dropped: the box stays.
                const RECTL o = rectOf(owner);
                // Five units inside the client's lower left corner. The box lies centred, from x
                // 156 to 484 and y 178 to 302, so the point is outside it.
                click({o.xLeft + 5, o.yBottom + 5});
            },
            [&] { type("o"); }});
    EXPECT_EQ(ask(), MBID_YES);
    EXPECT_TRUE(scriptDone());
    // The edges are summed rather than halved: a centre of 320 gives 640, as with 156 + 484. The 1
    // allows for an odd width or height.
    EXPECT_LE(std::abs((r.xLeft + r.xRight) - 640), 1);
    EXPECT_LE(std::abs((r.yBottom + r.yTop) - 480), 1);
    EXPECT_EQ(title, kCaption);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(focused, MBID_YES);
    EXPECT_TRUE(WinIsWindowEnabled(ownerFrame));
}

TEST_F(MessageBoxTest, MissingEmptyAndOverlongTextsStillGiveAWorkingBox) {
    const std::string longText(3000, 'a');
    std::string words;
    for (int i = 0; i < 400; ++i) words += "mot ";
    struct Case {
        const char* name;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"null text and caption", nullptr, nullptr},
        {"empty", "", ""},
        {"one unbreakable word", longText.c_str(), "x"},
        {"many lines", words.c_str(), longText.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECTL r{};
        script({[&] {
            r = rectOf(box());
            clickWindow(button(MBID_NO));
        }});
        // The null pointers do reach WinMessageBox; ask's default texts apply only when an
        // argument is left out.
        EXPECT_EQ(ask(c.text, c.caption), MBID_NO);
        EXPECT_GE(r.xLeft, 0);
        EXPECT_GE(r.yBottom, 0);
        EXPECT_LE(r.xRight, 640);
        EXPECT_LE(r.yTop, 480);
    }
}

TEST_F(MessageBoxTest, WrapsAtSpacesAndCutsWordsWiderThanTheLine) {
    const platform::text::Font& font = platform::text::Font::system();
    // Exactly as wide as the first two words, so they must still fit on one line while quitter
    // goes to the next.
    const LONG width = font.textWidth("Voulez-vous vraiment");
    const auto lines =
        platform::StaticText::wrap("Voulez-vous vraiment quitter\ncette application?", font, width);
    EXPECT_EQ(lines, (std::vector<std::string>{"Voulez-vous vraiment", "quitter", "cette application?"}));
    // Ten letters at three to a line, with no space to break at: 3 + 3 + 3 + 1.
    const auto cut = platform::StaticText::wrap("WWWWWWWWWW", font, font.textWidth("WWW"));
    EXPECT_EQ(cut, (std::vector<std::string>{"WWW", "WWW", "WWW", "W"}));
}

}  // namespace
}  // namespace controlstest
