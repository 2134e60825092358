#include "platform/controls/EntryField.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Palette.h"
#include "platform/PresentationSpace.h"
#include "platform/Region.h"
#include "platform/Session.h"
#include "platform/controls/ControlSupport.h"

namespace platform {

namespace {


LONG pointX(MPARAM mp) {
    return static_cast<SHORT>(SHORT1FROMMP(mp));
}

Backend* backend() {
    Session* s = Session::current();
    return s ? &s->backend() : nullptr;
}

// Fills r ∩ area, window coordinates.
void fillWithin(PresentationSpace& ps, const RECTL& r, const RECTL& area, Color c) {
    const RECTL clipped = intersect(r, area);
    if (!isEmpty(clipped)) ps.fillRect(clipped, c);
}

}  // namespace

const char* EntryField::className() {
    return "EntryField";
}

RECTL EntryField::outerRect(const RECTL& asked, ULONG style) {
    if (!(style & ES_MARGIN)) return asked;
    return {asked.xLeft - kMarginX, asked.yBottom - kMarginY, asked.xRight + kMarginX, asked.yTop + kMarginY};
}

const EntryFieldEditor* EntryField::editor(HWND hwnd) {
    const EntryField* s = windowExtraAs<EntryField>(hwnd);
    return s ? &s->editor_ : nullptr;
}

std::size_t EntryField::firstVisible(HWND hwnd) {
    const EntryField* s = windowExtraAs<EntryField>(hwnd);
    return s ? s->firstVisible_ : 0;
}

EntryField* EntryField::state(HWND hwnd) {
    if (EntryField* s = windowExtraAs<EntryField>(hwnd)) return s;
    onCreate(hwnd);
    return windowExtraAs<EntryField>(hwnd);
}

MRESULT EntryField::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            onCreate(hwnd);
            return MRFROMLONG(0);
        case WM_PAINT:
            paint(hwnd);
            return MRFROMLONG(0);
        case WM_SETWINDOWPARAMS: {
            const MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
            onTextSet(hwnd);
            return r;
        }
        case WM_CHAR:
            if (onChar(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
            break;
        case WM_BUTTON1DOWN:
            onButtonDown(hwnd, mp1);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1DBLCLK:
            if (EntryField* s = state(hwnd)) {
                s->editor_.selectAll();
                s->refresh(hwnd);
            }
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (EntryField* s = windowExtraAs<EntryField>(hwnd); !s || !s->dragging_) break;
            onMouseMove(hwnd, mp1);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            if (EntryField* s = windowExtraAs<EntryField>(hwnd); !s || !s->dragging_) break;
            onButtonUp(hwnd);
            return MRFROMLONG(TRUE);
        case WM_SETFOCUS:
            if (!SHORT1FROMMP(mp2))
                if (EntryField* s = windowExtraAs<EntryField>(hwnd)) s->dragging_ = false;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_ENABLE:
        case WM_SIZE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            break;
        default:
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void EntryField::onCreate(HWND hwnd) {
    auto s = std::make_unique<EntryField>();
    s->style_ = controls::windowStyle(hwnd);
    s->editor_.setReadOnly((s->style_ & ES_READONLY) != 0);
    s->editor_.reset(controls::windowText(hwnd));
    setWindowExtra(hwnd, std::move(s));
}

// Text put in by WinSetWindowText: the cursor and scroll start afresh.
// Our own commits come back here too and change nothing.
void EntryField::onTextSet(HWND hwnd) {
    EntryField* s = state(hwnd);
    if (!s || s->settingText_) return;
    s->editor_.reset(controls::windowText(hwnd));
    s->firstVisible_ = 0;
    s->dragging_ = false;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Keys the field has no use for (Up, Down, Tab, Enter, Esc, Alt chords...)
// return false and go on to the owner through WinDefWindowProc.
bool EntryField::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    EntryField* s = state(hwnd);
    const USHORT flags = SHORT1FROMMP(mp1);
    if (!s || (flags & KC_KEYUP)) return false;
    const bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
    const char ch = static_cast<char>(SHORT1FROMMP(mp2) & 0xFF);
    EntryFieldEditor& e = s->editor_;

    if ((flags & KC_VIRTUALKEY) && !alt) {
        switch (SHORT2FROMMP(mp2)) {
            case VK_LEFT:
                e.moveLeft(shift);
                s->refresh(hwnd);
                return true;
            case VK_RIGHT:
                e.moveRight(shift);
                s->refresh(hwnd);
                return true;
            case VK_HOME:
                e.moveHome(shift);
                s->refresh(hwnd);
                return true;
            case VK_END:
                e.moveEnd(shift);
                s->refresh(hwnd);
                return true;
            case VK_BACKSPACE:
                if (e.backspace()) s->commit(hwnd);
                return true;
            case VK_DELETE:
                if (shift ? s->cut() : e.deleteForward()) s->commit(hwnd);
                return true;
            case VK_INSERT:
                if (shift) {
                    if (s->paste()) s->commit(hwnd);
                } else if (ctrl) {
                    s->copy();
                } else {
                    e.toggleInsertMode();
                    s->refresh(hwnd);
                }
                return true;
            default:
                break;
        }
    }
    if (alt) return false;
    if (ctrl) return onControlChord(hwnd, ch);
    if ((flags & KC_CHAR) && EntryFieldEditor::acceptable(ch)) {
        // A refused character (read-only, at the limit) is still the field's.
        if (e.typeChar(ch)) s->commit(hwnd);
        return true;
    }
    return false;
}

bool EntryField::onControlChord(HWND hwnd, char ch) {
    EntryField* s = state(hwnd);
    if (!s) return false;
    // Hosts report Ctrl+X either as the letter or as its control code.
    const char letter = (ch >= 1 && ch <= 26) ? static_cast<char>('a' + ch - 1) : controls::lowerCp850(ch);
    switch (letter) {
        case 'x':
            if (s->cut()) s->commit(hwnd);
            return true;
        case 'c':
            s->copy();
            return true;
        case 'v':
            if (s->paste()) s->commit(hwnd);
            return true;
        default:
            return false;
    }
}

void EntryField::copy() const {
    if (!editor_.hasSelection()) return;
    if (Backend* b = backend()) b->setClipboardText(editor_.selectedText());
}

bool EntryField::cut() {
    if (editor_.readOnly() || !editor_.hasSelection()) return false;
    copy();
    return editor_.cutSelection();
}

bool EntryField::paste() {
    Backend* b = backend();
    return b && editor_.paste(b->clipboardText());
}

void EntryField::commit(HWND hwnd) {
    settingText_ = true;
    WinSetWindowText(hwnd, editor_.text().c_str());
    settingText_ = false;
    refresh(hwnd);
}

void EntryField::refresh(HWND hwnd) {
    scrollToCursor(hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void EntryField::onButtonDown(HWND hwnd, MPARAM mp1) {
    EntryField* s = state(hwnd);
    if (!s || !WinIsWindowEnabled(hwnd)) return;
    if (!controls::hasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
    s->editor_.moveTo(s->positionAt(hwnd, pointX(mp1)), false);
    s->dragging_ = true;
    WinSetCapture(HWND_DESKTOP, hwnd);
    s->refresh(hwnd);
}

void EntryField::onMouseMove(HWND hwnd, MPARAM mp1) {
    EntryField* s = state(hwnd);
    if (!s) return;
    const std::size_t before = s->editor_.cursor();
    s->editor_.moveTo(s->positionAt(hwnd, pointX(mp1)), true);
    if (s->editor_.cursor() != before) s->refresh(hwnd);
}

void EntryField::onButtonUp(HWND hwnd) {
    if (EntryField* s = state(hwnd)) s->dragging_ = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
}

RECTL EntryField::textArea(HWND hwnd) const {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return (style_ & ES_MARGIN) ? controls::insetRect(r, kMarginX, kMarginY) : r;
}

LONG EntryField::textOrigin(HWND hwnd) const {
    const text::Font& font = controls::windowFont(hwnd);
    const std::string& text = editor_.text();
    const std::size_t first = std::min(firstVisible_, text.size());
    return textArea(hwnd).xLeft + kTextPad - font.textWidth(std::string_view(text).substr(0, first));
}

// The boundary between characters nearest to x, anywhere in the text (so a
// drag past either edge scrolls the field).
std::size_t EntryField::positionAt(HWND hwnd, LONG x) const {
    const text::Font& font = controls::windowFont(hwnd);
    const std::string_view text = editor_.text();
    const LONG origin = textOrigin(hwnd);
    std::size_t best = 0;
    LONG bestDistance = std::abs(x - origin);
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const LONG distance = std::abs(x - (origin + font.textWidth(text.substr(0, i))));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Keeps the cursor inside the text area; when text has been taken away,
// scrolls back so no room is wasted on the right.
void EntryField::scrollToCursor(HWND hwnd) {
    const text::Font& font = controls::windowFont(hwnd);
    const std::string_view text = editor_.text();
    const RECTL area = textArea(hwnd);
    const LONG room = std::max<LONG>(area.xRight - area.xLeft - 2 * kTextPad, 1);
    const std::size_t cursor = editor_.cursor();

    std::size_t first = std::min(firstVisible_, text.size());
    if (cursor < first) first = cursor;
    while (first < cursor && font.textWidth(text.substr(first, cursor - first)) > room) ++first;
    while (first > 0 && font.textWidth(text.substr(first - 1)) <= room) --first;
    firstVisible_ = first;
}

void EntryField::paint(HWND hwnd) {
    RECTL update{};
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    PresentationSpace* ps = PresentationSpace::fromHandle(hps);
    EntryField* s = state(hwnd);
    if (!ps || !s) {
        WinEndPaint(hps);
        return;
    }
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    ps->fillRect(r, kFieldBackground);
    if (s->style_ & ES_MARGIN) {
        ps->edge3d(r, false, 1);
        ps->frameRect(controls::insetRect(r, 1, 1), kBorder);
    }

    const RECTL area = s->textArea(hwnd);
    const text::Font& font = controls::windowFont(hwnd);
    const text::FontMetrics& m = font.metrics();
    const std::string_view text = s->editor_.text();
    const LONG x0 = s->textOrigin(hwnd);
    const LONG lineBottom = area.yBottom + ((area.yTop - area.yBottom) - m.height) / 2;
    const LONG baseline = lineBottom + m.descent;
    const auto xAt = [&](std::size_t i) { return x0 + font.textWidth(text.substr(0, i)); };

    // The text is clipped to its area as well as to the window.
    const POINTL origin = ps->origin();
    const RECTL areaOnDesktop = offsetRect(area, origin.x, origin.y);
    std::vector<RECTL> clip;
    for (const RECTL& c : ps->clipRects()) {
        const RECTL k = intersect(c, areaOnDesktop);
        if (!isEmpty(k)) clip.push_back(k);
    }

    const bool focused = controls::hasFocus(hwnd);
    const Color fg = WinIsWindowEnabled(hwnd) ? kWindowText : kDisabledText;
    font.drawString(ps->surface(), clip, x0 + origin.x, baseline + origin.y, text, fg);

    const EntryFieldEditor& e = s->editor_;
    if (focused && e.hasSelection()) {
        const std::size_t a = e.selectionStart(), b = e.selectionEnd();
        fillWithin(*ps, {xAt(a), lineBottom, xAt(b), lineBottom + m.height}, area,
                   kSelectionBackground);
        font.drawString(ps->surface(), clip, xAt(a) + origin.x, baseline + origin.y, text.substr(a, b - a),
                        kSelectionText);
    }
    if (focused && !e.readOnly()) {
        const LONG cx = xAt(e.cursor());
        if (e.insertMode()) {
            fillWithin(*ps, {cx - 1, lineBottom, cx, lineBottom + m.height}, area, kWindowText);
        } else {
            const LONG width =
                e.cursor() < text.size() ? font.textWidth(text.substr(e.cursor(), 1)) : m.averageWidth;
            fillWithin(*ps, {cx, lineBottom, cx + std::max<LONG>(width, 2), lineBottom + 2}, area,
                       kWindowText);
        }
    }
    WinEndPaint(hps);
}

}  // namespace platform
