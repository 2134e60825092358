// The "EntryField" class: a one-line text field, white with black text in
// the window's font. Its text lives in the window table like any window's;
// the field keeps the cursor, selection and scroll position beside it.
//
// The cursor does not blink: blinking needs a timer, and the program must
// not wake up while the user does nothing. It is a steady bar in insert mode
// and a bar under the character in overtype mode, shown while the field has
// the focus, read-only or not (a read-only field still moves it and selects
// from it).
//
// ES_MARGIN puts a border half a character wide and a quarter high round the
// rectangle the creator asked for. Whoever creates such a field makes the
// window that much larger (outerRect), so the border lies outside the asked
// rectangle and the field still draws only inside its own window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/Platform.h"
#include "platform/controls/Control.h"
#include "platform/controls/EntryFieldEditor.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

class EntryField final : public Control<EntryField> {
public:
    static constexpr const char* kClassName = "EntryField";
    static constexpr ULONG kClassStyle = CS_FOCUSABLE;

    // Half the 6-pixel character width across, a quarter of its 16-pixel
    // height up and down.
    static constexpr LONG kMarginX = 3;
    static constexpr LONG kMarginY = 4;
    // Between the edge of the text area and the first character.
    static constexpr LONG kTextPad = 2;

    explicit EntryField(HWND hwnd);
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    // The window rectangle for a field asked to cover `asked` (in its
    // parent): grown by the margin when the style has ES_MARGIN.
    static RECTL outerRect(const RECTL& asked, ULONG style);

    // The field's editing state, for inspection (null for a stale handle or
    // a window of another class).
    static const EntryFieldEditor* editor(HWND hwnd);
    static std::size_t firstVisible(HWND hwnd);

private:
    MRESULT onPaint();
    MRESULT onSetWindowParams(ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT onChar(MPARAM mp1, MPARAM mp2);
    bool onKey(USHORT vk, bool shift, bool ctrl);
    bool onControlChord(char letter);
    MRESULT onButtonDown(MPARAM mp1);
    MRESULT onDoubleClick();
    MRESULT onMouseMove(MPARAM mp1, MPARAM mp2);
    MRESULT onButtonUp(MPARAM mp1, MPARAM mp2);
    MRESULT onSetFocus(MPARAM mp1, MPARAM mp2);

    void copy() const;
    bool cut();
    bool paste();
    // After an edit: the new text into the window table, then a repaint.
    void commit();
    // After any change of cursor or text: scrolled to show the cursor.
    void refresh();
    void scrollToCursor();
    std::size_t positionAt(LONG x) const;
    Rect textArea() const;
    LONG textOrigin() const;  // x of the text's first character, window coordinates
    void paintCursor(PresentationSpace& ps, LONG x, LONG lineBottom, const Rect& area) const;

    // What decides the field's pixels: a keystroke changes a few glyphs and
    // the cursor, so only the columns where two looks differ are repainted
    // (and put on the screen), not the whole field.
    struct Look {
        std::string text;
        LONG origin = 0;  // textOrigin()
        std::size_t cursor = 0;
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
        bool insertMode = true;
        bool focused = false;
        bool enabled = true;
        Rect window;
        Rect area;
        const text::Font* font = nullptr;
    };
    Look currentLook() const;
    // The columns [first, second) of the text area whose pixels differ from
    // `was` to `now`, which share their font, place and state; none when no
    // pixel does.
    static std::optional<std::pair<LONG, LONG>> changedColumns(const Look& was, const Look& now);

    EntryFieldEditor editor_;
    std::optional<Look> painted_;  // as last painted; every change since is invalid
    ULONG style_ = 0;
    std::size_t firstVisible_ = 0;  // horizontal scroll, in characters
    bool settingText_ = false;      // our own WinSetWindowText is under way
    bool dragging_ = false;
};

}  // namespace platform
