#include "hosts/qt/check_box_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace qthost {

namespace {

// The application's style, but for the check box's box, which it draws at
// its own size and this style scales into the height the widget has.
class FittedIndicatorStyle : public QProxyStyle {
  public:
    explicit FittedIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const int full = baseStyle()->pixelMetric(PM_IndicatorHeight, option, widget);
        if (element != PE_IndicatorCheckBox || widget == nullptr || full <= 0 ||
            Room(*widget) >= full) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const int size = Room(*widget);
        const QRect fitted(option->rect.left(), (widget->height() - size) / 2, size, size);
        QStyleOptionButton full_size;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            full_size = *button;
        } else {
            full_size.QStyleOption::operator=(*option);
        }
        full_size.rect = QRect(0, 0, full, full);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(fitted.topLeft());
        painter->scale(static_cast<double>(size) / full, static_cast<double>(size) / full);
        QProxyStyle::drawPrimitive(element, &full_size, painter, widget);
        painter->restore();
    }

    // The box where it is drawn; what a click or the focus takes (and what a
    // screen reader reports as the check box) within the row.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        const QRect rect = QProxyStyle::subElementRect(element, option, widget);
        const int full = baseStyle()->pixelMetric(PM_IndicatorHeight, option, widget);
        if (widget == nullptr || Room(*widget) >= full) {
            return rect;
        }
        switch (element) {
            case SE_CheckBoxIndicator: {
                const int size = Room(*widget);
                return QRect(rect.left(), (widget->height() - size) / 2, size, size);
            }
            case SE_CheckBoxClickRect:
            case SE_CheckBoxFocusRect:
                return rect.intersected(option->rect);
            default:
                return rect;
        }
    }

    // What the row leaves of the widget's height, a pixel free above and below.
    static int Room(const QWidget& widget) { return std::max(6, widget.height() - 2); }
};

}  // namespace

void FitIndicator(QCheckBox& box) {
    QStyle* style = QApplication::style();
    if (style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &box) + 2 <= box.height()) {
        return;
    }
    static QPointer<QStyle> fitted;
    static QString fittedTo;
    if (fitted == nullptr || fittedTo != style->name()) {
        QStyle* base = QStyleFactory::create(style->name());
        if (base == nullptr) {
            return;
        }
        fitted = new FittedIndicatorStyle(base);
        fitted->setParent(qApp);
        fittedTo = style->name();
    }
    box.setStyle(fitted);
}

}  // namespace qthost
