// What assistive technology calls each control of a dialog template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/layout.h"

namespace platform {

struct ControlName {
    // The template's own name for a control that no label names, or the text
    // of the label that names it; empty for a control named by its caption.
    // A label repeated after several fields (a unit) is named after the field
    // it follows.
    std::string name;
    int label = -1;  // position in the template of that label, if any
    // Title of the enclosing group box, where the name alone would occur
    // twice in the dialog (two "Sound:" lists, two "Start" buttons).
    std::string group;
};

// One entry per control, in template order.
std::vector<ControlName> NameControls(const DialogTemplate& layout);

// The order for a system that names a list, field or readout by the label
// created just before it (the Windows dialog manager, for screen readers):
// the template's, each label that names a control moved to just before it.
// Only labels move, so the tab order stays the template's. Positions in the
// template, one each.
std::vector<std::size_t> CreationOrder(const DialogTemplate& layout);

// The name to announce: `caption` stands in for a captioned control's name.
std::string Announced(const ControlName& name, std::string_view caption = {});

// Drops the '&' that marks a mnemonic; "&&" is a literal '&'.
std::string StripMnemonics(std::string_view text);

}  // namespace platform
