/*
 * Judges what the program under test has printed, without talking to the program itself.
 * parseState turns the state line into a ProgramState, checkState looks at its mode, and checkView
 * goes over a parsed listing, handing a dialog with id 201 on for a closer look at its fields.
 * Nothing is kept between calls. Each check stops at its first failure, so the order of the tests
 * decides which description is reported.
 */
#include "tools/monkey/Invariants.h"

#include <cctype>
#include <charconv>

namespace monkey {

namespace {

// The longest text that isResultText accepts: a minus sign, 41 characters of digits and point,
// then e+NNN, so 1 + 41 + 5 = 47.
constexpr std::size_t kResultLimit = 47;
constexpr std::size_t kOperandLimit = 32;  // the entry field's default text limit

// Gives 0 when `from` is at or past the end, so a caller may probe a position before it knows that
// one exists.
std::size_t digitRun(std::string_view s, std::size_t from) {
    std::size_t i = from;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
}

bool allZeros(std::string_view s) {
    for (const char c : s)
        if (c != '0' && c != '.') return false;
    return true;
}

// The length test comes first because it makes the fixed positions valid. One digit, the point and
// 39 decimals fill positions 0 to 40, so the `e` is at 41 and the exponent starts at 43.
bool isExponentForm(std::string_view t) {
    // d.ddd…(39)e+NN or e+NNN
    if (t.size() < 45 || digitRun(t, 0) != 1 || t[1] != '.' || digitRun(t, 2) != 39) return false;
    if (t[41] != 'e' || t[42] != '+') return false;
    const std::size_t exponent = digitRun(t, 43);
    return (exponent == 2 || exponent == 3) && 43 + exponent == t.size() && t[43] != '0';
}

bool isFixedForm(std::string_view t) {
    const std::size_t whole = digitRun(t, 0);
    if (whole == 0 || whole > 40) return false;
    if (whole > 1 && t[0] == '0') return false;
    if (whole == t.size()) return whole == 40;
    if (t[whole] != '.') return false;
    const std::size_t decimals = digitRun(t, whole + 1);
    if (whole + 1 + decimals != t.size()) return false;
    // Whole digits and decimals share 40 places: 34 whole digits leave 6 decimals, 37 leave 3, and
    // 40 leave no room even for the point.
    return decimals == (whole <= 34 ? 6 : 40 - whole) && decimals > 0;
}

std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

Failure checkCalculationDialog(const FrameGroup& dialog, const ProgramState* state) {
    // A heading or field that is not in the listing is passed over, not reported.
    if (const ListedWindow* heading = state ? dialog.find("Static", 250) : nullptr) {
        const char* expected = state->hypote == 0 ? "hypot\u00e9nuse" : "Exposant";
        if (heading->text != expected)
            return "the dialog's heading is " + quote(heading->text) + " in mode " +
                   std::to_string(state->hypote);
    }
    for (const unsigned long id : {206ul, 207ul}) {
        const ListedWindow* field = dialog.find("EntryField", id);
        if (field && characterCount(field->text) > kOperandLimit)
            return "field " + std::to_string(id) + " holds " + std::to_string(characterCount(field->text)) +
                   " characters, past its limit of 32: " + quote(field->text);
    }
    const ListedWindow* result = dialog.find("EntryField", 212);
    if (!result) return Failure{};
    if (characterCount(result->text) > kResultLimit)
        return "the result field holds " + std::to_string(characterCount(result->text)) +
               " characters: " + quote(result->text);
    if (!result->text.empty() && !isResultText(result->text))
        return "the result field holds a text the calculation cannot write: " + quote(result->text);
    return Failure{};
}

}  // namespace

std::optional<ProgramState> parseState(std::string_view line) {
    constexpr std::string_view kPrefix = "hypote=";
    if (!line.starts_with(kPrefix)) return std::nullopt;
    ProgramState state;
    state.line = std::string(line);
    const char* first = line.data() + kPrefix.size();
    const char* last = line.data() + line.size();
    // An overflow comes back in ec. The number must be followed by a space: "hypote=1 H=3" gives
    // 1, while "hypote=1" alone and "hypote=1x" are refused.
    const auto [end, ec] = std::from_chars(first, last, state.hypote);
    if (ec != std::errc() || end == last || *end != ' ') return std::nullopt;
    return state;
}

Failure checkState(const ProgramState& state) {
    // parseState lets through whatever fits a long, so a mode such as -5 is caught only here.
    if (state.hypote != 0 && state.hypote != 1)
        return "the mode is " + std::to_string(state.hypote) + ": " + state.line;
    return Failure{};
}

Failure checkView(const DesktopView& view, const ProgramState* state) {
    int mains = 0;
    for (const FrameGroup& g : view.groups())
        if (g.kind == FrameGroup::Kind::Main) ++mains;
    if (mains != 1) return std::to_string(mains) + " main windows are shown";

    const auto dialogs = view.dialogs();
    if (dialogs.size() > 1) {
        std::string names;
        for (const FrameGroup* d : dialogs) {
            names += ' ';
            names += quote(d->frame.text);
        }
        return std::to_string(dialogs.size()) + " dialogs are open:" + names;
    }
    if (state && view.trace() && state->hypote != 0)
        return "the trace window is shown in mode " + std::to_string(state->hypote);
    for (const FrameGroup* d : dialogs)
        if (d->frame.id == 201)
            if (Failure f = checkCalculationDialog(*d, state)) return f;
    return Failure{};
}

bool isResultText(std::string_view text) {
    if (text == "+INF" || text == "-INF" || text == "+NAN" || text == "-NAN") return true;
    std::string_view t = text;
    const bool negative = t.starts_with('-');
    if (negative) t.remove_prefix(1);
    if (isExponentForm(t)) return true;
    // "-0.000000" is refused, while "0.000000" and "-0.500000" pass.
    return isFixedForm(t) && !(negative && allZeros(t));
}

}  // namespace monkey
