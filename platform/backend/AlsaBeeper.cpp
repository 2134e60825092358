#include "platform/backend/AlsaBeeper.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/backend/SharedLibrary.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// ALSA and its plugins report a missing device through this handler; for us
// that is an answer, not something to print.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

constexpr std::int16_t kAmplitude = 6000;
// About 60 ms queued ahead: the tone ends close to when play() returns, and
// the gap between two tones never empties the device.
constexpr unsigned kLatencyUs = 60000;
constexpr unsigned kLeadMs = 20;

}  // namespace

// The few functions of libasound we call, looked up when it is opened.
struct AlsaBeeper::Api {
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_state) state = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_drain) drain = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;

    bool load(const SharedLibrary& library) {
        return library.find(open, "snd_pcm_open") && library.find(setParams, "snd_pcm_set_params") &&
               library.find(writei, "snd_pcm_writei") && library.find(recover, "snd_pcm_recover") &&
               library.find(state, "snd_pcm_state") && library.find(start, "snd_pcm_start") &&
               library.find(drain, "snd_pcm_drain") && library.find(close, "snd_pcm_close") &&
               library.find(setErrorHandler, "snd_lib_error_set_handler");
    }
};

AlsaBeeper::AlsaBeeper() = default;

AlsaBeeper::~AlsaBeeper() {
    close();
    // libasound stays mapped: its plugins register handlers at exit.
}

bool AlsaBeeper::open() {
    if (pcm_ != nullptr) return true;
    if (unavailable_) return false;
    if (api_ == nullptr) {
        const SharedLibrary::Opened library = SharedLibrary::open({"libasound.so.2"});
        auto api = std::make_unique<Api>();
        if (!library || !api->load(*library.library)) {
            unavailable_ = true;
            return false;
        }
        api_ = std::move(api);
        api_->setErrorHandler(quietAlsaError);
    }
    snd_pcm_t* pcm = nullptr;
    if (api_->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        unavailable_ = true;
        return false;
    }
    // Resampling allowed: ALSA converts to whatever the device takes.
    if (api_->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate_, 1, kLatencyUs) <
        0) {
        api_->close(pcm);
        unavailable_ = true;
        return false;
    }
    pcm_ = pcm;
    return true;
}

void AlsaBeeper::write(ULONG hz, std::uint64_t frames) {
    auto* pcm = static_cast<snd_pcm_t*>(pcm_);
    // Past the sample rate a square wave is only aliasing; the cap also keeps
    // the phase arithmetic far from overflow.
    const std::uint64_t tone = std::min<std::uint64_t>(hz, rate_);
    std::vector<std::int16_t> chunk(rate_ / 50);  // 20 ms
    std::uint64_t done = 0;
    while (done < frames) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), frames - done);
        for (std::uint64_t i = 0; i < n; ++i) {
            // Which half-period the sample falls in, from the exact ratio.
            const bool high = ((done + i) * 2 * tone / rate_) % 2 == 0;
            chunk[static_cast<std::size_t>(i)] = tone == 0 ? 0
                                                 : high    ? kAmplitude
                                                           : static_cast<std::int16_t>(-kAmplitude);
        }
        snd_pcm_sframes_t written = api_->writei(pcm, chunk.data(), n);
        if (written < 0) {
            // An underrun between two tones: start again where we are.
            if (api_->recover(pcm, static_cast<int>(written), 1) < 0) return;
            written = api_->writei(pcm, chunk.data(), n);
            if (written < 0) return;
        }
        // The device starts by itself only once its buffer is full; a tone
        // shorter than the buffer must be started by hand.
        if (api_->state(pcm) == SND_PCM_STATE_PREPARED) api_->start(pcm);
        done += static_cast<std::uint64_t>(written);
    }
}

namespace {

std::uint64_t nowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

}  // namespace

void AlsaBeeper::play(ULONG hz, ULONG ms) {
    // The run's schedule, not the call, says when the tone ends: opening the
    // device comes out of the first tone, a late return out of the next.
    const Clock::time_point end{std::chrono::milliseconds(tones_.begin(nowMs(), ms))};
    if (hz != 0 && ms != 0 && open()) {
        // A device just started gets a little silence first, so that it
        // stays that far ahead of the clock: the next tone, written when
        // this one's time is up, then finds samples still queued.
        if (api_->state(static_cast<snd_pcm_t*>(pcm_)) == SND_PCM_STATE_PREPARED)
            write(0, rate_ * kLeadMs / 1000);
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
        if (left > 0) write(hz, static_cast<std::uint64_t>(left) * rate_ / 1000000);
    }
    std::this_thread::sleep_until(end);
    tones_.ended(nowMs());
}

void AlsaBeeper::close() {
    if (pcm_ == nullptr) return;
    auto* pcm = static_cast<snd_pcm_t*>(pcm_);
    api_->drain(pcm);
    api_->close(pcm);
    pcm_ = nullptr;
}

}  // namespace platform
