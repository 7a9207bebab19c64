// The program's icon and pictures as Qt images.
#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

namespace qthost {

QIcon AppIcon();

// A picture resource, drawn at the size and scale it has on its screen
// whenever it is painted, and not kept: only the small band beneath the
// clock readout, which repaints every second, is.
class PictureView : public QWidget {
    Q_OBJECT

  public:
    PictureView(int resource, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int resource_;
    // The last small area drawn, in device pixels, for a picture of `size`.
    struct Kept {
        QRect area;
        QSize size;
        qreal ratio = 0;
        QImage image;
    } kept_;
};

}  // namespace qthost
