#include "hosts/qt/group_box_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <map>

namespace qthost {

namespace {

class TitleOnFrameStyle : public QProxyStyle {
  public:
    TitleOnFrameStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || group == nullptr) {
            return QProxyStyle::subControlRect(control, option, sub, widget);
        }
        const int line = option->fontMetrics.height();
        const QRect& box = option->rect;
        switch (sub) {
            case SC_GroupBoxFrame: {
                // The line through the middle of the title.
                QRect frame = box;
                if (!group->text.isEmpty()) {
                    frame.setTop(box.top() + line / 2);
                }
                return frame;
            }
            case SC_GroupBoxLabel: {
                const int indent = option->fontMetrics.averageCharWidth();
                const int width = std::min(option->fontMetrics.horizontalAdvance(group->text) + 4,
                                           box.width() - 2 * indent);
                return QRect(box.left() + indent, box.top(), std::max(width, 0), line);
            }
            case SC_GroupBoxContents:
                return box.adjusted(0, line, 0, 0);
            default:
                return QProxyStyle::subControlRect(control, option, sub, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const auto* group = qobject_cast<const QGroupBox*>(widget);
        if (element != PE_FrameGroupBox || frame == nullptr || group == nullptr ||
            group->title().isEmpty()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Fusion leaves room for the title above the rectangle it is given;
        // the room is taken back, so the line falls where the frame begins.
        QStyleOptionFrame moved(*frame);
        moved.rect.setTop(frame->rect.top() - TitleRoom(*option));
        QProxyStyle::drawPrimitive(element, &moved, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || group == nullptr || group->text.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The frame, with a gap where the title sits; then the title alone.
        const QRect title = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
        painter->save();
        painter->setClipRegion(QRegion(option->rect) - QRegion(title));
        QStyleOptionGroupBox frameOnly(*group);
        frameOnly.subControls = SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(control, &frameOnly, painter, widget);
        painter->restore();
        painter->save();
        painter->setPen(option->palette.color(QPalette::WindowText));
        drawItemText(painter, title.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                     option->palette, (option->state & State_Enabled) != 0, group->text,
                     QPalette::WindowText);
        painter->restore();
    }

  private:
    // How far below the top of its rectangle Fusion draws a group box's line.
    int TitleRoom(const QStyleOption& option) const {
        const int key = option.fontMetrics.height();
        if (auto known = room_.find(key); known != room_.end()) {
            return known->second;
        }
        QImage drawn(48, 4 * option.fontMetrics.height() + 48, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QStyleOptionFrame probe;
        probe.QStyleOption::operator=(option);
        probe.rect = drawn.rect();
        QPainter painter(&drawn);
        QProxyStyle::drawPrimitive(PE_FrameGroupBox, &probe, &painter, nullptr);
        painter.end();
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(drawn.pixel(x, y)) != 0) {
                    return room_[key] = y;
                }
            }
        }
        return room_[key] = 0;
    }
    mutable std::map<int, int> room_;  // by the font's line height
};

}  // namespace

void TitleOnFrame(QGroupBox& group) {
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        return;
    }
    // One for the application, and gone with it.
    static QPointer<TitleOnFrameStyle> style;
    if (style.isNull()) {
        style = new TitleOnFrameStyle;
        style->setParent(qApp);
    }
    group.setStyle(style);
}

}  // namespace qthost
