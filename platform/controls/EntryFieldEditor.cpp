#include "platform/controls/EntryFieldEditor.h"

#include <algorithm>

namespace platform {

void EntryFieldEditor::reset(std::string_view text) {
    text_.assign(text);
    cursor_ = anchor_ = 0;
}

std::string EntryFieldEditor::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EntryFieldEditor::collapseTo(std::size_t position) {
    cursor_ = anchor_ = std::min(position, text_.size());
}

void EntryFieldEditor::moveTo(std::size_t position, bool extend) {
    cursor_ = std::min(position, text_.size());
    if (!extend) anchor_ = cursor_;
}

void EntryFieldEditor::moveLeft(bool extend) {
    moveTo(cursor_ == 0 ? 0 : cursor_ - 1, extend);
}
void EntryFieldEditor::moveRight(bool extend) {
    moveTo(cursor_ + 1, extend);
}
void EntryFieldEditor::moveHome(bool extend) {
    moveTo(0, extend);
}
void EntryFieldEditor::moveEnd(bool extend) {
    moveTo(text_.size(), extend);
}

void EntryFieldEditor::selectAll() {
    anchor_ = 0;
    cursor_ = text_.size();
}

void EntryFieldEditor::eraseSelection() {
    const std::size_t start = selectionStart();
    text_.erase(start, selectionEnd() - start);
    collapseTo(start);
}

// The limit holds the user back from lengthening the text; an edit that does
// not lengthen it is always allowed, so text set longer by the program can
// still be corrected.
bool EntryFieldEditor::typeChar(char c) {
    if (readOnly_ || !acceptable(c)) return false;
    const bool overtype = !insertMode_ && !hasSelection() && cursor_ < text_.size();
    if (overtype) {
        text_[cursor_] = c;
        collapseTo(cursor_ + 1);
        return true;
    }
    const std::size_t kept = text_.size() - (selectionEnd() - selectionStart());
    if (kept + 1 > std::max(limit_, text_.size())) return false;
    eraseSelection();
    text_.insert(cursor_, 1, c);
    collapseTo(cursor_ + 1);
    return true;
}

bool EntryFieldEditor::backspace() {
    if (readOnly_) return false;
    if (hasSelection()) {
        eraseSelection();
        return true;
    }
    if (cursor_ == 0) return false;
    text_.erase(cursor_ - 1, 1);
    collapseTo(cursor_ - 1);
    return true;
}

bool EntryFieldEditor::deleteForward() {
    if (readOnly_) return false;
    if (hasSelection()) {
        eraseSelection();
        return true;
    }
    if (cursor_ >= text_.size()) return false;
    text_.erase(cursor_, 1);
    return true;
}

// Only as much of `text` is read as can go in: a paste of any size costs
// no more than one of a few characters, past the control characters before
// the first ones kept.
bool EntryFieldEditor::paste(std::string_view text) {
    if (readOnly_) return false;
    const std::size_t kept = text_.size() - (selectionEnd() - selectionStart());
    const std::size_t ceiling = std::max(limit_, text_.size());
    const std::size_t room = ceiling > kept ? ceiling - kept : 0;

    std::string clean;
    clean.reserve(std::min(room, text.size()));
    for (std::size_t i = 0; i < text.size() && clean.size() < room; ++i)
        if (acceptable(text[i])) clean.push_back(text[i]);
    if (clean.empty()) return false;

    eraseSelection();
    text_.insert(cursor_, clean);
    collapseTo(cursor_ + clean.size());
    return true;
}

bool EntryFieldEditor::cutSelection() {
    if (readOnly_ || !hasSelection()) return false;
    eraseSelection();
    return true;
}

}  // namespace platform
