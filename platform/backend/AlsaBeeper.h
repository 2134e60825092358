// Beeps through ALSA's default device, with nothing of the sound stack in
// the process until the first beep: libasound is opened with dlopen then,
// and the device is closed again whenever the program goes idle (close()),
// so that no sound thread wakes while nothing plays. Every desktop's sound
// server (PulseAudio, PipeWire) is reachable through ALSA's default device.
//
// A run of tones takes the sum of their durations (ToneSchedule): opening
// the device is counted against the first tone, and each tone's samples are
// cut to the time that is left. Without libasound or a device, the beep waits silently;
// a failed open is not tried again. Nothing is written on stderr.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Platform.h"
#include "platform/backend/ToneSchedule.h"

namespace platform {

class AlsaBeeper {
public:
    AlsaBeeper();
    ~AlsaBeeper();
    AlsaBeeper(const AlsaBeeper&) = delete;
    AlsaBeeper& operator=(const AlsaBeeper&) = delete;

    // A square wave of `hz` (0: silence) for `ms`; returns when it has ended.
    void play(ULONG hz, ULONG ms);

    // Lets what is queued play out and closes the device; the next play()
    // opens it again. Does nothing when it is not open.
    void close();

    bool libraryLoaded() const { return api_ != nullptr; }
    bool deviceOpen() const { return pcm_ != nullptr; }

private:
    struct Api;
    bool open();
    void write(ULONG hz, std::uint64_t frames);

    std::unique_ptr<Api> api_;  // null until libasound is opened
    void* pcm_ = nullptr;
    bool unavailable_ = false;
    unsigned rate_ = 48000;
    ToneSchedule tones_;
};

}  // namespace platform
