// WinInitialize and WinTerminate: the top of the windowing layer. A session
// starts on the backend the executable links (createDefaultBackend, told the
// boxed desktop's size) with the desktop and the built-in classes of the
// control kit, so the window manager below knows neither.
#include <memory>

#include "platform/Startup.h"

#include "platform/Platform.h"
#include "platform/backend/Backend.h"
#include "platform/controls/BuiltinClasses.h"
#include "platform/controls/ControlSemantics.h"
#include "platform/wm/Session.h"

using platform::Session;

namespace {
std::unique_ptr<Session>& ownedSession() {
    static std::unique_ptr<Session> owned;
    return owned;
}
}  // namespace

HAB WinInitialize(ULONG /*flOptions*/) {
    if (Session::current()) return 0;  // one per program
    return platform::startSession(platform::createDefaultBackend(Session::kBoxedDesktop));
}

HAB platform::startSession(std::unique_ptr<Backend> backend) {
    if (Session::current() || !backend) return 0;
    ownedSession() =
        std::make_unique<Session>(std::move(backend), platform::desktopClass(), platform::builtinClasses());
    ownedSession()->painting().semantics().setDescriber(&platform::describeControl);
    return ownedSession()->hab();
}

BOOL WinTerminate(HAB hab) {
    Session* s = Session::current();
    if (!s || hab != s->hab() || ownedSession().get() != s) return FALSE;
    ownedSession().reset();
    return TRUE;
}
