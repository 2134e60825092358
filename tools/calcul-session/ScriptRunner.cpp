/*
 * Carries out a script against the running program, one idle turn at a time. Each turn first
 * flushes what was printed, then clicks the next item of a menu path under way, or else reads
 * lines until one of them pushes input. Commands that only print go on to the next line in the
 * same turn, since they change nothing the program must react to. The push methods turn a command
 * into the mouse and keyboard events handed to the backend, and the program handles those before
 * the hook runs again. Any error, and the end of the script, leaves through finish(), which ends
 * the process.
 */
#include "tools/calcul-session/ScriptRunner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <ostream>

#include "core/State.h"
#include "platform/backend/PngWriter.h"
#include "platform/graphics/Codepage850.h"
#include "platform/wm/Introspection.h"
#include "tools/calcul-session/WindowFinder.h"

namespace session {

namespace introspect = platform::introspect;
using platform::HeadlessBackend;
using platform::InputEvent;

namespace {

// Gathers the call operators of several lambdas in one object, so that std::visit picks the lambda
// by the type of the command. A command type without a lambda of its own stops the build.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The move comes first, so the pointer is at the place before the button goes down. One event is
// reused, which gives all three the same position.
void pushClick(POINTL p, HeadlessBackend& backend) {
    InputEvent e;
    e.x = p.x;
    e.y = p.y;
    e.kind = InputEvent::Kind::MouseMove;
    backend.pushEvent(e);
    e.kind = InputEvent::Kind::ButtonDown;
    backend.pushEvent(e);
    e.kind = InputEvent::Kind::ButtonUp;
    backend.pushEvent(e);
}

// Quoted as the script writes texts, so a listing can be read back.
std::string quoted(const std::string& cp850) {
    std::string out = "\"";
    for (const char c : platform::cp850::toUtf8(cp850)) {
        // Escaping works on the UTF-8 bytes: those of a multi-byte character are all 0x80 or
        // above, so none is taken for a quote or a backslash. The text a"b comes out as "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

ScriptRunner::ScriptRunner(std::istream& script, std::ostream& out, std::ostream& err)
    : script_(script), out_(out), err_(err) {}

void ScriptRunner::onIdle(HeadlessBackend& backend) {
    // What the last command printed goes out now, so that a program reading
    // the answers through a pipe sees each before it sends the next line.
    out_.flush();
    // A path under way goes before the next line, one click a turn, because the program must open
    // each pull-down before an item in it can be found.
    if (!menuRest_.empty()) {
        clickNextMenuItem(backend);
        return;
    }
    std::string text;
    while (std::getline(script_, text)) {
        // Blank lines count too, so the number in an error message is the line's place in the
        // script, starting at 1.
        ++line_;
        const ParseResult parsed = parseLine(text);
        // fail() does not return, so the std::get below meets only a parsed command.
        if (const auto* error = std::get_if<ParseError>(&parsed)) fail(error->message);
        if (execute(std::get<Command>(parsed), backend)) return;
    }
    err_ << "calcul-session: the program is still running\n";
    finish(kStillRunning);
}

bool ScriptRunner::execute(const Command& command, HeadlessBackend& backend) {
    return std::visit(Overloaded{
                          [](const Blank&) { return false; },
                          [&](const MenuPath& c) { return startMenu(c, backend); },
                          [&](const SystemMenu& c) { return startSystemMenu(c, backend); },
                          [&](const Click& c) {
                              pushClick(POINTL{c.x, c.y}, backend);
                              return true;
                          },
                          [&](const Move& c) {
                              InputEvent e;
                              e.kind = InputEvent::Kind::MouseMove;
                              e.x = c.x;
                              e.y = c.y;
                              backend.pushEvent(e);
                              return true;
                          },
                          [&](const Press& c) {
                              clickControl(c.id, true, backend);
                              return true;
                          },
                          [&](const Focus& c) {
                              clickControl(c.id, false, backend);
                              return true;
                          },
                          [&](const Type& c) {
                              pushText(c.text, backend);
                              // An empty text pushes no event, so there is nothing to wait for and
                              // the next line follows at once.
                              return !c.text.empty();
                          },
                          [&](const Key& c) {
                              pushKey(c.chord, backend);
                              return true;
                          },
                          [&](const Text& c) {
                              printText(c.id);
                              return false;
                          },
                          [&](const State&) {
                              printState();
                              return false;
                          },
                          [&](const Windows& c) {
                              printWindows(c.className);
                              return false;
                          },
                          [&](const Beeps&) {
                              printBeeps(backend);
                              return false;
                          },
                          [&](const Shot& c) {
                              writeShot(c.file, backend);
                              return false;
                          },
                          [&](const Pixel& c) {
                              printPixel(c.x, c.y, backend);
                              return false;
                          },
                      },
                      command);
}

// Clicks the bar item and leaves the rest of the path to later idle turns. The path must hold at
// least one text. With just one, menuRest_ stays empty and the next turn reads a new line.
bool ScriptRunner::startMenu(const MenuPath& path, HeadlessBackend& backend) {
    const HWND bar = WinWindowFromID(mainFrame(), FID_MENU);
    const auto rect = introspect::menuItemRect(bar, path.texts.front());
    if (!rect) fail("no item " + quoted(path.texts.front()) + " on the menu bar");
    pushClick(centre(*rect), backend);
    menuRetry_ = centre(*rect);
    menuRest_.assign(path.texts.begin() + 1, path.texts.end());
    return true;
}

// Looks at the active frame, not the main one, so a dialog in front is asked for its own system
// menu. The single item then takes the same route as the rest of a menu path.
bool ScriptRunner::startSystemMenu(const SystemMenu& item, HeadlessBackend& backend) {
    const HWND button = WinWindowFromID(activeFrame(), FID_SYSMENU);
    if (button == NULLHANDLE || !WinIsWindowVisible(button)) fail("the active window has no system menu");
    pushClick(centre(introspect::desktopRect(button)), backend);
    menuRetry_ = centre(introspect::desktopRect(button));
    menuRest_.assign(1, item.text);
    return true;
}

// Looks for the item in the open menus and ends in one of three ways: it clicks the item, repeats
// the first click, or fails. If the menu was already open, the first click closes it; this turn
// finds nothing, clicks the same place again and puts the item back, and the next turn finds it.
void ScriptRunner::clickNextMenuItem(HeadlessBackend& backend) {
    const std::string text = menuRest_.front();
    menuRest_.pop_front();
    const HWND bar = WinWindowFromID(mainFrame(), FID_MENU);
    // The open pull-down is a visible menu window other than the bar.
    for (const auto& w : introspect::visibleWindows()) {
        // Class names that merely contain "Menu", such as SysMenu, are searched as well.
        if (w.hwnd == bar || w.className.find("Menu") == std::string::npos) continue;
        if (const auto rect = introspect::menuItemRect(w.hwnd, text)) {
            // Once an item is found the first click has done its work, so a later item that is
            // missing is an error and not a reason to click again.
            menuRetry_.reset();
            pushClick(centre(*rect), backend);
            return;
        }
    }
    if (menuRetry_) {
        pushClick(*menuRetry_, backend);
        // Cleared here so that there is one retry at most; otherwise a wrong item text would open
        // and close the menu for ever.
        menuRetry_.reset();
        menuRest_.push_front(text);
        return;
    }
    fail("no item " + quoted(text) + " in an open menu");
}

void ScriptRunner::clickControl(ULONG id, bool buttonOnly, HeadlessBackend& backend) {
    const HWND active = activeFrame();
    // Holds the entries that `chosen` points into, so it must live until the click is pushed.
    const auto controls = visibleDescendants(active);
    // Ids may repeat (a frame rectangle and a button share one): take the
    // button, or any control but a static, before a static.
    const introspect::WindowInfo* chosen = nullptr;
    for (const auto& w : controls) {
        if (w.id != id) continue;
        if (buttonOnly ? w.className == "Button" : w.className != "Static") {
            chosen = &w;
            break;
        }
        // Only a static gets here when any control will do. The first one is kept while the search
        // goes on, so a static listed before a button with the same id still loses to it.
        if (!buttonOnly && !chosen) chosen = &w;
    }
    if (!chosen)
        fail(std::string(buttonOnly ? "no push button " : "no control ") + std::to_string(id) +
             " in the active window");
    pushClick(centre(chosen->desktopRect), backend);
}

void ScriptRunner::pushKey(const KeyChord& chord, HeadlessBackend& backend) {
    // The events a real keyboard makes (SdlBackend.h): each modifier's own
    // press and release around the key, the key with the modifiers held, and
    // for a character key without Ctrl or Alt the character it types.
    struct Modifier {
        USHORT flag;
        USHORT vk;
    };
    // Modifiers go down in this order, however the chord is written, and come up in reverse:
    // Ctrl+Alt gives Ctrl down, Alt down, the key, Alt up, Ctrl up.
    constexpr Modifier kModifiers[] = {{KC_SHIFT, VK_SHIFT}, {KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}};
    auto key = [&](InputEvent::Kind kind, USHORT vk, UCHAR ch, USHORT held) {
        InputEvent e;
        e.kind = kind;
        e.vk = vk;
        e.ch = ch;
        e.modifiers = held;
        backend.pushEvent(e);
    };

    USHORT held = 0;
    for (const Modifier& m : kModifiers) {
        if (!(chord.modifiers & m.flag)) continue;
        // The flag is set before the press is pushed and cleared before the release, so a
        // modifier's own press carries its flag and its release does not.
        held |= m.flag;
        key(InputEvent::Kind::KeyDown, m.vk, 0, held);
    }
    // Set when the chord's key is itself a modifier, as for Alt pressed alone. Its press then
    // carries its own flag, while `held` stays as it was for the release.
    const Modifier* alone = nullptr;
    for (const Modifier& m : kModifiers)
        if (chord.vk == m.vk) alone = &m;
    if (alone) {
        key(InputEvent::Kind::KeyDown, chord.vk, 0, held | alone->flag);
        key(InputEvent::Kind::KeyUp, chord.vk, 0, held);
    } else {
        key(InputEvent::Kind::KeyDown, chord.vk, chord.ch, held);
        if (chord.vk == VK_NONE && !(held & (KC_CTRL | KC_ALT))) {
            // Shift changes only a to z: 'a' with Shift makes the character 'A', while '1' with
            // Shift still makes '1'. The key events keep the unshifted character.
            const bool upper = (held & KC_SHIFT) && chord.ch >= 'a' && chord.ch <= 'z';
            key(InputEvent::Kind::Char, VK_NONE, static_cast<UCHAR>(upper ? chord.ch - 'a' + 'A' : chord.ch),
                held);
        }
        key(InputEvent::Kind::KeyUp, chord.vk, chord.ch, held);
    }
    for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m) {
        if (!(chord.modifiers & m->flag)) continue;
        held &= static_cast<USHORT>(~m->flag);
        key(InputEvent::Kind::KeyUp, m->vk, 0, held);
    }
}

void ScriptRunner::pushText(const std::string& cp850, HeadlessBackend& backend) {
    // Each character as its key's press, the character, the release. Only
    // the Char events reach the program; the key events are there because a
    // keyboard makes them.
    for (const char c : cp850) {
        const auto byte = static_cast<UCHAR>(c);
        // tolower() is given only ASCII values here, and the key of any higher byte has character
        // 0. So 'A' gives key 'a', character 'A', key 'a', and byte 0x82 gives 0, 0x82, 0.
        const UCHAR keyCh = byte < 0x80 ? static_cast<UCHAR>(std::tolower(byte)) : 0;
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.ch = keyCh;
        backend.pushEvent(e);
        e.kind = InputEvent::Kind::Char;
        e.ch = byte;
        backend.pushEvent(e);
        e.kind = InputEvent::Kind::KeyUp;
        e.ch = keyCh;
        backend.pushEvent(e);
    }
}

void ScriptRunner::printText(ULONG id) {
    const HWND control = WinWindowFromID(activeFrame(), id);
    if (control == NULLHANDLE) fail("no control " + std::to_string(id) + " in the active window");
    const LONG length = WinQueryWindowTextLength(control);
    // One byte more than the length, for the terminating null that the query writes. The resize
    // then cuts the text to the number of characters copied.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(WinQueryWindowText(control, length + 1, text.data())));
    out_ << platform::cp850::toUtf8(text) << '\n';
}

void ScriptRunner::printState() {
    char line[160];
    // Seventeen significant digits are enough to read back exactly the same double; 0.1 is printed
    // as 0.10000000000000001.
    std::snprintf(line, sizeof line, "hypote=%d x=%.17g y=%.17g resultat=%.17g", static_cast<int>(hypote), x,
                  y, resultat);
    out_ << line << '\n';
}

void ScriptRunner::printWindows(const std::string& className) {
    for (const auto& w : introspect::visibleWindows()) {
        if (!className.empty() && w.className != className) continue;
        const RECTL& r = w.desktopRect;
        out_ << w.className << ' ' << w.id << ' ' << r.xLeft << ' ' << r.yBottom << ' '
             << (r.xRight - r.xLeft) << ' ' << (r.yTop - r.yBottom) << ' ' << quoted(w.text) << '\n';
    }
    // The number of windows varies, so an empty line marks the end of the listing. When no window
    // matches, it is the whole answer.
    out_ << '\n';
}

// Prints frequency and duration as pairs, for example 440/100 880/50, all on one line. Without
// beeps the line is empty, so a reader still gets one line for each command.
void ScriptRunner::printBeeps(HeadlessBackend& backend) {
    bool first = true;
    for (const auto& beep : backend.takeBeeps()) {
        out_ << (first ? "" : " ") << beep.hz << '/' << beep.ms;
        first = false;
    }
    out_ << '\n';
}

void ScriptRunner::writeShot(const std::string& file, const HeadlessBackend& backend) {
    const platform::Surface* desktop = backend.presented();
    if (!desktop) fail("nothing has been shown yet");
    if (!platform::writePng(*desktop, file)) fail("cannot write " + quoted(file));
}

void ScriptRunner::printPixel(LONG px, LONG py, const HeadlessBackend& backend) {
    const platform::Surface* desktop = backend.presented();
    if (!desktop) fail("nothing has been shown yet");
    if (!desktop->contains(px, py))
        fail("pixel " + std::to_string(px) + " " + std::to_string(py) + " is outside the desktop");
    char colour[8];
    // The mask leaves 24 bits, so there are exactly six hex digits and the null fits in the
    // buffer: 0xFF102030 prints as 102030.
    std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(desktop->pixel(px, py) & 0xFFFFFFu));
    out_ << colour << '\n';
}

// During a menu path no new line is read, so line_ still names the line that began the path.
void ScriptRunner::fail(const std::string& message) {
    err_ << "calcul-session: line " << line_ << ": " << message << '\n';
    finish(kBadScript);
}

void ScriptRunner::finish(int status) {
    // std::_Exit runs no destructors and flushes no streams, so without these two calls the last
    // answers or the error message could be lost.
    out_.flush();
    err_.flush();
    // Straight out: the program is in the middle of its message loop, and
    // nothing of it is to be torn down or saved.
    std::_Exit(status);
}

}  // namespace session
