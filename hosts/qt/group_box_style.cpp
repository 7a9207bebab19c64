/*
 * Makes group box titles sit on the frame line under the Fusion style. TitleOnFrameStyle wraps a
 * Fusion style. Its subControlRect moves the frame down half a text line so that the top edge runs
 * through the title. Its drawComplexControl draws that frame with the title's rectangle clipped
 * out and then draws the title text, while drawPrimitive paints the frame itself with translucent
 * fills. TitleOnFrame gives group boxes one shared instance of this style, but only while the
 * application runs Fusion.
 */
#include "hosts/qt/group_box_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace qthost {

namespace {

class TitleOnFrameStyle : public QProxyStyle {
  public:
    TitleOnFrameStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        // Other controls, and options of another type, go to the Fusion base unchanged.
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
                    // With a 16-pixel line the frame starts 8 pixels down, level with the middle
                    // of the title; an untitled box keeps its frame at the top.
                    frame.setTop(box.top() + line / 2);
                }
                return frame;
            }
            case SC_GroupBoxLabel: {
                const int indent = option->fontMetrics.averageCharWidth();
                // The text width plus 4 for the 2-pixel margins drawn later, capped so the title
                // stays one indent clear of each side: a 100-pixel box with a 7-pixel indent caps
                // it at 86, and a box narrower than two indents gives width 0.
                const int width = std::min(option->fontMetrics.horizontalAdvance(group->text) + 4,
                                           box.width() - 2 * indent);
                return QRect(box.left() + indent, box.top(), std::max(width, 0), line);
            }
            case SC_GroupBoxContents:
                // Contents start a whole line below the top, beneath the title rather than
                // half-way into it.
                return box.adjusted(0, line, 0, 0);
            default:
                return QProxyStyle::subControlRect(control, option, sub, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Fusion draws this frame from a picture, and reading a picture
        // loads every image plugin and its libraries: the same shades are
        // drawn here instead, the line where the frame begins.
        const QRect box = option->rect.adjusted(1, 0, 0, 0);
        // Too small for two nested lines and their corners, so nothing is drawn.
        if (box.width() < 4 || box.height() < 4) {
            return;
        }
        const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        // Each fill is black at a low alpha, so the frame darkens whatever lies beneath it in any
        // palette.
        const auto shade = [painter](QPoint from, QPoint to, int alpha) {
            painter->fillRect(QRect(from, to), QColor(0, 0, 0, alpha));
        };
        shade({l + 2, t + 2}, {r - 2, b - 2}, 3);  // within
        // The edges stop one pixel short of each corner, and the corners get their own fill below,
        // so no pixel is darkened twice.
        for (const auto& [from, to] : {std::pair{QPoint(l + 1, t), QPoint(r - 1, t)},
                                       std::pair{QPoint(l + 1, b), QPoint(r - 1, b)},
                                       std::pair{QPoint(l, t + 1), QPoint(l, b - 1)},
                                       std::pair{QPoint(r, t + 1), QPoint(r, b - 1)}}) {
            shade(from, to, 26);  // the line
        }
        for (const auto& [from, to] : {std::pair{QPoint(l + 1, t + 1), QPoint(r - 1, t + 1)},
                                       std::pair{QPoint(l + 1, b - 1), QPoint(r - 1, b - 1)},
                                       std::pair{QPoint(l + 1, t + 2), QPoint(l + 1, b - 2)},
                                       std::pair{QPoint(r - 1, t + 2), QPoint(r - 1, b - 2)}}) {
            shade(from, to, 8);  // the lighter line inside it
        }
        for (const QPoint corner : {QPoint(l, t), QPoint(r, t), QPoint(l, b), QPoint(r, b)}) {
            shade(corner, corner, 10);  // rounded off
        }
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
        // Clipping out the title leaves a gap in the frame line where the text sits.
        painter->setClipRegion(QRegion(option->rect) - QRegion(title));
        QStyleOptionGroupBox frameOnly(*group);
        // Only the frame subcontrol is passed on, so the base style does not draw its own title
        // above the line.
        frameOnly.subControls = SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(control, &frameOnly, painter, widget);
        painter->restore();
        painter->save();
        painter->setPen(option->palette.color(QPalette::WindowText));
        // Inset by 2 on each side, which uses up the 4 pixels added to the label width in
        // subControlRect.
        drawItemText(painter, title.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                     option->palette, (option->state & State_Enabled) != 0, group->text,
                     QPalette::WindowText);
        painter->restore();
    }
};

}  // namespace

void TitleOnFrame(QGroupBox& group) {
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        return;
    }
    // One for the application, and gone with it.
    static QPointer<TitleOnFrameStyle> style;
    // Once qApp deletes the style, the QPointer reads null and a later call makes a new one.
    if (style.isNull()) {
        style = new TitleOnFrameStyle;
        style->setParent(qApp);
    }
    // QWidget::setStyle does not take ownership, which stays with qApp.
    group.setStyle(style);
}

}  // namespace qthost
