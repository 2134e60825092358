// The 16 standard colour indexes and the colours of the platform's look.
#pragma once

#include <array>

#include "platform/graphics/Surface.h"

namespace platform {

inline constexpr std::array<Color, 16> kPalette = {
    0xFFFFFF,  // 0 background (white)
    0x0000FF,  // 1 blue
    0xFF0000,  // 2 red
    0xFF00FF,  // 3 pink
    0x00FF00,  // 4 green
    0x00FFFF,  // 5 cyan
    0xFFFF00,  // 6 yellow
    0x000000,  // 7 neutral (black)
    0x808080,  // 8 dark gray
    0x000080,  // 9 dark blue
    0x800000,  // 10 dark red
    0x800080,  // 11 dark pink
    0x008000,  // 12 dark green
    0x008080,  // 13 dark cyan
    0x808000,  // 14 brown
    0xCCCCCC,  // 15 pale gray
};

inline constexpr Color kWindowBackground = kPalette[0];
inline constexpr Color kWindowText = kPalette[7];
inline constexpr Color kDialogBackground = kPalette[15];
inline constexpr Color kDesktopBackground = 0x408080;
inline constexpr Color kActiveTitle = 0x000080;
inline constexpr Color kActiveTitleText = 0xFFFFFF;
inline constexpr Color kInactiveTitle = 0xCCCCCC;
inline constexpr Color kInactiveTitleText = 0x404040;
inline constexpr Color kEdgeLight = 0xFFFFFF;
inline constexpr Color kEdgeDark = 0x808080;
inline constexpr Color kBorder = 0x000000;
// Selected text in fields and highlighted menu items.
inline constexpr Color kSelectionBackground = kPalette[9];  // dark blue
inline constexpr Color kSelectionText = kPalette[0];
inline constexpr Color kDisabledText = kPalette[8];
inline constexpr Color kFieldBackground = kWindowBackground;
inline constexpr Color kMenuBackground = kDialogBackground;
inline constexpr Color kMenuText = kWindowText;

}  // namespace platform
