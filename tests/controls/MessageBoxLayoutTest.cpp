// The message box measured as numbers, without a session: the program's
// confirmation centred on the boxed desktop and on larger ones, the button
// row of each style, and desktops and texts too small or too large for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/MessageBoxLayout.h"
#include "platform/text/Font.h"

namespace platform {
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.xLeft << ", " << r.yBottom << ", " << r.xRight << ", " << r.yTop << "}";
}
}  // namespace platform

namespace {

using platform::MessageBoxLayout;
using platform::Rect;

constexpr const char* kText = "Voulez-vous vraiment quitter cette application?";
constexpr const char* kCaption = "Juste pour \x88tre certain...";

MessageBoxLayout layOut(LONG w, LONG h, const std::string& text, ULONG style) {
    return platform::layOutMessageBox(w, h, text, kCaption, style, platform::text::Font::system());
}

// The program's confirmation: the same box wherever it lies, centred on the
// desktop it is shown on.
TEST(MessageBoxLayout, ConfirmationIsCentredOnEachDesktop) {
    struct Case {
        LONG w, h;
        Rect frame;
    };
    const Case cases[] = {
        {640, 480, {156, 178, 484, 302}},
        {960, 520, {316, 198, 644, 322}},
        {1920, 1080, {796, 478, 1124, 602}},
        {641, 481, {156, 178, 484, 302}},  // odd sizes round down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const MessageBoxLayout l = layOut(c.w, c.h, kText, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(l.frame, c.frame);
        ASSERT_TRUE(l.withIcon);
        EXPECT_EQ(l.icon, (Rect{16, 56, 48, 88}));
        EXPECT_EQ(l.text, (Rect{60, 64, 312, 80}));
        ASSERT_EQ(l.buttons.size(), 2u);
        EXPECT_EQ(l.buttons[0].rect, (Rect{99, 16, 159, 44}));
        EXPECT_EQ(l.buttons[1].rect, (Rect{169, 16, 229, 44}));
    }
}

TEST(MessageBoxLayout, ButtonRowOfEachStyle) {
    struct Case {
        ULONG style;
        std::vector<std::string> texts;
        std::vector<ULONG> ids;
    };
    const Case cases[] = {
        {MB_YESNO, {"~Oui", "~Non"}, {MBID_YES, MBID_NO}},
        {MB_OKCANCEL, {"OK", "Annuler"}, {MBID_OK, MBID_CANCEL}},
        {MB_OK, {"OK"}, {MBID_OK}},
        {0x000E, {"OK"}, {MBID_OK}},  // a style we do not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.front());
        const MessageBoxLayout l = layOut(640, 480, "x", c.style);
        ASSERT_EQ(l.buttons.size(), c.texts.size());
        const LONG boxWidth = l.frame.xRight - l.frame.xLeft;
        for (std::size_t i = 0; i < l.buttons.size(); ++i) {
            EXPECT_EQ(l.buttons[i].text, c.texts[i]);
            EXPECT_EQ(l.buttons[i].id, c.ids[i]);
            EXPECT_EQ(l.buttons[i].rect.width(), l.buttons[0].rect.width()) << "one width for all";
        }
        // The row is centred in the box.
        const LONG left = l.buttons.front().rect.xLeft, right = l.buttons.back().rect.xRight;
        EXPECT_LE(std::abs(left - (boxWidth - right)), 1);
        EXPECT_FALSE(l.withIcon);
        EXPECT_TRUE(l.icon.empty());
    }
}

// Desktops the box does not fit and texts longer than the desktop: the box
// stays at the desktop's lower-left corner at most, no wider than it, the
// text cut to what the desktop's height leaves.
TEST(MessageBoxLayout, DesktopsAndTextsAtTheLimits) {
    struct Case {
        const char* name;
        LONG w, h;
        std::string text;
        Rect frame;
        LONG textHeight;
    };
    const Case cases[] = {
        {"narrow desktop", 100, 80, kText, {0, 0, 100, 108}, 16},
        {"text taller than the desktop", 640, 480, std::string(4000, 'a') + " b", {146, 0, 493, 480}, 388},
        {"no desktop", 0, 0, "z", {0, 0, 0, 108}, 16},
        {"negative desktop", -5, -5, "z", {0, 0, 0, 108}, 16},
        {"empty text", 640, 480, "", {226, 186, 413, 294}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout l = layOut(c.w, c.h, c.text, MB_OK);
        EXPECT_EQ(l.frame, c.frame);
        EXPECT_EQ(l.text.height(), c.textHeight);
    }
}

}  // namespace
