// What the monkey knows of the desktop: the listing printed by the runner's
// `windows` command, read back and sorted into the program's frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace monkey {

struct ListedWindow {
    std::string className;
    unsigned long id = 0;
    long x = 0, y = 0, cx = 0, cy = 0;  // desktop position and size, origin lower left
    std::string text;                   // UTF-8, unquoted
};

// One line of the listing: CLASS ID X Y CX CY "TEXT"; nothing when malformed.
std::optional<ListedWindow> parseListedWindow(std::string_view line);

// A frame with the windows listed just before it. The listing gives each
// window's children before the window itself, so the lines up to a "Frame"
// are that frame's own windows, apart from any frame nested inside it,
// which closes a group of its own.
struct FrameGroup {
    enum class Kind { Main, Trace, Dialog };
    Kind kind = Kind::Dialog;
    ListedWindow frame;
    std::vector<ListedWindow> windows;

    const ListedWindow* find(std::string_view className, unsigned long id) const;
};

class DesktopView {
public:
    static constexpr unsigned long kMenuBarId = 0x8005;
    static constexpr unsigned long kSysMenuId = 0x8002;
    static constexpr long kWidth = 640;
    static constexpr long kHeight = 480;

    // From the listing's lines (without the closing empty line); the reason
    // when a line cannot be read.
    static std::variant<DesktopView, std::string> fromListing(const std::vector<std::string>& lines);

    const std::vector<ListedWindow>& windows() const { return windows_; }
    const std::vector<FrameGroup>& groups() const { return groups_; }

    const FrameGroup* main() const;
    const FrameGroup* trace() const;
    std::vector<const FrameGroup*> dialogs() const;

    // The frame that input goes to: the topmost dialog, else the main frame
    // (the runner's "active window").
    const FrameGroup* active() const;

    // A pull-down (of the menu bar or a system menu) is open.
    bool menuOpen() const;

    // The main frame is active, no pull-down is open and the window's
    // `id` control of class `className` lies wholly on the desktop, so the
    // runner's `menu` and `sysmenu` commands can click it.
    bool mainControlReachable(std::string_view className, unsigned long id) const;

private:
    std::vector<ListedWindow> windows_;
    std::vector<FrameGroup> groups_;
};

bool onDesktop(const ListedWindow& w);

// Characters in a UTF-8 text (code points; the program's code page has one
// byte for each).
std::size_t characterCount(std::string_view utf8);

}  // namespace monkey
