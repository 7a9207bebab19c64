// Dialog templates place a group box's title on its frame line, with the
// controls inside starting just below the title. Fusion draws the title
// above the line instead, so the line would run through the first row.
#pragma once

class QGroupBox;

namespace qthost {

// Does nothing under other styles, which place the title their own way.
void TitleOnFrame(QGroupBox& group);

}  // namespace qthost
