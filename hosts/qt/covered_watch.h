// Tells when a window on X11 is wholly covered by others. Qt reports a
// minimised window as not exposed, but a covered one as exposed, and it
// would go on laying out and drawing what no one sees.
#pragma once

#include <functional>

class QWidget;

namespace qthost {

// Calls onChange(true) as the top-level window is wholly covered and
// onChange(false) as any of it shows again, before it is redrawn. Does
// nothing where the display is not X11.
void WatchCovered(QWidget& window, std::function<void(bool covered)> onChange);

}  // namespace qthost
