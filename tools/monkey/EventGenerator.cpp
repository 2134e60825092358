/*
 * Makes up the next script line for the runner, at random but steered by what is on the desktop.
 * next() first hands out lines queued by an earlier choice, then may work on the calculation
 * dialog, and otherwise draws a kind of event by weight and lets the method for that kind write
 * the line. Clicks, moves, keys and typing make do with the last view, while commands that name a
 * menu or control ask for a fresh one, because the runner ends the process when it cannot find its
 * target. Whatever the kind, the line goes through made(), which keeps the counts.
 */
#include "tools/monkey/EventGenerator.h"

#include <algorithm>
#include <span>
#include <vector>

namespace monkey {

namespace {

// Every key name the runner knows; the mnemonic letters and the keys that
// move through dialogs and menus come several times, so they come up more.
constexpr const char* kKeys[] = {
    "Tab",    "Tab",  "Enter", "Enter", "Esc",   "Esc", "Space", "Backspace", "Backspace", "Delete",
    "Insert", "Home", "End",   "Left",  "Right", "Up",  "Down",  "PageUp",    "PageDown",  "F1",
    "F2",     "F3",   "F4",    "F5",    "F6",    "F7",  "F8",    "F9",        "F10",       "F10",
    "Alt",    "Alt",  "Shift", "Ctrl",  "a",     "b",   "c",     "d",         "e",         "f",
    "g",      "h",    "i",     "j",     "k",     "l",   "m",     "n",         "o",         "p",
    "q",      "r",    "s",     "t",     "u",     "v",   "w",     "x",         "y",         "z",
    "0",      "1",    "2",     "3",     "4",     "5",   "6",     "7",         "8",         "9",
    "c",      "t",    "a",     "h",     "e",     "o",   "n",     "p",         "m",
};

// An entry listed twice is drawn twice as often: Shift+Home comes up in 2 of 8 draws.
constexpr const char* kEditKeys[] = {"Shift+Home", "Shift+Home", "Shift+End", "Backspace",
                                     "Delete",     "Tab",        "Home",      "End"};

constexpr const char* kModifiers[] = {"",           "Shift+",   "Ctrl+", "Alt+", "Ctrl+Shift+",
                                      "Alt+Shift+", "Ctrl+Alt+"};
// Matched by position with kModifiers, so both must change together. The weights add up to 100,
// and 55 of them go to no modifier.
constexpr unsigned kModifierWeights[] = {55, 14, 11, 15, 2, 2, 1};

// Pieces of typed text (UTF-8). Whole numbers and words that the C library
// reads specially come as one piece, single characters otherwise.
constexpr const char* kNumbers[] = {
    "3",
    "4",
    "-3",
    "1.5e2",
    "3,5",
    "1e308",
    "-1e308",
    "-8",
    "0.5",
    "1e40",
    "10",
    "50",
    "nan",
    "-nan",
    "inf",
    "-inf",
    "INFINITY",
    "0x1p3",
    "0x1.8p1",
    "1e-320",
    "4.9e-324",
    "2.2250738585072014e-308",
    "1.7976931348623157e308",
    "99999999999999999999999999999999",
    "-0",
    "1e39",
    "9.9999999e39",
    "1e-7",
    "-0.0000004",
    "  12",
    "+7",
    "1e",
    "1e+",
    ".5",
    "-.",
    "e5",
};
constexpr const char* kDigits = "0123456789";
// The draws in typed() use fixed lengths: 10 for the digits, 6 for these and 52 for the letters. A
// string that changes length needs its number changed there too.
constexpr const char* kSigns = ".eE-+,";
constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// In code page 850.
constexpr const char* kAccented[] = {"\u00e9", "\u00ea", "\u00c4", "\u00e7", "\u00fc", "\u00df",
                                     "\u00f1", "\u00a3", "\u00bd", "\u00b0", "\u00b5", "\u00ff"};
// Outside it: the runner drops them, as the real keyboard does.
constexpr const char* kForeign[] = {"\u20ac", "\u6f22", "\U0001F600", "\u03a9", "\u0149", "\u200b", "\u2013"};
constexpr const char* kAwkward[] = {"\"", "\\", "~", "#", " "};

// A path without a second text clicks only the bar item, which can leave its pull-down open for
// the events that follow.
constexpr const char* kMenuPaths[][2] = {
    {"~Calcul", "~Hypot\u00e9nuse"},
    {"~Calcul", "~Exposant"},
    {"~Aide", "\u00c4 ~propos/About..."},
    {"~Calcul", nullptr},
    {"~Aide", nullptr},
    {"~Termine", nullptr},
};
constexpr unsigned kMenuWeights[] = {34, 30, 16, 8, 7, 3};

constexpr const char* kSysMenuItems[] = {"~D\u00e9placement", "~Fermeture",      "~Restauration",
                                         "~Taille",           "R\u00e9d~uction", "~Agrandissement"};
// Matched by position with kSysMenuItems. The weights add up to 96, so "~Fermeture" comes up in
// about 2 of 96 draws.
constexpr unsigned kSysMenuWeights[] = {60, 2, 9, 9, 8, 8};

// Shares of the kinds, in the order of EventGenerator::Kind.
constexpr unsigned kKindWeights[] = {36, 8, 22, 14, 10, 2, 5, 3};

// Takes the array by reference, so its length comes from the type and the span always covers the
// whole table.
template <class T, std::size_t N>
std::span<const T> all(const T (&items)[N]) {
    return std::span<const T>(items, N);
}

long clamp(long v, long hi) {
    // The upper limit is exclusive: with hi 640, a value of 650 becomes 639, the last column.
    return std::clamp(v, 0L, hi - 1);
}

Point inside(Random& random, const ListedWindow& w, bool centre) {
    // A window without width or height has no range to draw from, so its centre is used. Both ways
    // the point is brought back onto the desktop: in a window at x 600 with width 100, a draw of
    // 650 becomes 639.
    if (centre || w.cx <= 0 || w.cy <= 0)
        return {clamp(w.x + w.cx / 2, DesktopView::kWidth), clamp(w.y + w.cy / 2, DesktopView::kHeight)};
    return {clamp(random.between(w.x, w.x + w.cx - 1), DesktopView::kWidth),
            clamp(random.between(w.y, w.y + w.cy - 1), DesktopView::kHeight)};
}

bool inCalculation(const DesktopView& view) {
    const FrameGroup* active = view.active();
    // The dialog is recognised by its frame id. The control ids 206, 207 and 230 used further down
    // are meant for this dialog only.
    return active && active->kind == FrameGroup::Kind::Dialog && active->frame.id == 201;
}

bool isPullDown(const ListedWindow& w) {
    return w.className == "Menu" && w.id != DesktopView::kMenuBarId;
}

}  // namespace

std::string scriptQuoted(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The names follow the order of Kind. Kind::Count has no name and must not be passed.
const char* EventGenerator::name(Kind kind) {
    constexpr const char* kNames[] = {"click", "move", "key", "type", "menu", "sysmenu", "press", "focus"};
    return kNames[static_cast<std::size_t>(kind)];
}

// A line is counted when it is handed out, not when it is queued, so queued lines that are never
// reached do not show in the counts.
std::string EventGenerator::made(Kind kind, std::string line) {
    ++counts_[static_cast<std::size_t>(kind)];
    return line;
}

std::string EventGenerator::next(const DesktopView& last, const std::function<const DesktopView&()>& fresh) {
    if (!queued_.empty()) {
        // Copied out of the queue, since pop_front() destroys the entry that a reference would
        // point to.
        const auto [kind, line] = queued_.front();
        queued_.pop_front();
        return made(kind, line);
    }
    // Calculations to look at: while the dialog is open, OK and new operands
    // typed over the old come often.
    if (inCalculation(last) && random_.chance(1, 6) && inCalculation(fresh())) {
        if (random_.chance(1, 2)) return made(Kind::Press, "press 230");
        // The focus line returned below goes first and these follow on the next calls: for
        // instance focus 206, key End, key Shift+Home, type "12.5". The new number thus replaces
        // the old text instead of being added to it.
        queued_.push_back({Kind::Key, "key End"});
        queued_.push_back({Kind::Key, "key Shift+Home"});
        queued_.push_back({Kind::Type, "type " + scriptQuoted(number())});
        return made(Kind::Focus, random_.chance(1, 2) ? "focus 206" : "focus 207");
    }
    switch (static_cast<Kind>(random_.weighted(all(kKindWeights)))) {
        case Kind::Click:
            return click(last, false);
        case Kind::Move:
            return click(last, true);
        case Kind::Key:
            return key(last);
        case Kind::Type:
            return typed(last);
        case Kind::Menu:
            return menu(fresh());
        case Kind::SysMenu:
            return sysMenu(fresh());
        case Kind::Press:
            return pressOrFocus(fresh(), true);
        // Focus leaves the switch for the return at the end. Count is never drawn, as it has no
        // weight.
        case Kind::Focus:
        case Kind::Count:
            break;
    }
    return pressOrFocus(fresh(), false);
}

std::string EventGenerator::pointed(Kind kind, Point p) {
    return made(kind, std::string(kind == Kind::Move ? "move " : "click ") + std::to_string(p.x) + " " +
                          std::to_string(p.y));
}

// Picks a point for a click or a move. An old view does no harm here, because a position on the
// desktop stays valid even when the window it was taken from has gone.
std::string EventGenerator::click(const DesktopView& view, bool moveOnly) {
    const Kind kind = moveOnly ? Kind::Move : Kind::Click;
    const FrameGroup* active = view.active();
    constexpr unsigned kAims[] = {35, 30, 35};  // a listed window, a hot area, anywhere
    switch (random_.weighted(all(kAims))) {
        case 0:
            if (!view.windows().empty()) {
                // Seven times in ten the window comes from the active frame's own group, otherwise
                // from the whole listing, which includes windows behind it.
                const bool ownWindow = active && !active->windows.empty() && random_.chance(7, 10);
                const ListedWindow& w = ownWindow
                                            ? random_.pick(std::span<const ListedWindow>(active->windows))
                                            : random_.pick(std::span<const ListedWindow>(view.windows()));
                return pointed(kind, inside(random_, w, random_.chance(1, 2)));
            }
            break;
        case 1: {
            // The menu bar and any open pull-down while the main window is the
            // active one; the dialog in front otherwise.
            std::vector<const ListedWindow*> hot;
            if (active && active->kind == FrameGroup::Kind::Main) {
                for (const auto& w : view.windows())
                    if (w.className == "Menu" || w.className == "SysMenu") hot.push_back(&w);
            }
            // Used when a dialog is in front, or when the main window is active but no menu window
            // is listed.
            if (hot.empty() && active) hot.push_back(&active->frame);
            if (!hot.empty()) {
                const ListedWindow* w = hot[random_.below(hot.size())];
                return pointed(kind, inside(random_, *w, false));
            }
            break;
        }
        default:
            break;
    }
    // Reached by the third aim, and by the first two when they find no window, so there is always
    // a point to give.
    return pointed(
        kind, {random_.between(0, DesktopView::kWidth - 1), random_.between(0, DesktopView::kHeight - 1)});
}

std::string EventGenerator::key(const DesktopView& view) {
    // Fields fill up to their limit: in the calculation dialog, keys that
    // make room come often, so later operands still get in.
    if (inCalculation(view) && random_.chance(3, 10))
        return made(Kind::Key, std::string("key ") + random_.pick(all(kEditKeys)));
    // Any prefix may meet any key, which gives lines such as "key Alt+F4" as well as a plain "key
    // Tab".
    const char* modifier = kModifiers[random_.weighted(all(kModifierWeights))];
    return made(Kind::Key, std::string("key ") + modifier + random_.pick(all(kKeys)));
}

std::string EventGenerator::typed(const DesktopView& view) {
    // Operands that make varied results: in the calculation dialog, half the
    // typing is a number.
    if (inCalculation(view) && random_.chance(1, 2)) {
        const std::string line = "type " + scriptQuoted(number());
        if (random_.chance(1, 2)) return made(Kind::Type, line);
        // In place of the whole text, as a user selects it and types over.
        queued_.push_back({Kind::Key, "key Shift+Home"});
        queued_.push_back({Kind::Type, line});
        return made(Kind::Key, "key End");
    }
    // Mostly short, now and then long enough to meet the field's limit.
    const long pieces = random_.chance(1, 10) ? random_.between(16, 40) : random_.between(1, 8);
    std::string text;
    for (long i = 0; i < pieces; ++i) {
        // Weights for the cases below, in order, with the last one under default. They add up to
        // 89, so a digit is drawn in 40 of 89 turns.
        constexpr unsigned kPools[] = {40, 14, 8, 10, 8, 6, 3};
        switch (random_.weighted(all(kPools))) {
            case 0:
                text += kDigits[random_.below(10)];
                break;
            case 1:
                text += kSigns[random_.below(6)];
                break;
            case 2:
                text += random_.pick(all(kNumbers));
                break;
            case 3:
                text += kLetters[random_.below(52)];
                break;
            case 4:
                text += random_.pick(all(kAccented));
                break;
            case 5:
                text += random_.pick(all(kForeign));
                break;
            default:
                text += random_.pick(all(kAwkward));
                break;
        }
    }
    return made(Kind::Type, "type " + scriptQuoted(text));
}

// Either takes a ready-made number or builds one from an optional sign, digits, an optional
// fraction and an optional exponent, for example -407.25e-12. The point may have no digits after
// it, as in "12.".
std::string EventGenerator::number() {
    if (random_.chance(3, 10)) return random_.pick(all(kNumbers));
    std::string text = random_.chance(3, 10) ? "-" : "";
    // The inner draw sets the upper limit: one time in five it is 40 digits, more than a double
    // can hold exactly, otherwise 6.
    const long whole = random_.between(1, random_.chance(1, 5) ? 40 : 6);
    for (long i = 0; i < whole; ++i) text += kDigits[random_.below(10)];
    if (random_.chance(1, 2)) {
        text += '.';
        for (long i = random_.between(0, 10); i > 0; --i) text += kDigits[random_.below(10)];
    }
    if (random_.chance(2, 5)) {
        text += random_.chance(1, 2) ? "e" : "e-";
        // Exponents run to 400, past the limit of a double at about 1e308, so some numbers
        // overflow and, with "e-", some vanish to zero.
        text += std::to_string(random_.between(0, 400));
    }
    return text;
}

std::string EventGenerator::menu(const DesktopView& view) {
    // When the bar cannot be clicked, a plain click takes the place of the command. It is counted
    // as a click, so the menu count holds only real menu lines.
    if (!view.mainControlReachable("Menu", DesktopView::kMenuBarId)) return click(view, false);
    const auto& path = kMenuPaths[random_.weighted(all(kMenuWeights))];
    std::string line = "menu " + scriptQuoted(path[0]);
    if (path[1]) {
        line += ' ';
        line += scriptQuoted(path[1]);
    }
    return made(Kind::Menu, line);
}

std::string EventGenerator::sysMenu(const DesktopView& view) {
    // The same rule as in menu(): the button must be reachable in the main window, or a click is
    // made instead.
    if (!view.mainControlReachable("SysMenu", DesktopView::kSysMenuId)) return click(view, false);
    return made(Kind::SysMenu,
                "sysmenu " + scriptQuoted(kSysMenuItems[random_.weighted(all(kSysMenuWeights))]));
}

std::string EventGenerator::pressOrFocus(const DesktopView& view, bool press) {
    const FrameGroup* active = view.active();
    std::vector<unsigned long> ids;
    if (active) {
        for (const auto& w : active->windows)
            if (press ? w.className == "Button" : !isPullDown(w)) ids.push_back(w.id);
    }
    // This also covers the case of no active frame, so `active` can be used without a check below.
    if (ids.empty()) return click(view, false);
    // OK more often than the others, for results to look at.
    if (press && active->frame.id == 201 && random_.chance(1, 2)) return made(Kind::Press, "press 230");
    const unsigned long id = ids[random_.below(ids.size())];
    return made(press ? Kind::Press : Kind::Focus,
                std::string(press ? "press " : "focus ") + std::to_string(id));
}

}  // namespace monkey
