// Every window whole in every style Debian ships for Qt, at any scale.
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using platform::ControlKind;

// Pixels of entry `index` that a closed list cuts, as the user sees it:
// left-aligned, its columns up to the arrow are the same in the list as it
// is and in one far wider, where nothing is cut. Styles keep margins of
// their own inside the field they report, so its width alone would not do.
int EntryCut(QComboBox& combo, int index) {
    const int kept = combo.currentIndex();
    const QSize size = combo.size();
    combo.setCurrentIndex(index);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.frame = true;
    const int field =
        combo.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
            .right();
    const QImage narrow = combo.grab().toImage();
    combo.resize(size.width() + 400, size.height());
    const QImage wide = combo.grab().toImage();
    combo.resize(size);
    combo.setCurrentIndex(kept);
    const qreal ratio = narrow.devicePixelRatio();
    const int columns = static_cast<int>(field * ratio);
    for (int x = columns - 1; x >= 0; --x) {
        for (int y = 0; y < narrow.height(); ++y) {
            if (narrow.pixel(x, y) != wide.pixel(x, y)) {
                return static_cast<int>((columns - x) / ratio) + 1;
            }
        }
    }
    return 0;
}

// Whether a check box's box is cut at the top or foot of the widget: the
// first and last rows across it hold anything but one colour.
bool BoxCut(QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator =
        box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QImage shot = box.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const int right = std::min(shot.width(), static_cast<int>((indicator.right() + 1) * ratio));
    for (const int y : {0, shot.height() - 1}) {
        for (int x = static_cast<int>(indicator.left() * ratio); x < right; ++x) {
            if (shot.pixel(x, y) != shot.pixel(shot.width() - 1, y)) {
                return true;
            }
        }
    }
    return false;
}

// What a control's text needs beyond the room its style leaves for it, in
// pixels, or 0; drop-down lists of the user's sound files may cut a name.
int TextOverflow(QWidget* widget, std::uint32_t style) {
    QStyle* s = widget->style();
    const QFontMetrics metrics(widget->font());
    const auto width = [&](const QString& text) {
        return metrics.horizontalAdvance(QString(text).remove('&'));
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement contents = qobject_cast<QCheckBox*>(widget) != nullptr
                                                ? QStyle::SE_CheckBoxContents
                                                : QStyle::SE_PushButtonContents;
        return width(button->text()) - s->subElementRect(contents, &option, button).width();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (style & (platform::kSorted | platform::kEditable)) {
            return 0;
        }
        for (int i = 0; i < combo->count(); ++i) {
            if (const int cut = EntryCut(*combo, i); cut > 0) {
                return cut;
            }
        }
        return 0;
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap()) {
        return width(label->text()) - label->contentsRect().width();
    }
    return 0;
}

// Whether two controls of a template overlap; a closed drop-down list is 12
// dialog units tall, its template's height holding the open list.
bool TemplateOverlaps(const platform::ControlTemplate& a, const platform::ControlTemplate& b) {
    const auto height = [](const platform::ControlTemplate& t) {
        return t.kind == ControlKind::ComboBox ? std::min(t.height, 12) : t.height;
    };
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + height(b) &&
           b.y < a.y + height(a);
}

// In every style Debian ships for Qt 6, at the desktop's font and at a large
// one, every dialog stays whole: no control covers a neighbour its template
// keeps apart, no caption or entry of a fixed list is wider than the room the
// style leaves it, and the window fits the screen's free area.
TEST_F(QtFrontEnd, EveryDialogIsWholeInEveryStyleAndFitsTheScreenAtLargeText) {
    const QString desktopStyle = QApplication::style()->name();
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSizeF(20);
    std::vector<std::string> faults;
    std::string where;
    int checked = 0;
    const auto check = [&](qthost::DialogView& view) {
        ++checked;
        const auto& controls = view.Model().Layout().controls;
        const std::string in = where + ", " + view.windowTitle().toStdString() + ": ";
        const QRect area = view.screen()->availableGeometry();
        if (view.width() > area.width() || view.height() > area.height()) {
            faults.push_back(
                in + "the window (" + std::to_string(view.width()) + "x" +
                std::to_string(view.height()) + ") is larger than the screen's free area (" +
                std::to_string(area.width()) + "x" + std::to_string(area.height()) + ")");
        }
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QWidget* widget = view.Widgets()[i];
            if (auto* box = qobject_cast<QCheckBox*>(widget); box != nullptr && BoxCut(*box)) {
                faults.push_back(in + "control " + std::to_string(i) + " (" +
                                 TextOf(widget).toStdString() + "): its box is cut");
            }
            if (const int over = TextOverflow(widget, controls[i].style); over > 0) {
                faults.push_back(in + "control " + std::to_string(i) + " (" +
                                 TextOf(widget).toStdString() + ") cut by " + std::to_string(over) +
                                 " px");
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (!TemplateOverlaps(controls[i], controls[j]) &&
                    widget->geometry().intersects(view.Widgets()[j]->geometry())) {
                    faults.push_back(in + "controls " + std::to_string(i) + " and " +
                                     std::to_string(j) + " overlap");
                }
            }
        }
        view.Model().UserEscape();
    };
    for (const char* style : {"Fusion", "Adwaita", "Adwaita-Dark", "Adwaita-HighContrast"}) {
        ASSERT_TRUE(QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
            << style << " is not installed (adwaita-qt6)";
        QApplication::setStyle(style);
        for (const QFont& font : {desktopFont, large}) {
            QApplication::setFont(font);
            where = std::string(style) + " " + std::to_string(font.pointSize()) + " pt";
            WithView(host, check);
            CTimerDlg main;
            main.DoModal();
            WithView(host, check);
            COptionsDlg options;
            options.DoModal();
            WithView(host, check);
            CAddAlarmDlg add;
            add.DoModal();
            WithView(host, check);
            CAboutDlg about;
            about.DoModal();
        }
    }
    QApplication::setStyle(desktopStyle);
    QApplication::setFont(desktopFont);
    EXPECT_EQ(checked, 32);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
