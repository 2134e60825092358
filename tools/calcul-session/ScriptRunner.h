// Drives the program from a script: called whenever the program has nothing
// left to do, it carries out the script's next commands, printing what they
// ask for and feeding the input they describe to the backend.
#pragma once

#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/calcul-session/ScriptReader.h"

namespace session {

class ScriptRunner {
public:
    // Exit statuses of the runner itself; otherwise it exits with the
    // program's own status.
    static constexpr int kBadScript = 2;
    static constexpr int kStillRunning = 3;

    ScriptRunner(std::istream& script, std::ostream& out, std::ostream& err);

    // The backend's idle hook. Returns after pushing input (the program then
    // works until it is idle again); exits the process when the script is bad
    // or has ended while the program still runs.
    void onIdle(platform::HeadlessBackend& backend);

private:
    // True when the command pushed input and the program must settle first.
    bool execute(const Command& command, platform::HeadlessBackend& backend);

    bool startMenu(const MenuPath& path, platform::HeadlessBackend& backend);
    bool startSystemMenu(const SystemMenu& item, platform::HeadlessBackend& backend);
    void clickNextMenuItem(platform::HeadlessBackend& backend);
    void clickControl(ULONG id, bool buttonOnly, platform::HeadlessBackend& backend);
    void pushKey(const KeyChord& chord, platform::HeadlessBackend& backend);
    void pushText(const std::string& cp850, platform::HeadlessBackend& backend);

    void printText(ULONG id);
    void printState();
    void printWindows(const std::string& className);
    void printBeeps(platform::HeadlessBackend& backend);
    void writeShot(const std::string& file, const platform::HeadlessBackend& backend);
    void printPixel(LONG x, LONG y, const platform::HeadlessBackend& backend);

    [[noreturn]] void fail(const std::string& message);
    [[noreturn]] void finish(int status);

    std::istream& script_;
    std::ostream& out_;
    std::ostream& err_;
    int line_ = 0;
    // The rest of a menu path being chosen, one item per idle turn.
    std::deque<std::string> menuRest_;
    // Where the first click of a menu path went: a click that only closed a
    // menu already open is made once more, as a user would.
    std::optional<POINTL> menuRetry_;
};

}  // namespace session
