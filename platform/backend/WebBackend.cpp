#include "platform/backend/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "platform/graphics/Codepage850.h"

// The page's half of each call (web/index.html, Module.calculHost). Only the
// two EM_ASYNC_JS functions suspend the program.

// clang-format off
EM_JS(int, calcul_web_open, (int width, int height), {
    const host = Module.calculHost;
    return host && host.open(width, height) ? 1 : 0;
});

EM_ASYNC_JS(void, calcul_web_wait, (), {
    await Module.calculHost.nextInput();
});

// One queued event: 0 when there is none, else its kind with its numbers in
// `fields` and its text (a key's name, typed text) in `text`, zero-terminated.
EM_JS(int, calcul_web_take, (int* fields, char* text, int capacity), {
    const e = Module.calculHost.takeInput();
    if (!e) return 0;
    const at = fields >> 2;
    for (let i = 0; i < 7; ++i) HEAP32[at + i] = e.fields[i] | 0;
    stringToUTF8(e.text || "", text, capacity);
    return e.kind;
});

EM_JS(void, calcul_web_present, (const void* rgba, int width, int height, const int* rects, int count), {
    const list = [];
    for (let i = 0; i < count; ++i) {
        const at = (rects >> 2) + 4 * i;
        list.push([HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]]);
    }
    Module.calculHost.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, list);
});

EM_ASYNC_JS(void, calcul_web_beep, (int hz, int ms), {
    await Module.calculHost.beep(hz, ms);
});

// The clipboard's text as UTF-8 when it fits `capacity` with its zero;
// returns its length in bytes either way.
EM_JS(int, calcul_web_clipboard, (char* out, int capacity), {
    const text = Module.calculHost.clipboardText();
    const length = lengthBytesUTF8(text);
    if (length < capacity) stringToUTF8(text, out, capacity);
    return length;
});

EM_JS(void, calcul_web_set_clipboard, (const char* utf8), {
    Module.calculHost.setClipboardText(UTF8ToString(utf8));
});

// The description of the windows as JSON (WebBackend::describe); a page
// without a mirror ignores it.
EM_JS(void, calcul_web_describe, (const char* json), {
    const host = Module.calculHost;
    if (host.describe) host.describe(JSON.parse(UTF8ToString(json)));
});
// clang-format on

namespace platform {

namespace {

// What calcul_web_take hands over; the numbers of each kind, in order.
enum class PageEvent : int {
    None = 0,
    Key = 1,      // down, repeat, unshifted character, modifiers; text: the key's name
    Text = 2,     // modifiers; text: what was typed
    Pointer = 3,  // x, y, scale, modifiers, button (-1 for a move), down
    Action = 4,   // what (NodeAction), the node's id / 65536, the node's id % 65536
};

// What assistive technology asks of a node of the mirror.
enum class NodeAction : int {
    Activate = 1,  // a button pressed, a menu item chosen
    Focus = 2,     // a text box focused
};

const char* roleName(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return "region";
        case AccessibleRole::Dialog:
            return "dialog";
        case AccessibleRole::AlertDialog:
            return "alertdialog";
        case AccessibleRole::MenuBar:
            return "menubar";
        case AccessibleRole::Menu:
            return "menu";
        case AccessibleRole::MenuItem:
            return "menuitem";
        case AccessibleRole::TextBox:
            return "textbox";
        case AccessibleRole::Button:
            return "button";
        case AccessibleRole::Text:
            return "text";
        case AccessibleRole::Image:
            return "img";
    }
    return "text";
}

// A JSON string of code page 850 text.
void appendString(std::string& out, std::string_view cp850Text) {
    out += '"';
    for (const char c : cp850::toUtf8(cp850Text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Decimal digits of any node number (ids are below 2^48, places 16-bit).
void appendNumber(std::string& out, std::int64_t n) {
    if (n < 0) out += '-';
    auto magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) out += digits[--count];
}

PointerButton pointerButton(int domButton) {
    switch (domButton) {
        case 0:
            return PointerButton::Left;
        case 1:
            return PointerButton::Middle;
        case 2:
            return PointerButton::Right;
        default:
            return PointerButton::Other;
    }
}

}  // namespace

std::unique_ptr<Backend> WebBackend::create(DesktopSize desktop) {
    if (!calcul_web_open(desktop.width, desktop.height)) return nullptr;
    return std::unique_ptr<Backend>(new WebBackend(desktop));
}

WebBackend::WebBackend(DesktopSize desktop) : desktop_(desktop), startMs_(emscripten_get_now()) {
    mirror_.desktopHeight = desktop.height;
}

WebBackend::~WebBackend() {
    if (!mirror_.described.empty()) calcul_web_describe("[]");
}

ULONG WebBackend::nowMs() {
    // Whole milliseconds, wrapping after 2^32 as the contract's counter does.
    return static_cast<ULONG>(static_cast<std::uint64_t>(emscripten_get_now() - startMs_));
}

// --- events ---------------------------------------------------------------

bool WebBackend::drain(std::vector<InputEvent>& out) {
    const std::size_t before = out.size();
    std::array<int, 7> fields{};
    std::array<char, 256> text{};
    for (;;) {
        const auto kind = static_cast<PageEvent>(calcul_web_take(fields.data(), text.data(), text.size()));
        if (kind == PageEvent::None) break;
        const std::string_view name(text.data());
        switch (kind) {
            case PageEvent::Key: {
                RawKey raw;
                raw.down = fields[0] != 0;
                raw.repeat = fields[1] != 0;
                raw.unshifted = static_cast<char32_t>(fields[2]);
                raw.mods = static_cast<std::uint16_t>(fields[3]);
                raw.key = name.empty() ? (raw.unshifted != 0 ? HostKey::Character : HostKey::Unknown)
                                       : hostKeyNamed(name);
                input_.key(raw, out);
                break;
            }
            case PageEvent::Text:
                input_.setHeldModifiers(static_cast<std::uint16_t>(fields[0]));
                input_.text(name, out);
                break;
            case PageEvent::Pointer: {
                // The page shows the desktop at this scale now, from the
                // canvas's top-left corner.
                const Viewport now(desktop_.width, desktop_.height, std::max(1, fields[2]));
                if (!(now == input_.viewport())) input_.setViewport(now);
                input_.setHeldModifiers(static_cast<std::uint16_t>(fields[3]));
                if (fields[4] < 0)
                    input_.pointerMove(fields[0], fields[1], out);
                else
                    input_.pointerButton(pointerButton(fields[4]), fields[5] != 0, fields[0], fields[1], out);
                break;
            }
            case PageEvent::Action: {
                const std::uint64_t node =
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fields[1])) << 16) |
                    (static_cast<std::uint32_t>(fields[2]) & 0xFFFFu);
                act(node, fields[0], out);
                break;
            }
            case PageEvent::None:
                break;
        }
    }
    return out.size() > before;
}

void WebBackend::act(std::uint64_t node, int action, std::vector<InputEvent>& out) const {
    const std::vector<AccessibleNode>& described = mirror_.described;
    const auto it = std::find_if(described.begin(), described.end(),
                                 [&](const AccessibleNode& n) { return n.id == node; });
    if (it == described.end() || it->right <= it->left || it->top <= it->bottom) return;
    InputEvent e;
    e.y = (it->bottom + it->top) / 2;
    switch (static_cast<NodeAction>(action)) {
        case NodeAction::Activate:
            e.x = (it->left + it->right) / 2;
            break;
        case NodeAction::Focus:
            // Past the end of the text, so that the cursor lands after it,
            // where typing goes on, as it does when a field is entered by
            // the keyboard. A field too narrow for that is clicked in its
            // middle.
            e.x = it->right - 5 > it->left ? it->right - 5 : (it->left + it->right) / 2;
            break;
        default:
            return;
    }
    for (const auto kind :
         {InputEvent::Kind::MouseMove, InputEvent::Kind::ButtonDown, InputEvent::Kind::ButtonUp}) {
        e.kind = kind;
        out.push_back(e);
    }
}

// --- assistive technology ---------------------------------------------------

void WebBackend::Mirror::describe(std::span<const AccessibleNode> nodes) {
    described.assign(nodes.begin(), nodes.end());
    // One array of objects; the page's mirror places each node over the
    // canvas in desktop pixels from the top-left corner, as the canvas is.
    std::string json;
    json.reserve(nodes.size() * 160);
    json += '[';
    for (const AccessibleNode& n : nodes) {
        if (json.size() > 1) json += ',';
        json += "{\"id\":";
        appendNumber(json, static_cast<std::int64_t>(n.id));
        json += ",\"parent\":";
        appendNumber(json, static_cast<std::int64_t>(n.parent));
        json += ",\"role\":\"";
        json += roleName(n.role);
        json += "\",\"states\":";
        appendNumber(json, n.states);
        json += ",\"name\":";
        appendString(json, n.name);
        json += ",\"value\":";
        appendString(json, n.value);
        json += ",\"description\":";
        appendString(json, n.description);
        json += ",\"shortcut\":";
        appendString(json, n.shortcut);
        json += ",\"labelledBy\":";
        appendNumber(json, static_cast<std::int64_t>(n.labelledBy));
        json += ",\"cursor\":";
        appendNumber(json, n.cursor);
        json += ",\"anchor\":";
        appendNumber(json, n.anchor);
        json += ",\"x\":";
        appendNumber(json, n.left);
        json += ",\"y\":";
        appendNumber(json, desktopHeight - n.top);
        json += ",\"width\":";
        appendNumber(json, n.right - n.left);
        json += ",\"height\":";
        appendNumber(json, n.top - n.bottom);
        json += '}';
    }
    json += ']';
    calcul_web_describe(json.c_str());
}

void WebBackend::pollEvents(std::vector<InputEvent>& out) {
    drain(out);
}

bool WebBackend::waitEvents(std::vector<InputEvent>& out) {
    // Some of what the page queues means nothing to the program (a key it
    // does not know): wait again then, as a real window's loop would.
    while (!drain(out)) calcul_web_wait();
    return true;
}

// --- picture ----------------------------------------------------------------

void WebBackend::present(const Surface& desktop, std::span<const RECTL> dirty) {
    if (desktop.width() != width_ || desktop.height() != height_) {
        width_ = desktop.width();
        height_ = desktop.height();
        // Left unset: a new picture is converted and drawn whole at once.
        rgba_.reset(new std::uint32_t[static_cast<std::size_t>(width_) * height_]);
        const RECTL whole{0, 0, width_, height_};
        present(desktop, std::span<const RECTL>(&whole, 1));
        return;
    }
    // x, y, width, height in canvas pixels (y down), one group per rectangle.
    std::vector<int> rects;
    rects.reserve(dirty.size() * 4);
    for (const RECTL& r : dirty) {
        const LONG x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, width_);
        const LONG y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, height_);
        if (x0 >= x1 || y0 >= y1) continue;
        for (LONG y = y0; y < y1; ++y) {
            const int row = height_ - 1 - static_cast<int>(y);
            const Color* src = desktop.topRow(row) + x0;
            std::uint32_t* dst = rgba_.get() + static_cast<std::size_t>(row) * width_ + x0;
            // 0x00RRGGBB to the bytes R, G, B, A of a little-endian word.
            for (LONG n = x1 - x0; n > 0; --n, ++src, ++dst) {
                const Color c = *src;
                *dst = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
            }
        }
        rects.insert(rects.end(), {static_cast<int>(x0), height_ - static_cast<int>(y1),
                                   static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
    }
    if (rects.empty()) return;
    calcul_web_present(rgba_.get(), width_, height_, rects.data(), static_cast<int>(rects.size() / 4));
}

// --- sound ------------------------------------------------------------------

void WebBackend::beep(ULONG hz, ULONG ms) {
    if (ms == 0) return;
    // The page takes whole milliseconds up to a little over 24 days; longer
    // tones end there.
    const auto length = static_cast<int>(std::min<ULONG>(ms, 0x7FFFFFFF));
    const auto pitch = static_cast<int>(std::min<ULONG>(hz, 0x7FFFFFFF));
    calcul_web_beep(pitch, length);
}

// --- clipboard ----------------------------------------------------------------

std::string WebBackend::clipboardText() {
    // The page's clipboard may change between two calls: ask again until the
    // text fits.
    std::string utf8(256, '\0');
    for (;;) {
        const int length = calcul_web_clipboard(utf8.data(), static_cast<int>(utf8.size()));
        if (length < static_cast<int>(utf8.size())) {
            utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
            return cp850::fromUtf8(utf8);
        }
        utf8.assign(static_cast<std::size_t>(length) + 1, '\0');
    }
}

void WebBackend::setClipboardText(std::string_view cp850Text) {
    calcul_web_set_clipboard(cp850::toUtf8(cp850Text).c_str());
}

}  // namespace platform
