/*
 * Turns keys, mouse and clipboard into edits of one line of text, and repaints as little as it
 * can. The handlers change editor_; an edit then goes through commit, which copies the text to the
 * window, and a mere cursor move goes straight to refresh. refresh scrolls first, then compares
 * the present look with painted_, the look onPaint last recorded, and invalidates the columns that
 * differ. This works only while onPaint, currentLook and changedColumns agree on what is drawn and
 * where.
 */
#include "platform/controls/EntryField.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/wm/Clipboard.h"

namespace platform {

namespace {

// Fills r ∩ area, window coordinates.
void fillWithin(PresentationSpace& ps, const Rect& r, const Rect& area, Color c) {
    const Rect clipped = r.intersect(area);
    if (!clipped.empty()) ps.fillRect(clipped, c);
}

}  // namespace

// Takes over the text the window already has. style_ is read here once, and painting and layout
// rely on that copy.
EntryField::EntryField(HWND hwnd) : Control(hwnd), style_(controls::windowStyle(hwnd)) {
    editor_.setReadOnly((style_ & ES_READONLY) != 0);
    editor_.reset(controls::windowText(hwnd));
}

RECTL EntryField::outerRect(const RECTL& asked, ULONG style) {
    if (!(style & ES_MARGIN)) return asked;
    // A negative inset grows the rectangle: 10 to 110 across and 20 to 36 up become 7 to 113 and
    // 16 to 40. textArea takes the same margins off again, so the text gets the size asked for.
    return Rect(asked).inset(-kMarginX, -kMarginY);
}

const EntryFieldEditor* EntryField::editor(HWND hwnd) {
    const EntryField* s = find(hwnd);
    // Points into the field object itself, so it must not be kept longer than the field.
    return s ? &s->editor_ : nullptr;
}

std::size_t EntryField::firstVisible(HWND hwnd) {
    const EntryField* s = find(hwnd);
    return s ? s->firstVisible_ : 0;
}

MRESULT EntryField::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_SETWINDOWPARAMS:
            return onSetWindowParams(msg, mp1, mp2);
        case WM_CHAR:
            return onChar(mp1, mp2);
        case WM_BUTTON1DOWN:
            return onButtonDown(mp1);
        case WM_BUTTON1DBLCLK:
            return onDoubleClick();
        case WM_MOUSEMOVE:
            return onMouseMove(mp1, mp2);
        case WM_BUTTON1UP:
            return onButtonUp(mp1, mp2);
        case WM_SETFOCUS:
            return onSetFocus(mp1, mp2);
        case WM_ENABLE:
        case WM_SIZE:
            return onLookChanged(msg, mp1, mp2);
        default:
            return defaultProcedure(msg, mp1, mp2);
    }
}

// Text put in by WinSetWindowText: the cursor and scroll start afresh.
// Our own commits come back here too and change nothing.
MRESULT EntryField::onSetWindowParams(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The default procedure has to run first, since the new text is read back from the window
    // below.
    const MRESULT r = defaultProcedure(msg, mp1, mp2);
    // During commit the editor is already the source of this text; a reset would throw away its
    // cursor and selection.
    if (settingText_) return r;
    editor_.reset(controls::windowText(hwnd()));
    firstVisible_ = 0;
    dragging_ = false;
    WinInvalidateRect(hwnd(), nullptr, FALSE);
    return r;
}

// Keys the field has no use for (Up, Down, Tab, Enter, Esc, Alt chords...)
// go on to the owner through WinDefWindowProc.
MRESULT EntryField::onChar(MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP) return defaultProcedure(WM_CHAR, mp1, mp2);
    const bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
    const char ch = static_cast<char>(SHORT1FROMMP(mp2) & 0xFF);

    bool used = false;
    // Virtual keys are tried first, and a key used there is not looked at again as a character, so
    // one that carries both codes acts once.
    if ((flags & KC_VIRTUALKEY) && !alt) used = onKey(SHORT2FROMMP(mp2), shift, ctrl);
    if (!used && !alt) {
        if (ctrl) {
            used = onControlChord(ch);
        } else if ((flags & KC_CHAR) && EntryFieldEditor::acceptable(ch)) {
            // A refused character (read-only, at the limit) is still the field's.
            if (editor_.typeChar(ch)) commit();
            used = true;
        }
    }
    return used ? MRFROMLONG(TRUE) : defaultProcedure(WM_CHAR, mp1, mp2);
}

// Cursor moves leave the switch and are refreshed at the end; edits return early, because commit
// refreshes by itself and a refused edit changes nothing. True means the key is the field's, even
// if it had no effect.
bool EntryField::onKey(USHORT vk, bool shift, bool ctrl) {
    EntryFieldEditor& e = editor_;
    switch (vk) {
        case VK_LEFT:
            e.moveLeft(shift);
            break;
        case VK_RIGHT:
            e.moveRight(shift);
            break;
        case VK_HOME:
            e.moveHome(shift);
            break;
        case VK_END:
            e.moveEnd(shift);
            break;
        case VK_BACKSPACE:
            if (e.backspace()) commit();
            return true;
        case VK_DELETE:
            // Shift+Delete without a selection removes nothing, as cut then returns false.
            if (shift ? cut() : e.deleteForward()) commit();
            return true;
        case VK_INSERT:
            if (shift) {
                if (paste()) commit();
            } else if (ctrl) {
                copy();
            } else {
                e.toggleInsertMode();
                // The text is unchanged but the cursor has another shape, so a repaint is needed
                // without a commit.
                refresh();
            }
            return true;
        default:
            return false;
    }
    refresh();
    return true;
}

bool EntryField::onControlChord(char ch) {
    // Hosts report Ctrl+X either as the letter or as its control code.
    const char letter = (ch >= 1 && ch <= 26) ? static_cast<char>('a' + ch - 1) : controls::lowerCp850(ch);
    // Code 24, for example, becomes 'a' + 23, which is 'x'. The three chords count as used even
    // when there is nothing to cut, copy or paste.
    switch (letter) {
        case 'x':
            if (cut()) commit();
            return true;
        case 'c':
            copy();
            return true;
        case 'v':
            if (paste()) commit();
            return true;
        default:
            return false;
    }
}

void EntryField::copy() const {
    // Without a selection the clipboard keeps what it had. Read-only fields can copy too.
    if (editor_.hasSelection()) clipboard::setText(editor_.selectedText());
}

bool EntryField::cut() {
    // Tested before copying, so a refused cut leaves the clipboard alone.
    if (editor_.readOnly() || !editor_.hasSelection()) return false;
    copy();
    return editor_.cutSelection();
}

// The editor looks at no more of the clipboard's text than fits the field,
// however much there is.
bool EntryField::paste() {
    return !editor_.readOnly() && editor_.paste(clipboard::text());
}

void EntryField::commit() {
    // WinSetWindowText comes back to onSetWindowParams before it returns, and the flag must cover
    // just that call. That path then invalidates nothing, hence the refresh afterwards.
    settingText_ = true;
    WinSetWindowText(hwnd(), editor_.text().c_str());
    settingText_ = false;
    refresh();
}

void EntryField::refresh() {
    // Scrolling comes before the comparison because it can change the text's origin, which is part
    // of the look.
    scrollToCursor();
    const Look now = currentLook();
    const Look* was = painted_ ? &*painted_ : nullptr;
    // Before the first paint there is nothing to compare with, and a new origin, font, size or
    // state can affect every pixel, so the whole window is invalidated.
    if (was == nullptr || was->origin != now.origin || was->focused != now.focused ||
        was->enabled != now.enabled || was->font != now.font || was->window != now.window) {
        WinInvalidateRect(hwnd(), nullptr, FALSE);
        return;
    }
    // The field's pixels outside the update region are those of the last
    // paint: the columns this change touches are added to it.
    if (const auto columns = changedColumns(*was, now)) {
        const RECTL r{columns->first, now.area.yBottom, columns->second, now.area.yTop};
        WinInvalidateRect(hwnd(), &r, FALSE);
    }
}

// Must yield what onPaint stores in painted_. A value added to Look has to be filled in both
// places and compared in refresh or changedColumns, or its changes will not reach the screen.
EntryField::Look EntryField::currentLook() const {
    Look l;
    l.text = editor_.text();
    l.origin = textOrigin();
    l.cursor = editor_.cursor();
    l.selectionStart = editor_.selectionStart();
    l.selectionEnd = editor_.selectionEnd();
    l.insertMode = editor_.insertMode();
    l.focused = controls::hasFocus(hwnd());
    l.enabled = WinIsWindowEnabled(hwnd()) != FALSE;
    l.window = controls::windowRect(hwnd());
    l.area = textArea();
    l.font = &controls::windowFont(hwnd());
    return l;
}

std::optional<std::pair<LONG, LONG>> EntryField::changedColumns(const Look& was, const Look& now) {
    const text::Font& font = *now.font;
    const text::Font::InkReach reach = font.inkReach();
    // Starts as an inverted, empty range, so the first add sets both ends.
    LONG left = now.area.xRight, right = now.area.xLeft;
    auto add = [&](LONG from, LONG to) {
        left = std::min(left, from);
        right = std::max(right, to);
    };
    auto xAt = [&](const Look& l, std::size_t i) {
        // The index is clamped to the look's own text, since a position shared by both looks may
        // lie past the end of the shorter one.
        return l.origin + font.textWidth(std::string_view(l.text).substr(0, std::min(i, l.text.size())));
    };
    const bool textChanged = was.text != now.text;
    const bool selectionChanged =
        was.selectionStart != now.selectionStart || was.selectionEnd != now.selectionEnd;
    const bool cursorChanged = was.cursor != now.cursor || was.insertMode != now.insertMode;
    if (!textChanged && !selectionChanged && !cursorChanged) return std::nullopt;
    if (textChanged) {
        // The glyphs from the first that differs to the end of the longer
        // text, with whatever ink they reach outside their cells.
        const auto differ = std::mismatch(was.text.begin(), was.text.end(), now.text.begin(), now.text.end());
        const auto common = static_cast<std::size_t>(differ.first - was.text.begin());
        // Going from "cat" to "cart" with origin 5 and 6-pixel characters, two characters are
        // common, so the range runs from 17 to 29, widened by the ink reach.
        add(xAt(now, common) - reach.left,
            std::max(xAt(was, was.text.size()), xAt(now, now.text.size())) + reach.right);
    }
    // The selection as it was and as it is, its text included.
    if (selectionChanged || textChanged) {
        for (const Look* l : {&was, &now})
            if (l->selectionEnd > l->selectionStart)
                add(xAt(*l, l->selectionStart) - reach.left, xAt(*l, l->selectionEnd) + reach.right);
    }
    // The cursor where it was and where it is (paintCursor's shapes).
    for (const Look* l : {&was, &now}) {
        const LONG x = xAt(*l, l->cursor);
        if (l->insertMode) {
            // The insert bar is the single column left of the boundary.
            add(x - 1, x);
        } else {
            const LONG width = l->cursor < l->text.size()
                                   ? font.textWidth(std::string_view(l->text).substr(l->cursor, 1))
                                   : font.metrics().averageWidth;
            add(x, x + std::max<LONG>(width, 2));
        }
    }
    // Nothing is drawn outside the text area.
    left = std::max(left, now.area.xLeft);
    right = std::min(right, now.area.xRight);
    // A change wholly scrolled out of view leaves an empty range and needs no repaint.
    if (left >= right) return std::nullopt;
    return std::pair{left, right};
}

MRESULT EntryField::onButtonDown(MPARAM mp1) {
    if (!WinIsWindowEnabled(hwnd())) return MRFROMLONG(TRUE);
    if (!controls::hasFocus(hwnd())) WinSetFocus(HWND_DESKTOP, hwnd());
    // False drops any selection and puts the cursor down; the moves that follow pass true to
    // extend from there.
    editor_.moveTo(positionAt(controls::pointFrom(mp1).x), false);
    dragging_ = true;
    // With the capture, moves outside the window still arrive, which lets a drag go past the
    // edges.
    WinSetCapture(HWND_DESKTOP, hwnd());
    refresh();
    return MRFROMLONG(TRUE);
}

MRESULT EntryField::onDoubleClick() {
    editor_.selectAll();
    refresh();
    return MRFROMLONG(TRUE);
}

MRESULT EntryField::onMouseMove(MPARAM mp1, MPARAM mp2) {
    if (!dragging_) return defaultProcedure(WM_MOUSEMOVE, mp1, mp2);
    const std::size_t before = editor_.cursor();
    editor_.moveTo(positionAt(controls::pointFrom(mp1).x), true);
    // Moves within the same character position cause no scrolling or repaint.
    if (editor_.cursor() != before) refresh();
    return MRFROMLONG(TRUE);
}

MRESULT EntryField::onButtonUp(MPARAM mp1, MPARAM mp2) {
    if (!dragging_) return defaultProcedure(WM_BUTTON1UP, mp1, mp2);
    dragging_ = false;
    // Released only if this field still holds it, so a capture taken by another window is not
    // cancelled.
    if (WinQueryCapture(HWND_DESKTOP) == hwnd()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return MRFROMLONG(TRUE);
}

MRESULT EntryField::onSetFocus(MPARAM mp1, MPARAM mp2) {
    // The low half of mp2 is FALSE when the focus is being lost; the drag ends there, so later
    // mouse moves do not extend the selection.
    if (!SHORT1FROMMP(mp2)) dragging_ = false;
    return onLookChanged(WM_SETFOCUS, mp1, mp2);
}

Rect EntryField::textArea() const {
    const Rect r = controls::windowRect(hwnd());
    return (style_ & ES_MARGIN) ? r.inset(kMarginX, kMarginY) : r;
}

LONG EntryField::textOrigin() const {
    const text::Font& font = controls::windowFont(hwnd());
    const std::string& text = editor_.text();
    // After a deletion the text can be shorter than the old scroll position until scrollToCursor
    // has run.
    const std::size_t first = std::min(firstVisible_, text.size());
    // The origin may lie left of the window: with xLeft 3, four characters scrolled off and 6
    // pixels each, it is 3 + 2 - 24 = -19, which puts the fifth character at 5.
    return textArea().xLeft + kTextPad - font.textWidth(std::string_view(text).substr(0, first));
}

// The boundary between characters nearest to x, anywhere in the text (so a
// drag past either edge scrolls the field).
std::size_t EntryField::positionAt(LONG x) const {
    const text::Font& font = controls::windowFont(hwnd());
    const std::string_view text = editor_.text();
    const LONG origin = textOrigin();
    std::size_t best = 0;
    LONG bestDistance = std::abs(x - origin);
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const LONG distance = std::abs(x - (origin + font.textWidth(text.substr(0, i))));
        // A strict comparison gives a tie to the left boundary. With origin 5 and 6-pixel
        // characters, x = 8 is 3 from both boundaries and yields 0, while x = 9 yields 1.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Keeps the cursor inside the text area; when text has been taken away,
// scrolls back so no room is wasted on the right.
void EntryField::scrollToCursor() {
    const text::Font& font = controls::windowFont(hwnd());
    const std::string_view text = editor_.text();
    const Rect area = textArea();
    // The padding is kept free on both sides, and at least one pixel is assumed so that a very
    // narrow field still has a positive width to work with.
    const LONG room = std::max<LONG>(static_cast<LONG>(area.width()) - 2 * kTextPad, 1);
    const std::size_t cursor = editor_.cursor();

    // With room for six equal characters, ten in the text and the cursor at the end, first moves
    // from 0 to 4. If two are then erased at the end, it steps back to 2, where the remaining six
    // just fit.
    std::size_t first = std::min(firstVisible_, text.size());
    if (cursor < first) first = cursor;
    while (first < cursor && font.textWidth(text.substr(first, cursor - first)) > room) ++first;
    while (first > 0 && font.textWidth(text.substr(first - 1)) <= room) --first;
    firstVisible_ = first;
}

MRESULT EntryField::onPaint() {
    PaintScope paint(hwnd());
    if (!paint) return MRFROMLONG(0);
    PresentationSpace& ps = paint.ps();
    const Rect r = paint.windowRect();
    ps.fillRect(r, kFieldBackground);
    if (style_ & ES_MARGIN) {
        ps.edge3d(r, false, 1);
        ps.frameRect(r.inset(1), kBorder);
    }

    const Rect area = textArea();
    const text::Font& font = controls::windowFont(hwnd());
    const text::FontMetrics& m = font.metrics();
    const std::string_view text = editor_.text();
    const LONG x0 = textOrigin();
    // Centres the line in the area. Coordinates grow upwards, so the baseline is the descent above
    // the bottom of the line.
    const LONG lineBottom = area.yBottom + (static_cast<LONG>(area.height()) - m.height) / 2;
    const LONG baseline = lineBottom + m.descent;
    const auto xAt = [&](std::size_t i) { return x0 + font.textWidth(text.substr(0, i)); };

    // The text is clipped to its area as well as to the window.
    const POINTL origin = ps.origin();
    // drawString writes to the surface in desktop coordinates, so the area, the clip and the text
    // position are shifted by the window's origin; fills through ps stay in window coordinates.
    const Rect areaOnDesktop = area.offset(origin.x, origin.y);
    std::vector<RECTL> clip;
    for (const RECTL& c : ps.clipRects()) {
        const Rect k = areaOnDesktop.intersect(c);
        if (!k.empty()) clip.push_back(k);
    }

    const bool enabled = WinIsWindowEnabled(hwnd()) != FALSE;
    const Color fg = enabled ? kWindowText : kDisabledText;
    font.drawString(ps.surface(), clip, x0 + origin.x, baseline + origin.y, text, fg);

    // What this paint shows, from what it worked out (currentLook's values).
    const bool focused = controls::hasFocus(hwnd());
    // Recorded before the early return below, so a field without the focus is remembered too. The
    // values follow the order of Look's members.
    painted_ = Look{std::string(text),
                    x0,
                    editor_.cursor(),
                    editor_.selectionStart(),
                    editor_.selectionEnd(),
                    editor_.insertMode(),
                    focused,
                    enabled,
                    r,
                    area,
                    &font};
    // Without the focus neither selection nor cursor is drawn, though the editor keeps both.
    if (!focused) return MRFROMLONG(0);
    if (editor_.hasSelection()) {
        const std::size_t a = editor_.selectionStart(), b = editor_.selectionEnd();
        fillWithin(ps, {xAt(a), lineBottom, xAt(b), lineBottom + m.height}, area, kSelectionBackground);
        // The selected characters are drawn a second time in their own colour, over the background
        // that has just covered them.
        font.drawString(ps.surface(), clip, xAt(a) + origin.x, baseline + origin.y, text.substr(a, b - a),
                        kSelectionText);
    }
    // Read-only or not: the cursor shows where the keys act and where a
    // Shift+arrow selection starts.
    paintCursor(ps, xAt(editor_.cursor()), lineBottom, area);
    return MRFROMLONG(0);
}

// The columns used here must match those in changedColumns: one left of x in insert mode,
// otherwise the character's width, at least 2. A wider shape here would leave remains behind when
// the cursor moves.
void EntryField::paintCursor(PresentationSpace& ps, LONG x, LONG lineBottom, const Rect& area) const {
    const text::Font& font = controls::windowFont(hwnd());
    const text::FontMetrics& m = font.metrics();
    if (editor_.insertMode()) {
        fillWithin(ps, {x - 1, lineBottom, x, lineBottom + m.height}, area, kWindowText);
        return;
    }
    const std::string& text = editor_.text();
    const std::size_t at = editor_.cursor();
    // Past the last character there is none to measure, so the font's average width stands in.
    const LONG width =
        at < text.size() ? font.textWidth(std::string_view(text).substr(at, 1)) : m.averageWidth;
    fillWithin(ps, {x, lineBottom, x + std::max<LONG>(width, 2), lineBottom + 2}, area, kWindowText);
}

}  // namespace platform
