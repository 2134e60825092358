// The editing state of one entry field: its text, cursor, selection, insert
// or overtype mode and text limit. Kept apart from the window so that every
// editing rule can be reasoned about (and tested) without a session; the
// EntryField window feeds it keys and clicks and draws what it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class EntryFieldEditor {
public:
    static constexpr std::size_t kDefaultLimit = 32;

    explicit EntryFieldEditor(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Text put in from outside (window text set by the program): taken whole,
    // even past the limit, which only restrains the user. Cursor to the start,
    // no selection.
    void reset(std::string_view text);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return cursor_ < anchor_ ? cursor_ : anchor_; }
    std::size_t selectionEnd() const { return cursor_ < anchor_ ? anchor_ : cursor_; }
    bool hasSelection() const { return cursor_ != anchor_; }
    std::string selectedText() const;

    bool insertMode() const { return insertMode_; }
    void toggleInsertMode() { insertMode_ = !insertMode_; }

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    std::size_t limit() const { return limit_; }

    // --- movement; `extend` keeps the anchor so the selection grows ---------
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);
    void moveTo(std::size_t position, bool extend);  // clamped to the text
    void selectAll();

    // --- edits: each returns true when the text changed ----------------------
    // A character that cannot be shown in a one-line field (a control
    // character) or that would take the text past the limit is refused.
    bool typeChar(char c);
    bool backspace();
    bool deleteForward();
    // Inserts what fits of `text` in place of the selection: control
    // characters are dropped and the rest is cut at the limit.
    bool paste(std::string_view text);
    // Removes the selection (the caller copies it first).
    bool cutSelection();

    static bool acceptable(char c) { return static_cast<unsigned char>(c) >= 0x20; }

private:
    void collapseTo(std::size_t position);
    void eraseSelection();

    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
    std::size_t limit_;
    bool insertMode_ = true;
    bool readOnly_ = false;
};

}  // namespace platform
