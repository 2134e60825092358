// The host's clipboard as text in code page 850, for the controls that cut,
// copy and paste. There is no clipboard without a session: reading gives
// nothing and writing is ignored.
#pragma once

#include <string>
#include <string_view>

namespace platform::clipboard {

std::string text();
void setText(std::string_view cp850);

}  // namespace platform::clipboard
