// The readouts change once a second. Fusion draws a field's rounded,
// antialiased frame afresh at each repaint, which costs more than the text;
// a readout keeps the frame it drew for its size, state and colours.
#pragma once

class QLineEdit;

namespace qthost {

// Does nothing under other styles, which may animate their frames. The
// style is chosen when the field is made, as the application's is.
void KeepFrameDrawn(QLineEdit& readout);

}  // namespace qthost
