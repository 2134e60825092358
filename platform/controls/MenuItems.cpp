/*
 * Stateless helpers that split an item's text at its tab and search item lists by cursor step,
 * mnemonic or text, giving -1 when nothing matches.
 */
#include "platform/controls/MenuItems.h"

#include <cassert>

#include "platform/text/Font.h"

namespace platform::menuitems {

namespace {
unsigned char foldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
constexpr char kAcceleratorSeparator = '\t';
}  // namespace

std::string_view label(const MenuItemTemplate& item) {
    const std::string_view text = item.text;
    return text.substr(0, text.find(kAcceleratorSeparator));
}

std::string_view accelerator(const MenuItemTemplate& item) {
    const std::string_view text = item.text;
    const std::size_t tab = text.find(kAcceleratorSeparator);
    return tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1);
}

int nextSelectable(std::span<const MenuItemTemplate> items, int from, int step) {
    assert((step == 1 || step == -1) && "menu cursor moves one item at a time");
    const int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    int i = from;
    // A start outside the list is moved just past one end, so the first step lands on item 0 going
    // forward or n - 1 going back.
    if (i < 0 || i >= n) i = step > 0 ? -1 : n;
    for (int tried = 0; tried < n; ++tried) {
        // The added n keeps the index from going negative: with n = 3, from 0 and step -1, -1
        // becomes 2. From a valid start the last try is `from` itself, so a lone selectable item
        // is found again.
        i = ((i + step) % n + n) % n;
        if (isSelectable(items[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

int findMnemonic(std::span<const MenuItemTemplate> items, unsigned char ch) {
    if (ch == 0) return -1;
    const unsigned char wanted = foldCase(ch);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!isSelectable(items[i])) continue;
        const text::StrippedMnemonic s = text::stripMnemonic(label(items[i]));
        // A mnemonic position past the text means the label has none.
        if (s.mnemonic >= s.text.size()) continue;
        if (foldCase(static_cast<unsigned char>(s.text[s.mnemonic])) == wanted) return static_cast<int>(i);
    }
    return -1;
}

int findText(std::span<const MenuItemTemplate> items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Disabled items match too, unlike in the mnemonic search.
        if (!isSeparator(items[i]) && (items[i].text == text || label(items[i]) == text))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform::menuitems
