// The one base service the program calls.
#include "platform/wm/Session.h"

namespace {
constexpr ULONG kLowestFrequency = 37;
constexpr ULONG kHighestFrequency = 32767;
}  // namespace

APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration) {
    if (ulFrequency < kLowestFrequency || ulFrequency > kHighestFrequency) return ERROR_INVALID_FREQUENCY;
    // Without a session there is no speaker to play on; the tone is simply
    // not heard, as on a machine without one.
    if (platform::Session* s = platform::Session::current()) s->backend().beep(ulFrequency, ulDuration);
    return NO_ERROR;
}
