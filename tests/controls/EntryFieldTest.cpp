// The entry field window driven by real key, character and mouse events:
// editing, selection, the text limit, the clipboard, read-only fields, what
// it passes on to its owner, scrolling and what it draws.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/EntryField.h"
#include "platform/graphics/Palette.h"
#include "tests/controls/ControlsFixture.h"

namespace controlstest {
namespace {

using platform::EntryField;

// Drives an entry field through the input queue and checks its text, editor state, clipboard and
// drawn pixels. A test makes a field, which takes the focus so that keys reach it, queues keys or
// mouse events, and pumps until the queue is idle before it looks at results. The field's parent
// window is also its owner and records the key presses that come up to it. Tests that look at
// pixels compare one drawing with another or with the palette's colours, so they don't depend on
// the shapes of the glyphs.
class EntryFieldTest : public ControlsFixture {
protected:
    static constexpr RECTL kParentRect{100, 100, 500, 200};

    void SetUp() override {
        ControlsFixture::SetUp();
        // The handler must be in place before a field exists, since it is the recorder of what the
        // field passes up. Releases are skipped, so a key pressed and let go counts once.
        parent = createWindow(HWND_DESKTOP, kParentRect, WS_VISIBLE,
                              [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2) -> std::optional<MRESULT> {
                                  if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP))
                                      passedUp.push_back(SHORT2FROMMP(mp2));
                                  return std::nullopt;
                              });
        ASSERT_NE(parent, NULLHANDLE);
    }

    // Returns with the focus set and the queue empty, so a test can send keys at once and later
    // pumping handles only its own input. At the default width the field covers 200 by 24 pixels
    // of the parent, starting at 20,30 from its lower left corner.
    HWND makeField(ULONG style = WS_VISIBLE | ES_AUTOSCROLL, LONG cx = 200, const char* text = "") {
        // The parent is given twice, as parent and as owner; it is as owner that it gets the keys
        // the field has no use for.
        const HWND f = WinCreateWindow(parent, EntryField::kClassName, text, style, 20, 30, cx, 24, parent,
                                       HWND_TOP, 77, nullptr, nullptr);
        EXPECT_NE(f, NULLHANDLE);
        WinSetFocus(HWND_DESKTOP, f);
        pumpUntilIdle();
        return f;
    }

    // Dereferences without a check, so the handle must be a live entry field. Call it after
    // pumping: keys still in the queue have not reached the editor.
    static const platform::EntryFieldEditor& editor(HWND f) { return *EntryField::editor(f); }

    HWND parent = NULLHANDLE;
    std::vector<USHORT> passedUp;  // virtual keys (0 for characters) that reached the owner
};

TEST_F(EntryFieldTest, TypingInsertsAndInsertKeyTogglesOvertype) {
    const HWND f = makeField();
    type("1234");
    // Two steps left of the end of "1234" is between 2 and 3, so the x gives "12x34" and the
    // cursor stands before 3.
    key(VK_LEFT);
    key(VK_LEFT);
    type("x");
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "12x34");

    key(VK_INSERT);
    type("ab");
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "12xab") << "overtype replaces the characters after the cursor";

    // Overtype is still on, and the deleting keys work as usual: Delete at the start makes "2xab",
    // BackSpace at the end "2xa".
    key(VK_HOME);
    key(VK_DELETE);
    key(VK_END);
    key(VK_BACKSPACE);
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "2xa");
}

TEST_F(EntryFieldTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
    const HWND f = makeField();
    type("hypotenuse");
    key(VK_HOME);
    // The anchor stays at 0 while the cursor moves: "hy" after two steps, all ten letters after
    // Shift+End, nine after Shift+Left. Only the final "e" is outside, so it alone survives the
    // typing.
    key(VK_RIGHT, KC_SHIFT);
    key(VK_RIGHT, KC_SHIFT);
    key(VK_END, KC_SHIFT);
    key(VK_LEFT, KC_SHIFT);
    pumpUntilIdle();
    EXPECT_EQ(editor(f).selectedText(), "hypotenus");
    type("Z");
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "Ze");
}

TEST_F(EntryFieldTest, MouseDragSelectsFromPressToRelease) {
    const HWND f = makeField();
    type("0123456789");
    pumpUntilIdle();
    const RECTL r = rectOf(f);
    // Half the height keeps the pointer on the line of text; only x matters to the selection.
    const LONG y = (r.yBottom + r.yTop) / 2;
    const std::string text = textOf(f);
    mouse(InputEvent::Kind::MouseMove, {r.xLeft + 1, y});
    mouse(InputEvent::Kind::ButtonDown, {r.xLeft + 1, y});
    // Far to the right of the tenth digit, so the end of the drag has to be clamped to the end of
    // the text.
    mouse(InputEvent::Kind::MouseMove, {r.xRight - 2, y});
    mouse(InputEvent::Kind::ButtonUp, {r.xRight - 2, y});
    pumpUntilIdle();
    EXPECT_EQ(editor(f).selectedText(), text);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "the release gives the mouse back";

    // A drag out past the left edge ends at the first character.
    mouse(InputEvent::Kind::ButtonDown, {r.xRight - 2, y});
    mouse(InputEvent::Kind::MouseMove, {r.xLeft - 50, y});
    mouse(InputEvent::Kind::ButtonUp, {r.xLeft - 50, y});
    pumpUntilIdle();
    EXPECT_EQ(editor(f).selectedText(), text);
    // Both drags select the same text, so the cursor is what tells them apart: it sits at the end
    // that moved, here the start.
    EXPECT_EQ(editor(f).cursor(), 0u);
}

TEST_F(EntryFieldTest, TypingStopsAtThirtyTwoButTheProgramMaySetMore) {
    const HWND f = makeField();
    type(std::string(40, '9'));
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), std::string(32, '9'));

    // 47 is above the 32 that typing may reach, so this shows that the limit binds the user's
    // input and not the program's.
    const std::string result(47, '7');
    WinSetWindowText(f, result.c_str());
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), result) << "never truncated";
    char buffer[50] = {};
    // The count leaves out the terminating zero; 47 characters and the zero fit in the 50 bytes.
    EXPECT_EQ(WinQueryWindowText(f, 50, buffer), 47);
    // A text already over the limit takes no more typing, and the refused key must not cut it back
    // to 32 either.
    type("1");
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), result);
}

TEST_F(EntryFieldTest, SettingTheTextPutsTheCursorBackAtTheStart) {
    const HWND f = makeField();
    type("abc");
    // Leaves "c" selected and the cursor at 2, so both have something to be reset from.
    key(VK_LEFT, KC_SHIFT);
    pumpUntilIdle();
    WinSetWindowText(f, "5.000000");
    pumpUntilIdle();
    EXPECT_FALSE(editor(f).hasSelection());
    EXPECT_EQ(editor(f).cursor(), 0u);
    // The minus sign goes in front only if the selection is gone and the cursor is at 0.
    type("-");
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "-5.000000");
}

TEST_F(EntryFieldTest, ClipboardKeysCutCopyAndPaste) {
    struct Case {
        const char* name;
        std::function<void()> copyKeys, cutKeys, pasteKeys;
    };
    // The returned closures hold copies of the key and modifiers, because they run long after
    // these parameters have gone out of scope.
    auto vkey = [this](USHORT vk, USHORT mods) { return [=, this] { key(vk, mods); }; };
    auto letter = [this](char c) { return [=, this] { chord(c, KC_CTRL); }; };
    const Case cases[] = {
        {"classic keys", vkey(VK_INSERT, KC_CTRL), vkey(VK_DELETE, KC_SHIFT), vkey(VK_INSERT, KC_SHIFT)},
        {"letter chords", letter('c'), letter('x'), letter('v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard outlives the field, so without this the second case could pass on the
        // "300" left by the first.
        headless().setClipboardText("");
        const HWND f = makeField();
        type("300400");
        key(VK_HOME);
        key(VK_RIGHT, KC_SHIFT);
        key(VK_RIGHT, KC_SHIFT);
        key(VK_RIGHT, KC_SHIFT);
        c.copyKeys();
        pumpUntilIdle();
        EXPECT_EQ(headless().clipboardText(), "300");
        EXPECT_EQ(textOf(f), "300400");

        // Copying leaves the selection alone, so the cut works on the same "300" without selecting
        // again.
        c.cutKeys();
        pumpUntilIdle();
        EXPECT_EQ(textOf(f), "400");
        EXPECT_EQ(headless().clipboardText(), "300");

        // The cut leaves the cursor at 0. Pasting there would give back "300400", which would not
        // tell a paste from a cut undone.
        key(VK_END);
        c.pasteKeys();
        pumpUntilIdle();
        EXPECT_EQ(textOf(f), "400300");
        WinDestroyWindow(f);
    }
}

TEST_F(EntryFieldTest, PastingCutsAtTheLimitAndDropsLineBreaks) {
    const HWND f = makeField();
    // 28 characters leave room for four. The line break takes up none of it: "23" and "45" go in,
    // "6789" is left out.
    type(std::string(28, '1'));
    headless().setClipboardText("23\r\n456789");
    key(VK_INSERT, KC_SHIFT);
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), std::string(28, '1') + "2345");
}

TEST_F(EntryFieldTest, APasteOfAnySizeInsertsTheFirstCharactersThatFit) {
    // Gives exactly the asked number of bytes, cutting the last unit short: 32 bytes of a
    // ten-digit unit are three whole units and "12".
    const auto repeated = [](std::string_view unit, std::size_t bytes) {
        std::string out;
        out.reserve(bytes);
        while (out.size() < bytes) out.append(unit.substr(0, std::min(unit.size(), bytes - out.size())));
        return out;
    };
    const std::string first32 = repeated("1234567890", 32);
    struct Case {
        const char* name;
        std::string clipboard;
        std::string expected;
    };
    // Line breaks don't count towards the 32, so the fourth case still yields 32 digits. The last
    // case has its text behind two million breaks, so looking only at the first 32 bytes would
    // find nothing.
    const Case cases[] = {
        {"40 characters", repeated("1234567890", 40), first32},
        {"100 KB", repeated("1234567890", 100 * 1024), first32},
        {"2 MB", repeated("1234567890", 2 * 1024 * 1024), first32},
        {"16 MB of lines", repeated("1234567890\r\n", 16 * 1024 * 1024), repeated("1234567890", 32)},
        {"2 MB of line breaks before the text", std::string(2 * 1024 * 1024, '\n') + "3.5", "3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless().setClipboardText(c.clipboard);
        const HWND f = makeField();
        key(VK_INSERT, KC_SHIFT);
        pumpUntilIdle();
        EXPECT_EQ(textOf(f), c.expected);
        WinDestroyWindow(f);
    }
}

TEST_F(EntryFieldTest, ReadOnlyFieldCopiesButRefusesEveryEdit) {
    const HWND f = makeField(WS_VISIBLE | ES_READONLY | ES_AUTOSCROLL, 200, "5.000000");
    // Differs from the field's text, so a paste that got through would show in the field and a cut
    // in the clipboard.
    headless().setClipboardText("9");
    type("1");
    key(VK_BACKSPACE);
    key(VK_DELETE);
    key(VK_INSERT, KC_SHIFT);
    chord('v', KC_CTRL);
    // Gives the cut something to take; with nothing selected its refusal would prove nothing. The
    // selection then serves the copy below.
    key(VK_END, KC_SHIFT);
    chord('x', KC_CTRL);
    pumpUntilIdle();
    EXPECT_EQ(textOf(f), "5.000000");
    EXPECT_EQ(headless().clipboardText(), "9") << "cut does not copy what it cannot remove";
    chord('c', KC_CTRL);
    pumpUntilIdle();
    EXPECT_EQ(headless().clipboardText(), "5.000000");
}

// What the keys did to the cursor and the selection is drawn the same
// whether the field may be edited or not.
TEST_F(EntryFieldTest, FocusedReadOnlyFieldShowsItsCursorAsAnEditableOneDoes) {
    struct Case {
        const char* name;
        std::vector<std::pair<USHORT, USHORT>> keys;  // virtual key, modifiers
    };
    const Case cases[] = {
        {"Home", {{VK_HOME, 0}}},
        {"End", {{VK_END, 0}}},
        {"Left from the end", {{VK_END, 0}, {VK_LEFT, 0}}},
        {"Shift+Left from the end", {{VK_END, 0}, {VK_LEFT, KC_SHIFT}, {VK_LEFT, KC_SHIFT}}},
    };
    struct Look {
        std::vector<platform::Color> focused, unfocused;
    };
    // Takes one field through its whole life: made, sent the keys, pictured with the focus and
    // again without it, then destroyed. Each field stands in the same place with the same text, so
    // two pictures can be compared pixel by pixel.
    const auto lookOf = [this](ULONG style, const Case& c) {
        const HWND f = makeField(WS_VISIBLE | ES_AUTOSCROLL | style, 200, "5.000000");
        for (const auto& [vk, modifiers] : c.keys) key(vk, modifiers);
        pumpUntilIdle();
        const RECTL r = rectOf(f);
        const auto pixels = [&] {
            std::vector<platform::Color> out;
            for (LONG y = r.yBottom; y < r.yTop; ++y)
                for (LONG x = r.xLeft; x < r.xRight; ++x) out.push_back(screen().pixel(x, y));
            return out;
        };
        Look look;
        look.focused = pixels();
        // Moving the focus to the parent changes nothing else about the field, so a difference
        // between the pictures comes from the focus alone.
        WinSetFocus(HWND_DESKTOP, parent);
        pumpUntilIdle();
        look.unfocused = pixels();
        WinDestroyWindow(f);
        pumpUntilIdle();
        return look;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Look editable = lookOf(0, c);
        const Look readOnly = lookOf(ES_READONLY, c);
        EXPECT_TRUE(readOnly.focused == editable.focused) << "drawn as the editable field is";
        // Without this the comparison above would also pass if neither field drew a cursor.
        EXPECT_FALSE(readOnly.focused == readOnly.unfocused) << "the focus shows";
    }
}

TEST_F(EntryFieldTest, KeysTheFieldDoesNotUseGoToItsOwner) {
    // The handle isn't needed: the field has the focus, and the test looks only at what reached
    // the owner.
    makeField();
    type("12");
    key(VK_LEFT);
    key(VK_RIGHT);
    key(VK_HOME);
    key(VK_TAB);
    key(VK_UP);
    key(VK_DOWN);
    key(VK_NEWLINE);
    key(VK_ESC);
    chord('o', KC_ALT);
    pumpUntilIdle();
    // Characters arrive with VK_NONE; the Alt chord is a character too.
    const std::vector<USHORT> expected = {VK_TAB, VK_UP, VK_DOWN, VK_NEWLINE, VK_ESC, VK_NONE};
    // The order counts as well, and the typed digits, Left, Right and Home must be absent because
    // the field used them.
    EXPECT_EQ(passedUp, expected);
}

TEST_F(EntryFieldTest, AutoscrollKeepsTheCursorInView) {
    // Too narrow for the twenty digits typed, so the start of the text has to scroll out of view.
    const HWND f = makeField(WS_VISIBLE | ES_AUTOSCROLL, 60);
    type("12345678901234567890");
    pumpUntilIdle();
    EXPECT_GT(EntryField::firstVisible(f), 0u);
    key(VK_HOME);
    pumpUntilIdle();
    EXPECT_EQ(EntryField::firstVisible(f), 0u);
    key(VK_END);
    pumpUntilIdle();
    const std::size_t scrolled = EntryField::firstVisible(f);
    EXPECT_GT(scrolled, 0u);
    // Erasing from the end scrolls back once the whole text fits.
    for (int i = 0; i < 20; ++i) key(VK_BACKSPACE);
    // Twenty BackSpaces empty the field, so no character may remain scrolled out.
    pumpUntilIdle();
    EXPECT_EQ(EntryField::firstVisible(f), 0u);
}

TEST_F(EntryFieldTest, MarginBorderLiesOutsideTheAskedRectangleAndTextStaysInside) {
    const RECTL asked{20, 30, 120, 54};
    const RECTL outer = EntryField::outerRect(asked, ES_MARGIN);
    // The margin adds 3 pixels at each side and 4 at the bottom and top: 20 - 3 = 17, 120 + 3 =
    // 123, 30 - 4 = 26, 54 + 4 = 58.
    EXPECT_EQ(outer.xLeft, 17);
    EXPECT_EQ(outer.xRight, 123);
    EXPECT_EQ(outer.yBottom, 26);
    EXPECT_EQ(outer.yTop, 58);

    // The border is part of the window, so the window is created with the outer rectangle, 106 by
    // 32, to leave the asked 100 by 24 for text.
    const HWND f = WinCreateWindow(parent, EntryField::kClassName, "", WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL,
                                   outer.xLeft, outer.yBottom, outer.xRight - outer.xLeft,
                                   outer.yTop - outer.yBottom, parent, HWND_TOP, 5, nullptr, nullptr);
    WinSetWindowText(f, std::string(47, 'W').c_str());
    pumpUntilIdle();
    const RECTL r = rectOf(f);
    const platform::Surface& s = screen();
    EXPECT_NE(s.pixel(r.xLeft, r.yBottom + 10), platform::kWindowBackground) << "the border";
    EXPECT_NE(s.pixel(r.xLeft + 1, r.yBottom + 10), platform::kWindowBackground);

    // The text area is white where no letter is; the letters never reach
    // the border band, however long the text.
    bool inkInside = false;
    // Covers the rows of the text area, leaving out the 4 border rows at the bottom and top.
    for (LONG y = r.yBottom + 4; y < r.yTop - 4; ++y) {
        for (LONG x = r.xLeft + 3; x < r.xRight - 3; ++x) inkInside |= s.pixel(x, y) == platform::kWindowText;
        // The text area ends before this column, so a letter that ran over would colour it first.
        EXPECT_EQ(s.pixel(r.xRight - 3, y), platform::kWindowBackground) << "margin band, y " << y;
        // The right edge is exclusive, so both columns lie on the parent beside the field and look
        // alike unless text spilled over.
        EXPECT_EQ(s.pixel(r.xRight + 1, y), s.pixel(r.xRight + 5, y)) << "nothing drawn past the field";
    }
    // Proves that letters were drawn; an empty field would pass the band checks too.
    EXPECT_TRUE(inkInside);
}

TEST_F(EntryFieldTest, SteadyCursorOnlyWhileFocused) {
    const HWND f = makeField();
    pumpUntilIdle();
    const RECTL r = rectOf(f);
    // Counts the columns with at least one pixel in the text colour. The field is empty and has no
    // margin border, so the cursor is the only thing that can add to the count.
    auto inkColumns = [&] {
        int n = 0;
        for (LONG x = r.xLeft; x < r.xRight; ++x) {
            bool ink = false;
            for (LONG y = r.yBottom; y < r.yTop; ++y) ink |= screen().pixel(x, y) == platform::kWindowText;
            n += ink;
        }
        return n;
    };
    EXPECT_EQ(inkColumns(), 1) << "a one-pixel bar in an empty field";
    WinSetFocus(HWND_DESKTOP, parent);
    pumpUntilIdle();
    EXPECT_EQ(inkColumns(), 0);
}

// An edit repaints only the columns it changes: after each step the field
// shows exactly what a repaint of the whole field shows.
TEST_F(EntryFieldTest, EveryEditShowsWhatAWholeRepaintShows) {
    const HWND f = makeField(WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN, 80);
    const RECTL r = rectOf(f);
    auto pixels = [&] {
        std::vector<platform::Color> v;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x) v.push_back(screen().pixel(x, y));
        return v;
    };
    // The steps build on one another, so their order is part of the test. The first two make
    // "314,15jW".
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a digit typed", [&] { type("3"); }},
        {"more typed", [&] { type("14,15jW"); }},
        {"back over two",
         [&] {
             // Puts the cursor between 5 and j. Typing a j, erasing it and deleting the next one
             // then leaves "314,15W".
             key(VK_LEFT);
             key(VK_LEFT);
         }},
        {"typed in the middle", [&] { type("j"); }},
        {"BackSpace in the middle", [&] { key(VK_BACKSPACE); }},
        {"Delete in the middle", [&] { key(VK_DELETE); }},
        {"a selection",
         [&] {
             // Selects ",15" leftwards; the narrowing step leaves "15", and the f that replaces it
             // makes "314,fW".
             key(VK_LEFT, KC_SHIFT);
             key(VK_LEFT, KC_SHIFT);
             key(VK_LEFT, KC_SHIFT);
         }},
        {"the selection narrowed", [&] { key(VK_RIGHT, KC_SHIFT); }},
        {"the selection replaced", [&] { type("f"); }},
        {"overtype",
         [&] {
             // Overtype at the start turns "314,fW" into "W14,fW", a wide glyph in place of a
             // narrower one, so what follows has to shift.
             key(VK_INSERT);
             key(VK_HOME);
         }},
        {"overtyped", [&] { type("W"); }},
        {"insert again at the end",
         [&] {
             // Back to inserting, so that the fifteen digits of the next step are added at the end
             // and overflow the 80 pixels.
             key(VK_INSERT);
             key(VK_END);
         }},
        {"scrolled", [&] { type("123456789012345"); }},
        {"scrolled back", [&] { key(VK_HOME); }},
        {"erased to the start",
         [&] {
             key(VK_END);
             key(VK_HOME, KC_SHIFT);
             key(VK_DELETE);
         }},
        {"a key that changes nothing", [&] { key(VK_LEFT); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        pumpUntilIdle();
        // Must be taken before the invalidation, which would paint over whatever the partial
        // repaint had missed.
        const std::vector<platform::Color> edited = pixels();
        WinInvalidateRect(f, nullptr, FALSE);
        pumpUntilIdle();
        const std::vector<platform::Color> whole = pixels();
        int differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differing += edited[i] != whole[i];
        EXPECT_EQ(differing, 0) << what;
    }
}

TEST_F(EntryFieldTest, ADigitTypedAtTheEndRepaintsNeitherTheTextBeforeNorTheBorder) {
    const HWND f = makeField(WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN, 120);
    // Pumped before the marks are set, since painting still pending would wipe them out and fail
    // the test for the wrong reason.
    type("12");
    pumpUntilIdle();
    const RECTL r = rectOf(f);
    // Marks the field's left part and its right border on the desktop
    // surface, behind the painting's back: what is repainted loses them.
    platform::Surface& s = session().desktopSurface();
    const platform::Color mark = 0x123456;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
        // Eight columns reach over the 3-pixel border into the first glyphs.
        for (LONG x = r.xLeft; x < r.xLeft + 8; ++x) s.setPixel(x, y, mark);
        s.setPixel(r.xRight - 1, y, mark);
    }
    type("3");
    pumpUntilIdle();
    // Makes sure the edit took place; marks that survive a key that did nothing would mean little.
    EXPECT_EQ(textOf(f), "123");
    EXPECT_EQ(s.pixel(r.xLeft + 4, (r.yBottom + r.yTop) / 2), mark) << "the glyphs before stay as they were";
    EXPECT_EQ(s.pixel(r.xRight - 1, (r.yBottom + r.yTop) / 2), mark) << "and so does the border";
    WinInvalidateRect(f, nullptr, FALSE);
    pumpUntilIdle();
    // A whole repaint does remove the mark, so its survival above shows that the column was not
    // repainted.
    EXPECT_NE(s.pixel(r.xLeft + 4, (r.yBottom + r.yTop) / 2), mark);
}

}  // namespace
}  // namespace controlstest
