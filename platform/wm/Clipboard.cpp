/*
 * Looks up the current session on each call and hands the text straight to its backend, keeping no
 * copy.
 */
#include "platform/wm/Clipboard.h"

#include "platform/backend/Backend.h"
#include "platform/wm/Session.h"

namespace platform::clipboard {

std::string text() {
    Session* s = Session::current();
    return s ? s->backend().clipboardText() : std::string();
}

void setText(std::string_view cp850) {
    if (Session* s = Session::current()) s->backend().setClipboardText(cp850);
}

}  // namespace platform::clipboard
