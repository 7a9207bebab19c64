#include "platform/control_names.h"

#include <algorithm>
#include <map>

namespace platform {

// The Windows dialog manager names a control by the static text just before
// it in the template. Our templates do not always keep that order (the main
// window's "Sound:" labels follow their lists), so a control is named by the
// label that sits where a reader looks for one: on the left in the same row,
// or else just above, in the same group box. Each label names the nearest
// such control only, so a label above one list does not also name the box
// below that list. A control that no label names takes the template's own
// name for it, or failing that the preceding unused label, as on Windows.
// Wrapped texts explain rather than label, and name nothing.

namespace {

bool NamedByLabel(ControlKind kind) {
    return kind == ControlKind::ComboBox || kind == ControlKind::ListBox ||
           kind == ControlKind::Edit;
}

bool Captioned(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::CheckBox;
}

bool IsLabel(const ControlTemplate& t) {
    // One line of the templates' 8-point font; anything taller is prose.
    return t.kind == ControlKind::Label && t.height < 16 && !StripMnemonics(t.text).empty();
}

// A combo box's height includes its open list; this is its closed field.
constexpr int kRowHeight = 12;

int EnclosingGroup(const DialogTemplate& layout, const ControlTemplate& t) {
    int found = -1;
    long long foundArea = 0;
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlTemplate& g = layout.controls[i];
        if (g.kind != ControlKind::GroupBox || &g == &t) {
            continue;
        }
        const bool inside = t.x >= g.x && t.x < g.x + g.width && t.y >= g.y && t.y < g.y + g.height;
        const long long area = static_cast<long long>(g.width) * g.height;
        if (inside && (found < 0 || area < foundArea)) {
            found = static_cast<int>(i);
            foundArea = area;
        }
    }
    return found;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string StripMnemonics(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

std::string Announced(const ControlName& name, std::string_view caption) {
    const std::string own = Trimmed(name.name.empty() ? StripMnemonics(caption) : name.name);
    return name.group.empty() ? own : name.group + " " + own;
}

std::vector<ControlName> NameControls(const DialogTemplate& layout) {
    const auto& controls = layout.controls;
    const std::size_t count = controls.size();
    std::vector<ControlName> names(count);
    std::vector<int> groups(count);
    for (std::size_t i = 0; i < count; ++i) {
        groups[i] = EnclosingGroup(layout, controls[i]);
    }

    // Each label picks the control it labels; each control keeps the nearest
    // label that picked it.
    std::vector<int> gapOf(count, -1);
    std::vector<bool> used(count, false);
    for (std::size_t l = 0; l < count; ++l) {
        const ControlTemplate& label = controls[l];
        if (!IsLabel(label)) {
            continue;
        }
        const int right = label.x + label.width;
        const int bottom = label.y + label.height;
        int beside = -1, besideGap = 0, below = -1, belowGap = 0;
        for (std::size_t c = 0; c < count; ++c) {
            const ControlTemplate& t = controls[c];
            if (!NamedByLabel(t.kind) || groups[c] != groups[l]) {
                continue;
            }
            const int row = std::min(t.height, kRowHeight);
            const int middle2 = 2 * label.y + label.height;  // twice the label's middle
            if (t.x >= right && middle2 >= 2 * t.y && middle2 < 2 * (t.y + row)) {
                if (beside < 0 || t.x - right < besideGap) {
                    beside = static_cast<int>(c);
                    besideGap = t.x - right;
                }
            } else if (t.y >= bottom && t.x < right && label.x < t.x + t.width) {
                if (below < 0 || t.y - bottom < belowGap) {
                    below = static_cast<int>(c);
                    belowGap = t.y - bottom;
                }
            }
        }
        const int target = beside >= 0 ? beside : below;
        const int gap = beside >= 0 ? besideGap : belowGap;
        if (target < 0) {
            continue;
        }
        used[l] = true;
        if (names[target].label < 0 || gap < gapOf[target]) {
            names[target].label = static_cast<int>(l);
            names[target].name = StripMnemonics(label.text);
            gapOf[target] = gap;
        }
    }

    for (std::size_t c = 0; c < count; ++c) {
        const ControlTemplate& t = controls[c];
        if (!NamedByLabel(t.kind)) {
            continue;
        }
        if (auto own = layout.names.find(t.id); own != layout.names.end()) {
            names[c] = {own->second, -1, {}};
            continue;
        }
        for (std::size_t l = c; names[c].label < 0 && l-- > 0;) {
            if (IsLabel(controls[l]) && !used[l] && groups[l] == groups[c]) {
                used[l] = true;
                names[c].label = static_cast<int>(l);
                names[c].name = StripMnemonics(controls[l].text);
            }
        }
    }

    // A label that names nothing and occurs more than once (a unit after
    // each of several fields) says which field it follows.
    std::map<std::string, int> labelTexts;
    for (std::size_t l = 0; l < count; ++l) {
        if (IsLabel(controls[l])) {
            ++labelTexts[StripMnemonics(controls[l].text)];
        }
    }
    for (std::size_t l = 0; l < count; ++l) {
        const ControlTemplate& label = controls[l];
        if (!IsLabel(label) || used[l] || labelTexts[StripMnemonics(label.text)] < 2) {
            continue;
        }
        int field = -1;
        for (std::size_t c = 0; c < count; ++c) {
            const ControlTemplate& t = controls[c];
            const int middle2 = 2 * label.y + label.height;
            const int row = std::min(t.height, kRowHeight);
            if (NamedByLabel(t.kind) && !names[c].name.empty() && t.x + t.width <= label.x &&
                middle2 >= 2 * t.y && middle2 < 2 * (t.y + row) &&
                (field < 0 || t.x > controls[static_cast<std::size_t>(field)].x)) {
                field = static_cast<int>(c);
            }
        }
        if (field >= 0) {
            names[l].name =
                names[static_cast<std::size_t>(field)].name + " " + StripMnemonics(label.text);
        }
    }

    // A name that occurs twice says which group box it belongs to.
    std::map<std::string, int> occurrences;
    auto own = [&](std::size_t c) {
        return Captioned(controls[c].kind) ? StripMnemonics(controls[c].text) : names[c].name;
    };
    for (std::size_t c = 0; c < count; ++c) {
        if (!own(c).empty()) {
            ++occurrences[own(c)];
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        if (!own(c).empty() && occurrences[own(c)] > 1 && groups[c] >= 0) {
            names[c].group = Trimmed(controls[static_cast<std::size_t>(groups[c])].text);
        }
    }
    return names;
}

std::vector<std::size_t> CreationOrder(const DialogTemplate& layout) {
    const std::vector<ControlName> names = NameControls(layout);
    const std::size_t count = layout.controls.size();
    std::vector<bool> moved(count, false);
    for (std::size_t c = 0; c < count; ++c) {
        if (NamedByLabel(layout.controls[c].kind) && names[c].label >= 0) {
            moved[static_cast<std::size_t>(names[c].label)] = true;
        }
    }
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < count; ++c) {
        if (moved[c]) {
            continue;
        }
        if (NamedByLabel(layout.controls[c].kind) && names[c].label >= 0) {
            order.push_back(static_cast<std::size_t>(names[c].label));
        }
        order.push_back(c);
    }
    return order;
}

}  // namespace platform
