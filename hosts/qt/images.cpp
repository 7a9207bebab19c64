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
    // Up to the pixel: at a fractional scale the widget's last column and
    // row may be partly its own, and the clip trims what lies beyond.
    const int width = static_cast<int>(std::ceil(this->width() * ratio));
    const int height = static_cast<int>(std::ceil(this->height() * ratio));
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
        // The clock readout's band, asked for every second: drawn once and
        // kept, a few kilobytes.
        const QRect device(left, top, columns, bottom - top);
        if (device == kept_.area && QSize(width, height) == kept_.size && ratio == kept_.ratio &&
            !kept_.image.isNull()) {
            painter.drawImage(QPointF(left / ratio, top / ratio), kept_.image);
            continue;
        }
        if (device.width() * device.height() <= kBandPixels) {
            const res::Image part =
                res::RenderPictureArea(width, height, left, top, columns, bottom - top);
            QImage image(reinterpret_cast<const uchar*>(part.argb.data()), part.width, part.height,
                         part.width * 4, QImage::Format_RGB32);
            kept_ = {device, QSize(width, height), ratio, image.copy()};
            kept_.image.setDevicePixelRatio(ratio);
            painter.drawImage(QPointF(left / ratio, top / ratio), kept_.image);
            continue;
        }
        const int band = std::max(1, kBandPixels / columns);
        for (int y = top; y < bottom; y += band) {
            // A row more than the step: where band edges fall between device
            // pixels, rounding cannot leave a line between two bands.
            const res::Image part = res::RenderPictureArea(width, height, left, y, columns,
                                                           std::min(band + 1, bottom - y));
            // Opaque: the format Qt draws without converting.
            QImage image(reinterpret_cast<const uchar*>(part.argb.data()), part.width, part.height,
                         part.width * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            painter.drawImage(QPointF(left / ratio, y / ratio), image);
        }
    }
}

}  // namespace qthost
