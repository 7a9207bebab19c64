/*
 * Lets a line edit under the Fusion style reuse a drawn copy of its panel frame. KeepFrameDrawn
 * puts a readout on one proxy style shared by the application. That style's drawPrimitive draws
 * the line-edit panel once into Qt's pixmap cache and blits the copy afterwards. It falls back to
 * Fusion's own drawing when the painter's scale is not whole or the field sits off whole device
 * pixels.
 */
#include "hosts/qt/readout_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>
#include <cmath>

namespace qthost {

namespace {

class FrameKeepingStyle : public QProxyStyle {
  public:
    FrameKeepingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || frame == nullptr || option->rect.isEmpty()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // A kept frame lands on whole device pixels only; at fractional
        // scales a field may sit half a pixel over, so it is drawn afresh.
        const QTransform& toDevice = painter->deviceTransform();
        // Falls back for rotation or shear, unequal or fractional scales, scales below 1, and an
        // origin off whole device pixels. At a ratio of 1.5 the check fails; at 2 a field at
        // (10,5) maps to (20,10) and its copy is kept.
        const qreal ratio = toDevice.m11();
        const QPointF origin = toDevice.map(QPointF(option->rect.topLeft()));
        if (toDevice.type() > QTransform::TxScale || ratio != toDevice.m22() || ratio < 1 ||
            ratio != std::round(ratio) || origin != QPointF(origin.toPoint())) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Every input that changes the frame's look is in the key, so a change of state, such as
        // focus, picks another copy.
        const QString key = QStringLiteral("selvantora-frame-%1x%2-%3-%4-%5-%6-%7")
                                .arg(option->rect.width())
                                .arg(option->rect.height())
                                .arg(static_cast<unsigned>(option->state))
                                .arg(option->palette.cacheKey())
                                .arg(frame->lineWidth)
                                .arg(static_cast<unsigned>(frame->features))
                                .arg(ratio);
        QPixmap drawn;
        if (!QPixmapCache::find(key, &drawn)) {
            // Sized in device pixels: an 80x24 field at ratio 2 gets 160x48.
            drawn = QPixmap(option->rect.size() * ratio);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            QStyleOptionFrame atOrigin(*frame);
            atOrigin.rect.moveTo(0, 0);
            QPainter onPixmap(&drawn);
            QProxyStyle::drawPrimitive(element, &atOrigin, &onPixmap, widget);
            onPixmap.end();
            QPixmapCache::insert(key, drawn);
        }
        painter->drawPixmap(option->rect.topLeft(), drawn);
    }
};

}  // namespace

void KeepFrameDrawn(QLineEdit& readout) {
    // Under any other style the readout is left as it is.
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        return;
    }
    // One for the application, and gone with it.
    static QPointer<FrameKeepingStyle> style;
    if (style.isNull()) {
        style = new FrameKeepingStyle;
        style->setParent(qApp);
    }
    readout.setStyle(style);
}

}  // namespace qthost
