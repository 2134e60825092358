#include "tools/calcul-session/ScriptRunner.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "core/State.h"
#include "platform/Codepage850.h"
#include "platform/Introspection.h"
#include "platform/backend/PngWriter.h"
#include "tools/calcul-session/WindowFinder.h"

namespace session {

namespace introspect = platform::introspect;
using platform::HeadlessBackend;
using platform::InputEvent;

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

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
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

ScriptRunner::ScriptRunner(std::istream& script, std::ostream& out, std::ostream& err)
    : script_(script), out_(out), err_(err) {}

void ScriptRunner::onIdle(HeadlessBackend& backend) {
    if (!menuRest_.empty()) {
        clickNextMenuItem(backend);
        return;
    }
    std::string text;
    while (std::getline(script_, text)) {
        ++line_;
        const ParseResult parsed = parseLine(text);
        if (const auto* error = std::get_if<ParseError>(&parsed)) fail(error->message);
        if (execute(std::get<Command>(parsed), backend)) return;
    }
    err_ << "calcul-session: the program is still running\n";
    finish(kStillRunning);
}

bool ScriptRunner::execute(const Command& command, HeadlessBackend& backend) {
    return std::visit(
        Overloaded{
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
                for (const char ch : c.text) {
                    InputEvent e;
                    e.kind = InputEvent::Kind::Char;
                    e.ch = static_cast<UCHAR>(ch);
                    backend.pushEvent(e);
                }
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

bool ScriptRunner::startMenu(const MenuPath& path, HeadlessBackend& backend) {
    const HWND bar = WinWindowFromID(mainFrame(), FID_MENU);
    const auto rect = introspect::menuItemRect(bar, path.texts.front());
    if (!rect) fail("no item " + quoted(path.texts.front()) + " on the menu bar");
    pushClick(centre(*rect), backend);
    menuRest_.assign(path.texts.begin() + 1, path.texts.end());
    return true;
}

bool ScriptRunner::startSystemMenu(const SystemMenu& item, HeadlessBackend& backend) {
    const HWND button = WinWindowFromID(activeFrame(), FID_SYSMENU);
    if (button == NULLHANDLE || !WinIsWindowVisible(button)) fail("the active window has no system menu");
    pushClick(centre(introspect::desktopRect(button)), backend);
    menuRest_.assign(1, item.text);
    return true;
}

void ScriptRunner::clickNextMenuItem(HeadlessBackend& backend) {
    const std::string text = menuRest_.front();
    menuRest_.pop_front();
    const HWND bar = WinWindowFromID(mainFrame(), FID_MENU);
    // The open pull-down is a visible menu window other than the bar.
    for (const auto& w : introspect::visibleWindows()) {
        if (w.hwnd == bar || w.className.find("Menu") == std::string::npos) continue;
        if (const auto rect = introspect::menuItemRect(w.hwnd, text)) {
            pushClick(centre(*rect), backend);
            return;
        }
    }
    fail("no item " + quoted(text) + " in an open menu");
}

void ScriptRunner::clickControl(ULONG id, bool buttonOnly, HeadlessBackend& backend) {
    const HWND active = activeFrame();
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
        if (!buttonOnly && !chosen) chosen = &w;
    }
    if (!chosen) fail(std::string(buttonOnly ? "no push button " : "no control ") + std::to_string(id) +
                      " in the active window");
    pushClick(centre(chosen->desktopRect), backend);
}

void ScriptRunner::pushKey(const KeyChord& chord, HeadlessBackend& backend) {
    InputEvent e;
    e.vk = chord.vk;
    e.ch = chord.ch;
    e.modifiers = chord.modifiers;
    // A modifier pressed alone is held while it is down.
    if (chord.vk == VK_ALT) e.modifiers |= KC_ALT;
    if (chord.vk == VK_SHIFT) e.modifiers |= KC_SHIFT;
    if (chord.vk == VK_CTRL) e.modifiers |= KC_CTRL;
    e.kind = InputEvent::Kind::KeyDown;
    backend.pushEvent(e);
    e.kind = InputEvent::Kind::KeyUp;
    e.modifiers = chord.modifiers;
    backend.pushEvent(e);
}

void ScriptRunner::printText(ULONG id) {
    const HWND control = WinWindowFromID(activeFrame(), id);
    if (control == NULLHANDLE) fail("no control " + std::to_string(id) + " in the active window");
    const LONG length = WinQueryWindowTextLength(control);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(WinQueryWindowText(control, length + 1, text.data())));
    out_ << platform::cp850::toUtf8(text) << '\n';
}

void ScriptRunner::printState() {
    char line[160];
    std::snprintf(line, sizeof line, "hypote=%d x=%.17g y=%.17g resultat=%.17g", static_cast<int>(hypote), x, y,
                  resultat);
    out_ << line << '\n';
}

void ScriptRunner::printWindows(const std::string& className) {
    for (const auto& w : introspect::visibleWindows()) {
        if (!className.empty() && w.className != className) continue;
        const RECTL& r = w.desktopRect;
        out_ << w.className << ' ' << w.id << ' ' << r.xLeft << ' ' << r.yBottom << ' ' << (r.xRight - r.xLeft)
             << ' ' << (r.yTop - r.yBottom) << ' ' << quoted(w.text) << '\n';
    }
    out_ << '\n';
}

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
    if (!desktop->contains(px, py)) fail("pixel " + std::to_string(px) + " " + std::to_string(py) +
                                         " is outside the desktop");
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(desktop->pixel(px, py) & 0xFFFFFFu));
    out_ << colour << '\n';
}

void ScriptRunner::fail(const std::string& message) {
    err_ << "calcul-session: line " << line_ << ": " << message << '\n';
    finish(kBadScript);
}

void ScriptRunner::finish(int status) {
    out_.flush();
    err_.flush();
    // Straight out: the program is in the middle of its message loop, and
    // nothing of it is to be torn down or saved.
    std::_Exit(status);
}

}  // namespace session
