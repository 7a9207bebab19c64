/*
 * Models behind a dialog's controls, each holding what the window shows: text, list entries with a
 * selection, or a check state. Mutators report through Changed to the single observer, if one is
 * set. SetText stays silent for an unchanged text, while Select and SetCheck report even then. A
 * sorted combo box takes its order from CurrentHost, so adding to one needs a host.
 */
#include "platform/controls.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/runtime.h"

namespace platform {

Control::Control(const ControlTemplate& layout) : layout_(layout) {
    // Pictures, lists and fields start with empty text; only other kinds take the template's text.
    if (layout.kind != ControlKind::Picture && layout.kind != ControlKind::ComboBox &&
        layout.kind != ControlKind::ListBox && layout.kind != ControlKind::Edit) {
        text_ = layout.text;
    }
}

void Control::SetText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        Changed();
    }
}

void Control::Changed() {
    if (observer_) {
        observer_(*this);
    }
}

std::string ComboBoxModel::EntryText(int index) const {
    return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)]
                                         : std::string();
}

void ComboBoxModel::Clear() {
    entries_.clear();
    selection_ = -1;
    Changed();
}

int ComboBoxModel::Add(std::string text) {
    auto at = entries_.end();
    if (Sorted()) {
        // The platform's order; texts it calls equal go in byte order, so
        // the order of a directory's listing never shows. An entry equal to
        // the byte goes after the ones already there.
        Host& host = CurrentHost();
        at = std::upper_bound(entries_.begin(), entries_.end(), text,
                              [&](const std::string& a, const std::string& b) {
                                  const int order = host.CollateNoCase(a, b);
                                  // If the host calls "A.wav" and "a.wav" equal, byte order still
                                  // puts "A.wav" first, so the result never depends on the order
                                  // of the calls.
                                  return order != 0 ? order < 0 : a < b;
                              });
    }
    const int position = static_cast<int>(at - entries_.begin());
    entries_.insert(at, std::move(text));
    // An insert at or before the selected entry moves the selection along with it: with selection
    // 2, inserting at 0 makes it 3, and -1 stays -1.
    if (selection_ >= position) {
        ++selection_;
    }
    Changed();
    return position;
}

void ComboBoxModel::Select(int index) {
    selection_ = index >= 0 && index < Count() ? index : -1;
    Changed();
}

int ComboBoxModel::SelectPrefix(std::string_view prefix) {
    const int count = Count();
    for (int step = 1; step <= count; ++step) {
        // An empty list never enters the loop, so % never sees zero; whatever is selected, the
        // first entry is tried last.
        const int index = step % count;  // 1, 2, ..., count - 1, then 0
        if (StartsWithNoCase(entries_[static_cast<std::size_t>(index)], prefix)) {
            Select(index);
            return index;
        }
    }
    return -1;
}

std::string ListBoxModel::LineText(int index) const {
    return index >= 0 && index < Count() ? lines_[static_cast<std::size_t>(index)] : std::string();
}

void ListBoxModel::Clear() {
    lines_.clear();
    selection_ = -1;
    Changed();
}

int ListBoxModel::Add(std::string text) {
    lines_.push_back(std::move(text));
    Changed();
    return Count() - 1;
}

void ListBoxModel::Delete(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    lines_.erase(lines_.begin() + index);
    // Any deletion clears the selection, even of a line other than the selected one.
    selection_ = -1;
    Changed();
}

void ListBoxModel::Select(int index) {
    selection_ = index >= 0 && index < Count() ? index : -1;
    Changed();
}

void CheckBoxModel::SetCheck(int check) {
    check_ = check >= 0 && check <= 2 ? check : 0;
    Changed();
}

void CheckBoxModel::Toggle() {
    // From 2, as from 0, the toggle gives 1; only 1 goes to 0.
    SetCheck(check_ == 1 ? 0 : 1);
}

}  // namespace platform
