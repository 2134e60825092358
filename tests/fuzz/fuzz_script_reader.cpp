// The calcul-session line reader on arbitrary lines: it must give a command
// or an error for anything, never crash, hang or misbehave, and give the
// same answer when asked twice. Key names go through parseKey as well.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/calcul-session/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const session::ParseResult first = session::parseLine(line);
    const session::ParseResult second = session::parseLine(line);
    if (first.index() != second.index()) std::abort();
    if (const auto* a = std::get_if<session::Command>(&first)) {
        if (a->index() != std::get<session::Command>(second).index()) std::abort();
    }
    const auto key = session::parseKey(line);
    if (const auto* chord = std::get_if<session::KeyChord>(&key)) {
        // A chord names something: a virtual key or a character.
        if (chord->vk == VK_NONE && chord->ch == 0) std::abort();
    }
    return 0;
}
