// posix_spawn wants argument and environment lists as null-terminated
// arrays of char*; these point into strings the caller keeps alive.
#pragma once

#include <string>
#include <vector>

inline std::vector<char*> nullTerminated(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}
