// calcul_beep: how long the seven tones of "Aide" take through the X11
// backend's beeper (ALSA's default device, opened at the first tone and
// closed again when the program goes idle, as between two presses), and
// whether the sound library is loaded only by the first beep.
//
//   calcul_beep [--rows] [--presses N] [LABEL]
//
// Each press plays 100·i Hz for 20·i ms, i = 1..7 (560 ms in all), then
// closes the device. --rows prints Markdown table rows for bench/run-all.sh.
// Exit status 0 when every press took 560 ± 30 ms and libasound was not
// mapped before the first beep, 1 otherwise.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/AlsaBeeper.h"

namespace {

bool mapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool rows = false;
    int presses = 5;
    std::string label = "ALSA default device";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rows") {
            rows = true;
        } else if (a == "--presses" && i + 1 < argc) {
            presses = std::max(1, std::atoi(argv[++i]));
        } else {
            label = a;
        }
    }
    const bool loadedBefore = mapped("libasound");
    platform::AlsaBeeper beeper;
    std::vector<double> totals;
    bool opened = false;
    for (int p = 0; p < presses; ++p) {
        const auto t0 = std::chrono::steady_clock::now();
        for (ULONG i = 1; i <= 7; ++i) {
            beeper.play(100 * i, 20 * i);
            opened = opened || beeper.deviceOpen();
        }
        totals.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        beeper.close();  // what the backend does before it waits
    }
    const bool loadedAfter = mapped("libasound");
    double worst = 0;
    bool ok = !loadedBefore;
    for (const double t : totals) {
        ok = ok && t >= 530 && t <= 590;
        worst = std::max(worst, std::abs(t - 560));
    }
    std::string later;
    for (std::size_t i = 1; i < totals.size(); ++i)
        later += (i > 1 ? ", " : "") + std::to_string(static_cast<int>(totals[i] + 0.5));
    // Missed by how far the worst press is outside 560 ± 30 ms, or because
    // the library was there before the first beep.
    const std::string verdict =
        ok           ? "pass"
        : worst > 30 ? "**missed** by " + std::to_string(static_cast<int>(worst - 30 + 0.5)) + " ms"
                     : "**missed**: libasound mapped before the first beep";
    if (rows) {
        std::printf(
            "| beep: the seven tones of \"Aide\", %s (device %s; first press; later presses) | %.0f ms; %s "
            "ms "
            "| 560 ± 30 ms | %s |\n",
            label.c_str(), opened ? "opened" : "missing, silent", totals.front(), later.c_str(),
            verdict.c_str());
        std::printf("| beep: libasound mapped before the first beep; after | %s; %s | no; yes | %s |\n",
                    loadedBefore ? "yes" : "no", loadedAfter ? "yes" : "no",
                    !loadedBefore && loadedAfter ? "pass" : "**missed**");
    } else {
        std::printf(
            "%s: device %s, first press %.1f ms, later %s ms, worst off by %.1f ms; libasound before %s, "
            "after %s\n",
            label.c_str(), opened ? "opened" : "missing", totals.front(), later.c_str(), worst,
            loadedBefore ? "yes" : "no", loadedAfter ? "yes" : "no");
    }
    return ok ? 0 : 1;
}
