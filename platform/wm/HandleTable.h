// Objects named by 32-bit handles: a slot (low 16 bits) and that slot's
// generation (high 16 bits, never 0, so no handle looks like a pseudo handle
// or NULLHANDLE). A freed slot is reused under the next generation, so an old
// handle never names the new occupant; a slot whose generation has reached
// its last value is retired instead of wrapping round to an old handle.
// Windows and presentation spaces are both kept this way.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace platform {

template <class T>
class HandleTable {
public:
    static constexpr std::size_t kMaxSlots = 0xFFFF;

    static constexpr std::uint16_t slotOf(ULONG h) { return static_cast<std::uint16_t>(h & 0xFFFFu); }
    static constexpr std::uint16_t generationOf(ULONG h) { return static_cast<std::uint16_t>(h >> 16); }

    // Stores what make(handle) returns under a fresh handle and gives the
    // handle; 0 when every slot is taken or retired.
    template <class Make>
    ULONG add(Make&& make) {
        std::uint16_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            slot = static_cast<std::uint16_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        assert(s.generation < kLastGeneration && "a retired slot was handed out again");
        ++s.generation;
        const ULONG h = (static_cast<ULONG>(s.generation) << 16) | slot;
        s.object = std::forward<Make>(make)(h);
        assert(s.object && "HandleTable::add: make() gave no object");
        ++live_;
        return h;
    }

    // The object a handle names; null for a stale, foreign or null handle.
    T* find(ULONG h) const {
        const std::uint16_t slot = slotOf(h), gen = generationOf(h);
        if (gen == 0 || slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == gen ? s.object.get() : nullptr;
    }

    // Makes the handle stale and hands the object back (null for a stale
    // handle), so that the caller decides when it is freed.
    std::unique_ptr<T> release(ULONG h) {
        if (!find(h)) return nullptr;
        const std::uint16_t slot = slotOf(h);
        Slot& s = slots_[slot];
        std::unique_ptr<T> out = std::move(s.object);
        if (s.generation < kLastGeneration) free_.push_back(slot);
        --live_;
        return out;
    }

    // Every live object, in slot order.
    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.object) f(*s.object);
    }

    std::size_t size() const { return live_; }

    // Frees every object; the generations stay, so no old handle comes back.
    void clear() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (!s.object) continue;
            s.object.reset();
            if (s.generation < kLastGeneration) free_.push_back(static_cast<std::uint16_t>(i));
        }
        live_ = 0;
    }

private:
    static constexpr std::uint16_t kLastGeneration = 0xFFFF;
    struct Slot {
        std::uint16_t generation = 0;
        std::unique_ptr<T> object;
    };

    std::vector<Slot> slots_;
    std::vector<std::uint16_t> free_;  // reused last freed first
    std::size_t live_ = 0;
};

}  // namespace platform
