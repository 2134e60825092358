/*
 * Converts a text picture to an icon's colour and mask arrays, taking the first string as the top
 * row.
 */
#include "platform/graphics/Icon.h"

#include <cassert>
#include <cstring>

namespace platform {

IconTemplate iconFromPicture(ULONG id, const char* const (&rows)[IconTemplate::kSize]) {
    IconTemplate icon;
    icon.id = id;
    for (int r = 0; r < IconTemplate::kSize; ++r) {
        assert(std::strlen(rows[r]) == IconTemplate::kSize && "icon picture rows are 32 characters");
        for (int c = 0; c < IconTemplate::kSize; ++c) {
            const char ch = rows[r][c];
            if (ch >= '0' && ch <= '9') {
                icon.colour[r][c] = static_cast<UCHAR>(ch - '0');
                icon.opaque[r][c] = true;
            } else if (ch >= 'A' && ch <= 'F') {
                // 'C' gives 2 + 10 = 12.
                icon.colour[r][c] = static_cast<UCHAR>(ch - 'A' + 10);
                icon.opaque[r][c] = true;
            } else {
                // Nothing is stored here: the pixel keeps colour 0 and stays transparent.
                // Lowercase 'a' to 'f' are not digits here and fail the assertion.
                assert(ch == '.' && "icon pictures use '.', 0-9 and A-F");
            }
        }
    }
    return icon;
}

}  // namespace platform
