#include "hosts/qt/images.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "res/art.h"
#include "res/resource.h"

namespace qthost {

namespace {
QImage ToImage(const res::Image& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.argb.data() + static_cast<std::size_t>(y) * image.width, image.width,
                    reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
    }
    return out;
}

// The pixels of one band at a time: small enough that the allocator reuses
// them rather than mapping, and keeping, a picture's worth.
constexpr int kBandPixels = 16384;
}  // namespace

QIcon AppIcon() {
    // Built afresh rather than kept in a static: a pixmap must not outlive
    // the application object, and statics are destroyed after it.
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(ToImage(res::RenderIcon(size))));
    }
    return icon;
}

PictureView::PictureView(int resource, QWidget* parent) : QWidget(parent), resource_(resource) {}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const int width = static_cast<int>(this->width() * ratio);
    const int height = static_cast<int>(this->height() * ratio);
    if (width <= 0 || height <= 0) {
        return;
    }
    if (resource_ == IDB_OPTIONS_PICTURE) {
        // Seen only while Options is open, and nothing lies over it.
        QImage whole = ToImage(res::RenderOptionsPicture(width, height));
        whole.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, 0), whole);
        return;
    }
    for (const QRect& area : event->region()) {
        // The device pixels the area touches, whole.
        const int left = std::clamp(static_cast<int>(std::floor(area.left() * ratio)), 0, width);
        const int right =
            std::clamp(static_cast<int>(std::ceil((area.right() + 1) * ratio)), left, width);
        const int top = std::clamp(static_cast<int>(std::floor(area.top() * ratio)), 0, height);
        const int bottom =
            std::clamp(static_cast<int>(std::ceil((area.bottom() + 1) * ratio)), top, height);
        const int columns = right - left;
        if (columns == 0) {
            continue;
        }
        const int band = std::max(1, kBandPixels / columns);
        for (int y = top; y < bottom; y += band) {
            const res::Image part =
                res::RenderPictureArea(width, height, left, y, columns, std::min(band, bottom - y));
            QImage image(reinterpret_cast<const uchar*>(part.argb.data()), part.width, part.height,
                         part.width * 4, QImage::Format_ARGB32);
            image.setDevicePixelRatio(ratio);
            painter.drawImage(QPointF(left / ratio, y / ratio), image);
        }
    }
}

}  // namespace qthost
