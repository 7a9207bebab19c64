// Some styles draw a check box's box taller than the template's row gives it
// on a small screen at a large scale: the box is cut, and two boxes one row
// apart touch. Such a check box draws its box scaled down to its row.
#pragma once

class QCheckBox;

namespace qthost {

// Does nothing where the style's box fits the check box as it is placed now.
void FitIndicator(QCheckBox& box);

}  // namespace qthost
