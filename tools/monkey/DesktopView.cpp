/*
 * Turns the text of a window listing into frame groups and answers questions about them.
 * fromListing() parses each line and collects windows until their frame arrives, which closes the
 * group and settles its kind. The listing's order is kept throughout, so the first match in a
 * search is the topmost one. The pointers handed out point into the view and last only as long as
 * it does.
 */
#include "tools/monkey/DesktopView.h"

#include <charconv>

namespace monkey {

namespace {

// Reads the next blank-separated word and the blanks after it.
std::optional<std::string_view> word(std::string_view& rest) {
    const std::size_t end = rest.find(' ');
    // A leading blank gives no word. Just one blank is removed after a word, so two in a row make
    // the next call return nothing.
    if (end == 0 || rest.empty()) return std::nullopt;
    const std::string_view w = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return w;
}

template <class T>
bool number(std::string_view& rest, T& out) {
    const auto w = word(rest);
    if (!w) return false;
    const auto [end, ec] = std::from_chars(w->data(), w->data() + w->size(), out);
    // The number must fill the whole word and fit the type: "12x" stops before the x and is
    // refused, as is a value out of range.
    return ec == std::errc() && end == w->data() + w->size();
}

bool quotedText(std::string_view rest, std::string& out) {
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return false;
    rest = rest.substr(1, rest.size() - 2);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\') {
            // A backslash makes the next character plain text. If none is left, the closing quote
            // was itself escaped and the text has no end, as in "a\".
            if (++i == rest.size()) return false;
        } else if (rest[i] == '"') {
            return false;
        }
        out += rest[i];
    }
    return true;
}

bool contains(const FrameGroup& g, std::string_view className) {
    for (const auto& w : g.windows)
        if (w.className == className) return true;
    return false;
}

}  // namespace

std::optional<ListedWindow> parseListedWindow(std::string_view line) {
    ListedWindow w;
    std::string_view rest = line;
    const auto cls = word(rest);
    if (!cls) return std::nullopt;
    w.className = std::string(*cls);
    // The calls run in the order of the fields and stop at the first that fails. The text comes
    // last because it takes all that remains, blanks included.
    if (!number(rest, w.id) || !number(rest, w.x) || !number(rest, w.y) || !number(rest, w.cx) ||
        !number(rest, w.cy) || !quotedText(rest, w.text))
        return std::nullopt;
    return w;
}

const ListedWindow* FrameGroup::find(std::string_view className, unsigned long id) const {
    for (const auto& w : windows)
        if (w.className == className && w.id == id) return &w;
    return nullptr;
}

// For the lines Button, Static, Frame this makes one group with two windows. A single unreadable
// line rejects the whole listing.
std::variant<DesktopView, std::string> DesktopView::fromListing(const std::vector<std::string>& lines) {
    DesktopView view;
    FrameGroup open;
    for (const std::string& line : lines) {
        auto w = parseListedWindow(line);
        if (!w) return "unreadable line in the window listing: " + line;
        // Copied before the moves below empty the parsed window, so windows() also has the frames
        // and the windows that belong to no group.
        view.windows_.push_back(*w);
        if (w->className != "Frame") {
            open.windows.push_back(std::move(*w));
            continue;
        }
        open.frame = std::move(*w);
        open.kind = contains(open, "Principale")   ? FrameGroup::Kind::Main
                    : contains(open, "Secondaire") ? FrameGroup::Kind::Trace
                                                   : FrameGroup::Kind::Dialog;
        view.groups_.push_back(std::move(open));
        // The group was moved from, so it is made new before it collects the next frame's windows.
        open = FrameGroup{};
    }
    // Windows after the last frame (a pull-down listed on its own) belong to
    // no frame; they stay in windows() only.
    return view;
}

const FrameGroup* DesktopView::main() const {
    for (const auto& g : groups_)
        if (g.kind == FrameGroup::Kind::Main) return &g;
    return nullptr;
}

const FrameGroup* DesktopView::trace() const {
    for (const auto& g : groups_)
        if (g.kind == FrameGroup::Kind::Trace) return &g;
    return nullptr;
}

std::vector<const FrameGroup*> DesktopView::dialogs() const {
    std::vector<const FrameGroup*> out;
    for (const auto& g : groups_)
        if (g.kind == FrameGroup::Kind::Dialog) out.push_back(&g);
    return out;
}

const FrameGroup* DesktopView::active() const {
    // The trace frame lies inside the main frame, so it is never the one.
    for (const auto& g : groups_)
        if (g.kind != FrameGroup::Kind::Trace) return &g;
    return nullptr;
}

bool DesktopView::menuOpen() const {
    // The class must match exactly, so the SysMenu button does not count as an open menu.
    for (const auto& w : windows_)
        if (w.className == "Menu" && w.id != kMenuBarId) return true;
    return false;
}

bool DesktopView::mainControlReachable(std::string_view className, unsigned long id) const {
    const FrameGroup* a = active();
    if (!a || a->kind != FrameGroup::Kind::Main || menuOpen()) return false;
    const ListedWindow* w = a->find(className, id);
    return w && onDesktop(*w);
}

bool onDesktop(const ListedWindow& w) {
    // The right and top edges may touch the limit: x 600 with width 40 ends at 640 and fits, width
    // 41 does not.
    return w.cx > 0 && w.cy > 0 && w.x >= 0 && w.y >= 0 && w.x + w.cx <= DesktopView::kWidth &&
           w.y + w.cy <= DesktopView::kHeight;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace monkey
