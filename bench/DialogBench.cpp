// What a dialog costs: loading the calculation dialog (template 200) and
// showing it until it is painted and the loop waits for input, and typing
// one character into its X field with the repaint that follows.
//
// "First" means the first dialog of a run: nothing of the text layer is
// loaded or rendered yet. Font faces and glyphs live for the whole process,
// so those cases run in a fresh copy of this program each time (started
// with CALCUL_DIALOG_BENCH_CHILD set, where a probe is the only case) and
// report the time it measured.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/controls/Dialog.h"
#include "platform/text/Font.h"
#include "platform/wm/Session.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using platform::InputEvent;

constexpr ULONG kCalcDialog = 200;
constexpr const char* kChildVariable = "CALCUL_DIALOG_BENCH_CHILD";

platform::HeadlessBackend& headless() {
    return dynamic_cast<platform::HeadlessBackend&>(platform::Session::current()->backend());
}

void pump(HAB hab) {
    QMSG q{};
    while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        if (q.msg != WM_QUIT) WinDispatchMsg(hab, &q);
}

// One session for the length of a case.
class SessionScope {
public:
    SessionScope() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {}
    ~SessionScope() {
        if (hmq_) WinDestroyMsgQueue(hmq_);
        if (hab_) WinTerminate(hab_);
    }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
    HAB hab() const { return hab_; }

private:
    HAB hab_;
    HMQ hmq_;
};

// Opens the dialog and returns the time from the call to the moment the
// loop first waits for input (everything painted and presented); Esc then
// closes it, untimed. Nothing when the dialog did not come up.
std::optional<double> timeDialogShow() {
    Clock::time_point start, shown;
    bool reached = false;
    headless().setIdleHook([&](platform::HeadlessBackend& b) {
        if (reached) return;
        shown = Clock::now();
        reached = true;
        b.pushEvent({InputEvent::Kind::KeyDown, 0, 0, 1, VK_ESC, 0, 0});
    });
    start = Clock::now();
    const ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, 0, kCalcDialog, nullptr);
    headless().setIdleHook({});
    if (!reached || result != DID_CANCEL) return std::nullopt;
    return std::chrono::duration<double>(shown - start).count();
}

// --- the fresh-process cases ----------------------------------------------------

// In the child the probe is the only case there is; it writes the seconds
// it measured to descriptor 3, where the parent listens. It is registered
// only there, so it never shows among the results.
constexpr int kResultDescriptor = 3;

void childProbe(benchmark::State& state, std::string mode) {
    std::optional<double> seconds;
    for (auto _ : state) {
        SessionScope session;
        if (mode == "fonts-loaded") {
            // Faces opened, no glyph drawn yet.
            benchmark::DoNotOptimize(&platform::text::Font::system());
        }
        seconds = timeDialogShow();
    }
    const std::string line = std::to_string(seconds.value_or(-1.0)) + "\n";
    if (write(kResultDescriptor, line.data(), line.size()) < 0) state.SkipWithError("no one listens");
}

const bool probeRegistered = [] {
    const char* mode = std::getenv(kChildVariable);
    if (!mode) return false;
    benchmark::RegisterBenchmark("DialogChildProbe", childProbe, std::string(mode))->Iterations(1);
    return true;
}();

std::optional<double> runChild(const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end may itself be descriptor 3: closed before the write end
    // is put there.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kResultDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::string variable = std::string(kChildVariable) + "=" + mode;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--benchmark_filter=^DialogChildProbe/";
    char* argv[] = {self, filter, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buffer[64];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return std::nullopt;
    const double seconds = std::strtod(out.c_str(), nullptr);
    return seconds >= 0 ? std::optional<double>(seconds) : std::nullopt;
}

void freshProcessCase(benchmark::State& state, const char* mode) {
    benchmark::DoNotOptimize(probeRegistered);
    for (auto _ : state) {
        const std::optional<double> seconds = runChild(mode);
        if (!seconds) {
            state.SkipWithError("the child process did not show the dialog");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}

// The first dialog of a run: faces opened and every glyph rendered on the way.
void BM_DialogShow_FirstOfRun(benchmark::State& state) {
    freshProcessCase(state, "first");
}
BENCHMARK(BM_DialogShow_FirstOfRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Faces already open, glyph cache still empty.
void BM_DialogShow_ColdGlyphCache(benchmark::State& state) {
    freshProcessCase(state, "fonts-loaded");
}
BENCHMARK(BM_DialogShow_ColdGlyphCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// --- in this process, everything warm ----------------------------------------------

// The second and every later time: the template, faces and glyphs are known.
void BM_DialogShow_Again(benchmark::State& state) {
    SessionScope session;
    if (!timeDialogShow()) {
        state.SkipWithError("the dialog did not come up");
        return;
    }
    for (auto _ : state) {
        const std::optional<double> seconds = timeDialogShow();
        if (!seconds) {
            state.SkipWithError("the dialog did not come up");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_DialogShow_Again)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One character typed into field X of the shown dialog: WM_CHAR, the new
// window text, and the field's repaint. The field is emptied (untimed) before
// it reaches its 32-character limit.
void BM_TypeCharacterIntoEntryField(benchmark::State& state) {
    SessionScope session;
    std::optional<platform::Dialog::Built> built = platform::Dialog::build(
        HWND_DESKTOP, HWND_DESKTOP, nullptr, *platform::ResourceRegistry::instance().dialog(kCalcDialog));
    if (!built) {
        state.SkipWithError("the dialog could not be built");
        return;
    }
    WinShowWindow(built->frame, TRUE);
    const HWND field = WinWindowFromID(built->frame, 206);
    WinSetFocus(HWND_DESKTOP, field);
    pump(session.hab());
    int length = 0;
    for (auto _ : state) {
        headless().pushEvent({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, '7'});
        pump(session.hab());
        platform::Session::current()->present();
        if (++length == 30) {
            state.PauseTiming();
            WinSetWindowText(field, "");
            pump(session.hab());
            length = 0;
            state.ResumeTiming();
        }
    }
    WinDestroyWindow(built->frame);
}
BENCHMARK(BM_TypeCharacterIntoEntryField)->Unit(benchmark::kMicrosecond);

}  // namespace
