// Makes up the monkey's input, one script line at a time: clicks and moves
// anywhere on the desktop (a good share of them aimed at the windows it
// last saw, the menu bar and the open dialog), keys and chords from the
// runner's list, typed text with characters in and out of the code page,
// menu paths, system-menu items, buttons and controls by id.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "tools/monkey/DesktopView.h"
#include "tools/monkey/Random.h"

namespace monkey {

struct Point {
    long x, y;
};

class EventGenerator {
public:
    enum class Kind { Click, Move, Key, Type, Menu, SysMenu, Press, Focus, Count };

    explicit EventGenerator(Random& random) : random_(random) {}

    // The next input line. `last` is the listing seen most recently; the
    // commands that the runner can carry out only in some states (a menu
    // path, a button by id) first ask `fresh` for a listing taken now, and
    // turn into a click when the state does not allow them.
    std::string next(const DesktopView& last, const std::function<const DesktopView&()>& fresh);

    // How many lines of each kind were made.
    const std::array<std::uint64_t, static_cast<std::size_t>(Kind::Count)>& counts() const { return counts_; }

    static const char* name(Kind kind);

private:
    std::string click(const DesktopView& view, bool moveOnly);
    std::string key(const DesktopView& view);
    std::string typed(const DesktopView& view);
    std::string number();
    std::string menu(const DesktopView& view);
    std::string sysMenu(const DesktopView& view);
    std::string pressOrFocus(const DesktopView& view, bool press);

    std::string made(Kind kind, std::string line);
    std::string pointed(Kind kind, Point p);

    Random& random_;
    // Lines of a sequence begun, sent before anything new. Keys and typing
    // only: they can be carried out in any state.
    std::deque<std::pair<Kind, std::string>> queued_;
    std::array<std::uint64_t, static_cast<std::size_t>(Kind::Count)> counts_{};
};

// A text as the script quotes it: in double quotes, with \" and \\.
std::string scriptQuoted(const std::string& utf8);

}  // namespace monkey
