// What must hold after any sequence of input, checked on what the runner
// prints. Each check gives the failure's description, or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/monkey/DesktopView.h"

namespace monkey {

// The `state` line: hypote=H x=X y=Y resultat=R.
struct ProgramState {
    long hypote = 0;
    std::string line;
};

std::optional<ProgramState> parseState(std::string_view line);

using Failure = std::optional<std::string>;

// The mode is 0 or 1.
Failure checkState(const ProgramState& state);

// At most one dialog open; the main frame there; the trace window shown only
// in the hypotenuse mode; in the calculation dialog, a heading that matches
// the mode, operands within the entry field's limit and a result field that
// is empty or a result text of at most 47 characters. Without a state (none
// read since the last input) the checks that need the mode are left out.
Failure checkView(const DesktopView& view, const ProgramState* state);

// A text that the calculation can write: "%f" of a double under its rules
// (at most 40 digits, six decimals while they fit, exponent form from 1e40,
// no "-" on a zero) or a signed INF or NAN.
bool isResultText(std::string_view text);

}  // namespace monkey
