#include "platform/wm/Semantics.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/wm/Session.h"

namespace platform {

namespace {

bool isTextBox(const AccessibleNode& n) {
    return n.role == AccessibleRole::TextBox;
}
bool isText(const AccessibleNode& n) {
    return n.role == AccessibleRole::Text && !n.name.empty();
}
bool isDialogLike(const AccessibleNode& n) {
    return n.role == AccessibleRole::Dialog || n.role == AccessibleRole::AlertDialog ||
           n.role == AccessibleRole::Window;
}

// How far `label` lies from `box` when it is where a label is read from:
// on the box's row and left of it, or above it and over some of its width.
// Nothing otherwise.
std::optional<LONG> labelGap(const AccessibleNode& label, const AccessibleNode& box) {
    // A pixel or two of slack: a label and its field are centred on one
    // another, not aligned to the pixel.
    constexpr LONG kSlack = 2;
    const bool sameRow = label.bottom < box.top && box.bottom < label.top;
    if (sameRow && label.right <= box.left + kSlack) return box.left - label.right;
    const bool overlapsAcross = label.left < box.right && box.left < label.right;
    if (overlapsAcross && label.bottom >= box.top - kSlack) return label.bottom - box.top;
    return std::nullopt;
}

// Each text box without a label gets the nearest static text among its
// siblings that reads as one.
void labelTextBoxes(std::vector<AccessibleNode>& nodes) {
    for (AccessibleNode& box : nodes) {
        if (!isTextBox(box) || box.labelledBy != 0) continue;
        LONG best = std::numeric_limits<LONG>::max();
        for (const AccessibleNode& label : nodes) {
            if (!isText(label) || label.parent != box.parent) continue;
            const std::optional<LONG> gap = labelGap(label, box);
            if (gap && *gap < best) {
                best = *gap;
                box.labelledBy = label.id;
                box.name = label.name;
            }
        }
    }
}

// A dialog (or frame) with no title to name it is named by its heading:
// its topmost static text that labels no field; else by its own window
// text.
void nameByHeadings(std::vector<AccessibleNode>& nodes, const Session& session) {
    for (AccessibleNode& dialog : nodes) {
        if (!isDialogLike(dialog) || !dialog.name.empty()) continue;
        const AccessibleNode* heading = nullptr;
        for (const AccessibleNode& text : nodes) {
            if (!isText(text) || text.parent != dialog.id) continue;
            const bool labels = std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
                return n.labelledBy == text.id && n.id != dialog.id;
            });
            if (!labels && (!heading || text.top > heading->top)) heading = &text;
        }
        if (heading) {
            dialog.labelledBy = heading->id;
            dialog.name = heading->name;
        } else if (const Window* w = session.find(static_cast<HWND>(dialog.id))) {
            dialog.name = w->text;
        }
    }
}

// A message box asks the question its first static text holds.
void describeAlerts(std::vector<AccessibleNode>& nodes) {
    for (AccessibleNode& box : nodes) {
        if (box.role != AccessibleRole::AlertDialog || !box.description.empty()) continue;
        for (const AccessibleNode& text : nodes) {
            if (isText(text) && text.parent == box.id) {
                box.description = text.name;
                break;
            }
        }
    }
}

}  // namespace

void Semantics::setHook(HWND hwnd, ULONG role, PFNDESCRIBE describe) {
    std::erase_if(hooks_, [&](const auto& entry) { return entry.first == hwnd; });
    if (describe) hooks_.emplace_back(hwnd, Hook{role, describe});
}

bool Semantics::describeByHook(HWND hwnd, AccessibleNode& node) const {
    const auto it =
        std::find_if(hooks_.begin(), hooks_.end(), [&](const auto& entry) { return entry.first == hwnd; });
    if (it == hooks_.end() || it->second.role != WDR_IMAGE) return false;
    // One line of text at most this long; the program's function cuts its
    // own text to fit, so an overlong one is never read past the buffer.
    std::array<char, 512> text{};
    const ULONG length = it->second.describe(hwnd, text.data(), static_cast<ULONG>(text.size()));
    node.role = AccessibleRole::Image;
    node.name.assign(text.data(), std::min<std::size_t>(length, std::char_traits<char>::length(text.data())));
    return true;
}

void Semantics::describeTree(Session& session, HWND hwnd, std::uint64_t parent, bool disabled,
                             std::vector<AccessibleNode>& out) const {
    const Window* w = session.find(hwnd);
    if (!w || !w->shown()) return;
    disabled = disabled || w->disabled();

    AccessibleNode node;
    node.id = hwnd;
    node.parent = parent;
    const Rect r = session.tree().desktopRect(hwnd);
    node.left = r.xLeft;
    node.bottom = r.yBottom;
    node.right = r.xRight;
    node.top = r.yTop;
    if (disabled) node.states |= kAccDisabled;
    if (session.activation().focus() == hwnd) node.states |= kAccFocused;
    if (session.active() == hwnd) node.states |= kAccActive;

    std::vector<AccessibleNode> items;
    const bool described =
        describeByHook(hwnd, node) || (describer_ && describer_(hwnd, w->procedure, node, items));
    std::uint64_t childParent = parent;
    if (described) {
        childParent = node.id;
        out.push_back(std::move(node));
        for (AccessibleNode& item : items) {
            if (disabled) item.states |= kAccDisabled;
            out.push_back(std::move(item));
        }
    }
    // The children vector runs from the bottom of the z-order up, which for
    // a dialog is its template's order: the order it is read in.
    const std::vector<HWND> children = w->children;
    for (const HWND child : children) describeTree(session, child, childParent, disabled, out);
}

std::vector<AccessibleNode> Semantics::describe(Session& session) const {
    std::vector<AccessibleNode> nodes;
    const std::vector<HWND> topLevel = session.tree().desktop().children;
    for (const HWND hwnd : topLevel) describeTree(session, hwnd, 0, false, nodes);
    labelTextBoxes(nodes);
    describeAlerts(nodes);
    nameByHeadings(nodes, session);
    return nodes;
}

void Semantics::present(AccessibilitySink& sink) {
    if (Session* session = Session::current()) update(*session, sink);
}

bool Semantics::update(Session& session, AccessibilitySink& sink) {
    // Handles are never reused, so a gone window's hook only takes room.
    std::erase_if(hooks_, [&](const auto& entry) { return session.find(entry.first) == nullptr; });
    std::vector<AccessibleNode> now = describe(session);
    if (handedOver_ && now == last_) return false;
    last_ = std::move(now);
    handedOver_ = true;
    sink.describe(last_);
    return true;
}

}  // namespace platform

BOOL WinSetWindowDescriber(HWND hwnd, ULONG role, PFNDESCRIBE describe) {
    platform::Session* s = platform::Session::current();
    if (!s || !s->find(hwnd) || role != WDR_IMAGE) return FALSE;
    s->painting().semantics().setHook(hwnd, role, describe);
    return TRUE;
}
