// The editing rules of an entry field, without a window: what typing,
// erasing, selecting and pasting do to text, cursor and selection.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/controls/EntryFieldEditor.h"

using platform::EntryFieldEditor;

namespace {

// Loading text puts the cursor at 0. The move then places it without selecting, so the anchor sits
// at the same position.
EntryFieldEditor editorWith(std::string_view text, std::size_t cursor) {
    EntryFieldEditor e;
    e.reset(text);
    e.moveTo(cursor, false);
    return e;
}

}  // namespace

TEST(EntryFieldEditor, InsertModeInsertsAtTheCursorAndOvertypeReplaces) {
    EntryFieldEditor e = editorWith("125", 2);
    EXPECT_TRUE(e.typeChar('4'));
    EXPECT_EQ(e.text(), "1245");
    EXPECT_EQ(e.cursor(), 3u);

    // In overtype mode the character at the cursor is replaced and the cursor steps past it: '9'
    // at position 1 turns "1245" into "1945".
    e.toggleInsertMode();
    e.moveTo(1, false);
    EXPECT_TRUE(e.typeChar('9'));
    EXPECT_EQ(e.text(), "1945");
    EXPECT_EQ(e.cursor(), 2u);

    // Overtype at the end has nothing to replace, so it appends.
    e.moveEnd(false);
    EXPECT_TRUE(e.typeChar('0'));
    EXPECT_EQ(e.text(), "19450");
}

TEST(EntryFieldEditor, ShiftMovesSelectAndTypingReplacesTheSelection) {
    EntryFieldEditor e = editorWith("abcdef", 1);
    // The anchor stays at 1 while the cursor moves to 3, then 6, then 0. Start and end are
    // reported in text order, so with the cursor left of the anchor the range is 0 to 1.
    e.moveRight(true);
    e.moveRight(true);
    EXPECT_EQ(e.selectedText(), "bc");
    e.moveEnd(true);
    EXPECT_EQ(e.selectedText(), "bcdef");
    e.moveHome(true);  // through the anchor to the other side
    EXPECT_EQ(e.selectedText(), "a");
    EXPECT_EQ(e.selectionStart(), 0u);
    EXPECT_EQ(e.selectionEnd(), 1u);

    e.moveEnd(false);
    EXPECT_FALSE(e.hasSelection());

    e.moveTo(2, false);
    e.moveTo(4, true);
    // Typing over "cd" removes it first and inserts at its start, position 2, which leaves the
    // cursor at 3.
    EXPECT_TRUE(e.typeChar('X'));
    EXPECT_EQ(e.text(), "abXef");
    EXPECT_FALSE(e.hasSelection());
    EXPECT_EQ(e.cursor(), 3u);
}

TEST(EntryFieldEditor, BackspaceAndDeleteEraseOneCharacterOrTheSelection) {
    struct Case {
        const char* name;
        std::size_t cursor, anchor;
        bool backspace;
        const char* text;
        std::size_t cursorAfter;
        bool changed;
    };
    const Case cases[] = {
        {"backspace mid", 2, 2, true, "acd", 1, true},
        {"backspace at start", 0, 0, true, "abcd", 0, false},
        {"delete mid", 2, 2, false, "abd", 2, true},
        {"delete at end", 4, 4, false, "abcd", 4, false},
        {"backspace selection", 3, 1, true, "ad", 1, true},
        {"delete selection", 1, 3, false, "ad", 1, true},
    };
    for (const Case& c : cases) {
        // The cursor is first put at the anchor and then moved with selection on. Equal positions
        // select nothing; cursor 3 with anchor 1 selects "bc", and erasing that leaves the cursor
        // at 1 whichever key is used.
        EntryFieldEditor e = editorWith("abcd", c.anchor);
        e.moveTo(c.cursor, true);
        const bool changed = c.backspace ? e.backspace() : e.deleteForward();
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(e.text(), c.text) << c.name;
        EXPECT_EQ(e.cursor(), c.cursorAfter) << c.name;
        EXPECT_FALSE(e.hasSelection()) << c.name;
    }
}

TEST(EntryFieldEditor, TheLimitRefusesTypingAndCutsPastes) {
    EntryFieldEditor e;
    // The default limit is 32 characters, so the last eight of these forty are refused.
    for (int i = 0; i < 40; ++i) e.typeChar('7');
    EXPECT_EQ(e.text(), std::string(32, '7'));

    // Overtyping does not lengthen the text, so it is allowed at the limit.
    e.toggleInsertMode();
    e.moveHome(false);
    EXPECT_TRUE(e.typeChar('1'));
    EXPECT_EQ(e.text().size(), 32u);

    EntryFieldEditor p = editorWith("123456789012345678901234567890", 30);
    // With 30 characters present there is room for two, so "ab" goes in and the rest is cut. A
    // partial paste still counts as a change.
    EXPECT_TRUE(p.paste("abcdef"));
    EXPECT_EQ(p.text(), "123456789012345678901234567890ab");
    EXPECT_FALSE(p.paste("z")) << "nothing fits any more";

    // Replacing a selection frees its room first.
    p.moveTo(0, false);
    p.moveTo(4, true);
    // Removing four of the 32 characters leaves room for exactly four, so "WXYZ" fits and the dash
    // is dropped.
    EXPECT_TRUE(p.paste("WXYZ-"));
    EXPECT_EQ(p.text(), "WXYZ56789012345678901234567890ab");
}

TEST(EntryFieldEditor, TextSetFromOutsideKeepsItsLengthAndCanBeShortened) {
    const std::string longText(47, '5');
    EntryFieldEditor e;
    e.reset(longText);
    EXPECT_EQ(e.text(), longText) << "the program may put more than the limit";
    EXPECT_EQ(e.cursor(), 0u);
    // The cursor starts at 0, where backspace has nothing to erase, so it must go to the end
    // first. Typing stays refused until the text is shorter than 32 characters.
    e.moveEnd(false);
    EXPECT_FALSE(e.typeChar('1'));
    EXPECT_TRUE(e.backspace());
    EXPECT_EQ(e.text().size(), 46u);
    EXPECT_FALSE(e.typeChar('1')) << "still over the limit";
}

TEST(EntryFieldEditor, ControlCharactersAreRefusedAndDroppedFromPastes) {
    EntryFieldEditor e;
    EXPECT_FALSE(e.typeChar('\n'));
    EXPECT_FALSE(e.typeChar('\x08'));
    // Where char is signed this value is negative, so a plain signed comparison with the space
    // character would wrongly take it for a control character.
    EXPECT_TRUE(e.typeChar('\x82')) << "code page 850 letters are text";
    EXPECT_TRUE(e.paste("1\t2\r\n3"));
    // The literal is split because a hex escape takes every hex digit that follows it, and would
    // swallow the "123".
    EXPECT_EQ(e.text(),
              "\x82"
              "123");
    EXPECT_FALSE(e.paste("\r\n")) << "nothing left to paste";
}

// A paste reads no further into the pasted text than it needs: here the
// text runs on into memory that may not be read at all, so a paste that
// looked at all of it (as one of many megabytes would be) stops the test.
TEST(EntryFieldEditor, PasteReadsOnlyWhatFits) {
    // Reserves 64 pages without any access and opens only the first. Reading even one byte beyond
    // that page ends the process.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t reserved = 64 * page;
    void* area = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(area, page, PROT_READ | PROT_WRITE), 0);
    char* text = static_cast<char*>(area);
    std::memset(text, '7', page);
    // The two leading control characters are dropped and do not use up room. Filling the 32 places
    // therefore takes 34 bytes: these four and thirty sevens, well within the readable page.
    std::memcpy(text, "\r\n12", 4);

    EntryFieldEditor e = editorWith("", 0);
    EXPECT_TRUE(e.paste(std::string_view(text, reserved)));
    EXPECT_EQ(e.text(), "12" + std::string(EntryFieldEditor::kDefaultLimit - 2, '7'));
    munmap(area, reserved);
}

TEST(EntryFieldEditor, ReadOnlyAllowsSelectingButNoEdit) {
    EntryFieldEditor e = editorWith("5.000000", 0);
    e.setReadOnly(true);
    // Everything is selected first, so that each edit below, the cut included, has something to
    // act on and fails only because the field is read-only.
    e.moveEnd(true);
    EXPECT_EQ(e.selectedText(), "5.000000");
    EXPECT_FALSE(e.typeChar('1'));
    EXPECT_FALSE(e.backspace());
    EXPECT_FALSE(e.deleteForward());
    EXPECT_FALSE(e.paste("1"));
    EXPECT_FALSE(e.cutSelection());
    EXPECT_EQ(e.text(), "5.000000");
}

TEST(EntryFieldEditor, PositionsAreClampedToTheText) {
    // Position 99 is cut back to the length, 3. Moves past either end stay where they are, so the
    // cursor remains between 0 and the length.
    EntryFieldEditor e = editorWith("abc", 99);
    EXPECT_EQ(e.cursor(), 3u);
    e.moveRight(false);
    EXPECT_EQ(e.cursor(), 3u);
    e.moveHome(false);
    e.moveLeft(false);
    EXPECT_EQ(e.cursor(), 0u);
}
