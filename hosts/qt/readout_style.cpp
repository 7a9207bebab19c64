#include "hosts/qt/readout_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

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
        const qreal ratio = painter->device()->devicePixelRatioF();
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
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        return;
    }
    static FrameKeepingStyle* style = [] {
        auto* made = new FrameKeepingStyle;
        made->setParent(qApp);
        return made;
    }();
    readout.setStyle(style);
}

}  // namespace qthost
