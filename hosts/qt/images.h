// The program's icon and pictures as Qt images.
#pragma once

#include <QIcon>
#include <QWidget>

namespace qthost {

QIcon AppIcon();

// A picture resource, drawn at the size and scale it has on its screen
// whenever it is painted, and kept nowhere between: the clock readout over
// it repaints only the band beneath itself.
class PictureView : public QWidget {
    Q_OBJECT

  public:
    PictureView(int resource, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int resource_;
};

}  // namespace qthost
