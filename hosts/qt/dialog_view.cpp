#include "hosts/qt/dialog_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWindow>

#include "hosts/qt/check_box_style.h"
#include "hosts/qt/covered_watch.h"
#include "hosts/qt/group_box_style.h"
#include "hosts/qt/images.h"
#include "hosts/qt/readout_style.h"

namespace qthost {

namespace {

using platform::ControlKind;

QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
std::string FromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) /
                            denominator);
}

Qt::Alignment TextAlignment(std::uint32_t style) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (style & platform::kCentered) {
        horizontal = Qt::AlignHCenter;
    } else if (style & platform::kRightAligned) {
        horizontal = Qt::AlignRight;
    }
    return horizontal | ((style & platform::kCenteredVertically) ? Qt::AlignVCenter : Qt::AlignTop);
}

bool WrapsText(const platform::ControlTemplate& t) {
    // Two lines of the template's 8-point font or more.
    return t.kind == ControlKind::Label && t.height >= 16;
}

// The templates were laid out for a narrow font. Where the desktop's font
// sets a caption wider than its average letter suggests, the horizontal unit
// grows until every one-line caption fits, so no text is cut off.
int BaseXToFit(const platform::DialogTemplate& layout, const QFontMetrics& metrics,
               const QStyle* style) {
    // The box and its gap, as the style draws them, and a pixel each side of
    // the text; never less than the 24 pixels of the plainer styles.
    const int box = std::max(24, style->pixelMetric(QStyle::PM_IndicatorWidth) +
                                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2);
    int needed = 0;
    for (const platform::ControlTemplate& t : layout.controls) {
        int padding = 0;
        switch (t.kind) {
            case ControlKind::Label:
                padding = 2;
                break;
            case ControlKind::CheckBox:
                padding = box;
                break;
            case ControlKind::PushButton:
                padding = 12;
                break;
            case ControlKind::GroupBox:
                padding = 20;
                break;
            default:
                continue;
        }
        if (t.text.empty() || t.width <= 0 || WrapsText(t)) {
            continue;
        }
        const int text = metrics.horizontalAdvance(QString::fromStdString(t.text)) + padding;
        needed = std::max(needed, (text * 4 + t.width - 1) / t.width);
    }
    return needed;
}

// The room a closed drop-down list has: down to the next control below it
// that shares some of its columns, or to the lower frame line of a group box
// around it, and no further than its template reaches (which includes the
// open list).
int ClosedListRoom(const platform::DialogTemplate& layout, const platform::ControlTemplate& list) {
    int room = std::min(list.height, layout.height - list.y);
    for (const platform::ControlTemplate& other : layout.controls) {
        const bool shares = other.x < list.x + list.width && list.x < other.x + other.width;
        if (shares && other.y > list.y) {
            room = std::min(room, other.y - list.y);
        } else if (other.kind == ControlKind::GroupBox && other.y < list.y && other.x <= list.x &&
                   list.x + list.width <= other.x + other.width &&
                   list.y < other.y + other.height) {
            room = std::min(room, other.y + other.height - 2 - list.y);
        }
    }
    return std::max(room, 1);
}

struct Units {
    int x = 0;  // what the font and the style ask for
    int y = 0;
    int leastX = 0;  // what the font and the captions need
    int leastY = 0;
};

// Whether a closed list of that width and height shows `text` whole in the
// style: its label drawn there and with room to spare are the same pixels.
// Styles differ in the margins they keep around the text and tell no one.
bool LabelWhole(QStyle* style, const QComboBox& box, const QString& text, int width, int height) {
    constexpr int kSpare = 400;
    const auto draw = [&](int w) {
        QImage image(w, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(box.font());
        QStyleOptionComboBox option;
        option.initFrom(&box);
        option.rect = QRect(0, 0, w, height);
        option.currentText = text;
        option.editable = false;
        option.frame = true;
        style->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, &box);
        return image;
    };
    return draw(width) == draw(width + kSpare).copy(0, 0, width, height);
}

// Dialog units for a font and the style's own controls. The least are the
// font's, grown until every one-line caption fits, and, when asked for (the
// window must shrink to its screen), until every entry of a fixed list
// shows whole beside its arrow: a small screen takes a smaller font rather
// than cut them. Beyond them the style may ask for more: room for each
// closed drop-down list as tall as it draws them (taller than the
// template's font would be, in some styles), and for every entry of a fixed
// list with the margins the style likes.
Units UnitsFor(const platform::Dialog& dialog, const QFont& font, QStyle* style,
               bool wholeLists = false) {
    const platform::DialogTemplate& layout = dialog.Layout();
    const QFontMetrics metrics(font);
    const int average =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    Units units;
    units.leastX = std::max((average / 26 + 1) / 2, BaseXToFit(layout, metrics, style));
    units.leastY = metrics.height();
    units.x = units.leastX;
    units.y = units.leastY;
    QComboBox probe;  // the application's style, as the dialog's lists
    probe.setFont(font);
    const int closed = probe.sizeHint().height();
    for (const auto& control : dialog.Controls()) {
        const platform::ControlTemplate& t = control->Layout();
        if (t.kind != ControlKind::ComboBox) {
            continue;
        }
        const int room = ClosedListRoom(layout, t);
        units.y = std::max(units.y, (closed * 8 + room - 1) / room);
        // Sound lists hold the user's file names, of any length: those may
        // be cut, as in any list. Fixed lists must show their entries whole.
        const auto* model = dynamic_cast<const platform::ComboBoxModel*>(control.get());
        if ((t.style & (platform::kSorted | platform::kEditable)) || model == nullptr ||
            t.width <= 0) {
            continue;
        }
        QString widestEntry;
        int widest = 0;
        for (const std::string& entry : model->Entries()) {
            const QString text = QString::fromStdString(entry);
            if (const int w = metrics.horizontalAdvance(text); w > widest) {
                widest = w;
                widestEntry = text;
            }
        }
        QStyleOptionComboBox option;
        option.initFrom(&probe);
        option.editable = false;
        option.frame = true;
        const int needed = style
                               ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                  QSize(widest, metrics.height()), &probe)
                               .width();
        units.x = std::max(units.x, (needed * 4 + t.width - 1) / t.width);
        if (!wholeLists) {
            continue;
        }
        // The narrowest width that still shows the widest entry whole.
        int cut = widest, whole = std::max(needed, widest + 1);
        while (whole - cut > 1) {
            const int middle = (cut + whole) / 2;
            (LabelWhole(style, probe, widestEntry, middle, closed) ? whole : cut) = middle;
        }
        units.leastX = std::max(units.leastX, (whole * 4 + t.width - 1) / t.width);
        units.x = std::max(units.x, units.leastX);
    }
    return units;
}

// Qt on Linux names a drop-down list by its current entry, so a screen
// reader says "20, combo box" and nothing of what the list is for. Ours is
// named by its label and keeps its entry as its value; its open list and,
// when it takes typing, its field are its children, as in Qt's own.
class NamedComboAccessible : public QAccessibleWidget {
  public:
    explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QLatin1String("activated(int)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && Box()->accessibleName().isEmpty())) {
            return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(Box()->view());
        }
        if (index == 1 && Box()->isEditable()) {
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == Box()->view()) {
            return 0;
        }
        return Box()->isEditable() && child->object() == Box()->lineEdit() ? 1 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = Box()->isEditable();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
        } else if (Box()->view()->isVisible()) {
            Box()->hidePopup();
        } else {
            Box()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Screen readers announce a window by its role: the main window is a frame,
// every dialog a dialog, each named by its caption. A plain widget would be
// a filler.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object) {
    // A picture is a graphic, as a label showing one is.
    if (className == QLatin1String(PictureView::staticMetaObject.className())) {
        return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Graphic);
    }
    if (className == QLatin1String("QComboBox")) {
        auto* box = qobject_cast<QComboBox*>(object);
        return box != nullptr ? new NamedComboAccessible(box) : nullptr;
    }
    if (className != QLatin1String(DialogView::staticMetaObject.className())) {
        return nullptr;
    }
    auto* view = qobject_cast<DialogView*>(object);
    if (view == nullptr) {
        return nullptr;
    }
    return new QAccessibleWidget(
        view, view->parentWidget() != nullptr ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

DialogView::DialogView(platform::Dialog& dialog, QWidget* owner)
    : QWidget(owner, owner ? Qt::Dialog : Qt::Window), dialog_(dialog) {
    static const bool rolesInstalled = [] {
        QAccessible::installFactory(&WindowAccessible);
        return true;
    }();
    (void)rolesInstalled;
    const platform::DialogTemplate& layout = dialog.Layout();
    setObjectName(QString("dialog%1").arg(layout.id));
    // Named by the caption itself, also while minimised, and told to screen
    // readers as it changes (a bell kept quiet says why there).
    const auto caption = [this](const std::string& text) {
        setWindowTitle(ToQt(text));
        setAccessibleName(ToQt(text));
    };
    caption(dialog.Caption());
    dialog.SetCaptionObserver(caption);

    Qt::WindowFlags flags =
        (owner ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (layout.style & platform::kSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (layout.style & platform::kMinimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (layout.style & platform::kMaximizeBox) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    if (owner != nullptr) {
        setWindowModality(Qt::ApplicationModal);
    }
    if (dialog.Icon(true) != 0) {
        setWindowIcon(QApplication::windowIcon().isNull() ? AppIcon() : QApplication::windowIcon());
    }

    // The desktop's dialog font; the templates' own font does not exist here.
    // Where the window would not fit the screen's free area in it (a small
    // screen, large text), the largest smaller font in which it does.
    Units units = UnitsFor(dialog, font(), style());
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // Where the window would not fit the screen's free area, the style's
        // extra room gives way first, then the font, to the largest smaller
        // one in which it fits.
        const QRect area = screen->availableGeometry();
        const auto largest = [&](const QFont& f) {
            // The frame is not known before the window shows: a title bar
            // of two lines of text at the least, and a border.
            const int titleBar = std::max(32, 2 * QFontMetrics(f).height());
            Units most;
            most.x = (area.width() - 16) * 4 / std::max(1, layout.width);
            most.y = (area.height() - titleBar - 8) * 8 / std::max(1, layout.height);
            return most;
        };
        Units most = largest(font());
        if (units.x > most.x || units.y > most.y) {
            QFont chosen = font();
            units = UnitsFor(dialog, chosen, style(), true);
            // Half a point smaller at a time, or a pixel for a font sized in
            // pixels, down to what can still be read.
            const auto shrink = [](QFont& f) {
                if (f.pointSizeF() > 0) {
                    if (f.pointSizeF() <= 5.0) {
                        return false;
                    }
                    f.setPointSizeF(std::max(5.0, f.pointSizeF() - 0.5));
                    return true;
                }
                if (f.pixelSize() <= 7) {
                    return false;
                }
                f.setPixelSize(f.pixelSize() - 1);
                return true;
            };
            while ((units.leastX > most.x || units.leastY > most.y) && shrink(chosen)) {
                units = UnitsFor(dialog, chosen, style(), true);
                most = largest(chosen);
            }
            if (chosen != font()) {
                setFont(chosen);
            }
            units.x = std::max(units.leastX, std::min(units.x, most.x));
            units.y = std::max(units.leastY, std::min(units.y, most.y));
        }
    }
    baseX_ = units.x;
    baseY_ = units.y;

    const std::vector<platform::ControlName> names = platform::NameControls(layout);
    for (const auto& control : dialog.Controls()) {
        QWidget* widget = Build(*control);
        names_[widget] = names[widgets_.size()];
        widgets_.push_back(widget);
        byModel_[control.get()] = widget;
        if (control->Id() != platform::kNoId) {
            byId_[control->Id()] = widget;
        }
        Mirror(*control);
        control->SetObserver([this](const platform::Control& changed) { Mirror(changed); });
    }
    // Lists, fields and readouts carry the name of the label beside them;
    // the label is the buddy, so the labelled-by relation says so too, and
    // it speaks the full name.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const platform::ControlName& name = names[i];
        if (name.name.empty()) {
            continue;
        }
        const QString spoken = ToQt(platform::Announced(name));
        widgets_[i]->setAccessibleName(spoken);
        if (name.label >= 0) {
            auto* label = qobject_cast<QLabel*>(widgets_[static_cast<std::size_t>(name.label)]);
            label->setBuddy(widgets_[i]);
            label->setAccessibleName(spoken);
        }
    }
    // Group boxes frame the controls; they must not cover them.
    for (QWidget* widget : widgets_) {
        if (qobject_cast<QGroupBox*>(widget) != nullptr) {
            widget->lower();
        }
    }
    const QRect client = MapDialogRect(0, 0, layout.width, layout.height);
    setFixedSize(client.size());
}

DialogView::~DialogView() {
    dialog_.SetCaptionObserver(nullptr);
    if (dialog_.IsOpen()) {
        for (const auto& control : dialog_.Controls()) {
            control->SetObserver(nullptr);
        }
    }
}

QRect DialogView::MapDialogRect(int x, int y, int width, int height) const {
    return QRect(MulDiv(x, baseX_, 4), MulDiv(y, baseY_, 8), MulDiv(width, baseX_, 4),
                 MulDiv(height, baseY_, 8));
}

QWidget* DialogView::Widget(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

QWidget* DialogView::Build(const platform::Control& control) {
    const platform::ControlTemplate& t = control.Layout();
    const int id = t.id;
    QRect rect = MapDialogRect(t.x, t.y, t.width, t.height);
    QWidget* widget = nullptr;
    switch (t.kind) {
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(this);
            TitleOnFrame(*group);
            widget = group;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(this);
            label->setAlignment(TextAlignment(t.style));
            label->setWordWrap(WrapsText(t));
            if (t.style & platform::kBorder) {
                label->setFrameShape(QFrame::Panel);
                label->setFrameShadow(QFrame::Sunken);
            }
            widget = label;
            break;
        }
        case ControlKind::Picture: {
            widget = new PictureView(t.resource, this);
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            button->setDefault((t.style & platform::kDefaultButton) != 0);
            connect(button, &QPushButton::clicked, this, [this, id] {
                dialog_.UserClick(id);
                AfterUserAction();
            });
            widget = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(this);
            // Its state, not its clicks: a screen reader's toggle action sends
            // no click, and a click from the third state toggles nothing. The
            // program's own change is already in the model.
            connect(box, &QCheckBox::stateChanged, this, [this, id](int state) {
                const auto* model =
                    dynamic_cast<const platform::CheckBoxModel*>(dialog_.FindControl(id));
                const int check = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
                if (model == nullptr || model->Check() == check) {
                    return;
                }
                dialog_.UserClick(id);
                AfterUserAction();
            });
            widget = box;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly((t.style & platform::kReadOnly) != 0);
            if (edit->isReadOnly()) {
                KeepFrameDrawn(*edit);
            }
            edit->setFrame((t.style & platform::kBorder) != 0);
            edit->setAlignment(TextAlignment(t.style) & Qt::AlignHorizontal_Mask);
            edit->setProperty("numberOnly", (t.style & platform::kNumberOnly) != 0);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { dialog_.UserEditText(id, FromQt(text)); });
            widget = edit;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable((t.style & platform::kEditable) != 0);
            // The template's height includes the open list. Closed, the list
            // takes the height its style draws it, within the room it has.
            const int room = MulDiv(t.y + ClosedListRoom(dialog_.Layout(), t), baseY_, 8) -
                             MulDiv(t.y, baseY_, 8);
            const int closed = std::min(combo->sizeHint().height(), room);
            const int row = std::max(1, QFontMetrics(font()).height() + 2);
            combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / row));
            rect.setHeight(closed);
            connect(combo, &QComboBox::activated, this, [this, id](int index) {
                auto* model = dynamic_cast<platform::ComboBoxModel*>(dialog_.FindControl(id));
                if (model != nullptr && index != model->Selection()) {
                    dialog_.UserSelect(id, index);
                }
                if (auto* picked = qobject_cast<QComboBox*>(Widget(id)); picked->isEditable()) {
                    picked->lineEdit()->setCursorPosition(0);
                }
                AfterUserAction();
            });
            if (combo->isEditable()) {
                connect(
                    combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { dialog_.UserEditText(id, FromQt(text)); });
                // Tabbing through selects the whole name and leaves its end
                // in view; once the focus has gone, the start shows again.
                connect(combo->lineEdit(), &QLineEdit::editingFinished, combo,
                        [combo] { combo->lineEdit()->setCursorPosition(0); });
            }
            widget = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(this);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // A vertical scroll bar only: a long line is cut off, as it is
            // in a list box without a horizontal one.
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setFrameShape((t.style & platform::kBorder) ? QFrame::StyledPanel
                                                              : QFrame::NoFrame);
            // The selection, not the current row: Qt makes a row current when
            // the list takes the focus, and only a click or an arrow chooses.
            // A Ctrl+click cannot take the choice away either: the view shows
            // the model's choice again.
            connect(list, &QListWidget::itemSelectionChanged, this, [this, id, list] {
                const QList<QListWidgetItem*> chosen = list->selectedItems();
                if (chosen.isEmpty()) {
                    if (const platform::Control* control = dialog_.FindControl(id)) {
                        Mirror(*control);
                    }
                    return;
                }
                dialog_.UserSelect(id, list->row(chosen.front()));
                AfterUserAction();
            });
            list->viewport()->installEventFilter(this);
            widget = list;
            break;
        }
    }
    widget->setGeometry(rect);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        FitIndicator(*box);
    }
    widget->setObjectName(id == platform::kNoId ? QString() : QString("control%1").arg(id));
    widget->setProperty("controlId", id);
    const bool tabStop = (t.style & platform::kTabStop) != 0;
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->installEventFilter(this);
    return widget;
}

void DialogView::Mirror(const platform::Control& control) {
    auto found = byModel_.find(&control);
    if (found == byModel_.end()) {
        return;
    }
    if (!Seen()) {
        waiting_.insert(&control);
        return;
    }
    QWidget* widget = found->second;
    const QSignalBlocker blocker(widget);
    const QString text = ToQt(control.Text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
        group->setAccessibleName(ToQt(platform::Announced({}, control.Text())));
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        const auto& model = static_cast<const platform::CheckBoxModel&>(control);
        box->setText(text);
        box->setAccessibleName(ToQt(platform::Announced(names_[widget], control.Text())));
        box->setTristate(model.Check() == 2);
        box->setCheckState(model.Check() == 1   ? Qt::Checked
                           : model.Check() == 2 ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(text);
        // "Start" becomes "Stop": the name follows the caption.
        button->setAccessibleName(ToQt(platform::Announced(names_[widget], control.Text())));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const auto& model = static_cast<const platform::ComboBoxModel&>(control);
        const QString shown = combo->currentText();
        QStringList entries;
        for (const std::string& entry : model.Entries()) {
            entries << ToQt(entry);
        }
        QStringList current;
        for (int i = 0; i < combo->count(); ++i) {
            current << combo->itemText(i);
        }
        if (current != entries) {
            combo->clear();
            combo->addItems(entries);
        }
        combo->setCurrentIndex(model.Selection());
        // The entry chosen is the closed list's value to a screen reader,
        // which reads it as the selected line of the list inside.
        if (QItemSelectionModel* chosen = combo->view()->selectionModel()) {
            chosen->setCurrentIndex(combo->model()->index(model.Selection(), 0),
                                    QItemSelectionModel::ClearAndSelect);
        }
        if (combo->isEditable()) {
            if (model.Selection() < 0) {
                combo->setEditText(text);
            }
            if (combo->currentText() != shown) {
                combo->lineEdit()->setCursorPosition(0);  // a long name shows its start
            }
        }
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        const auto& model = static_cast<const platform::ListBoxModel&>(control);
        QStringList lines;
        for (const std::string& line : model.Lines()) {
            lines << ToQt(line);
        }
        QStringList current;
        for (int i = 0; i < list->count(); ++i) {
            current << list->item(i)->text();
        }
        if (current != lines) {
            list->clear();
            list->addItems(lines);
        }
        list->setCurrentRow(model.Selection());
        if (model.Selection() < 0) {
            list->clearSelection();
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->text() != text) {
            edit->setText(text);
            // A text set by the program shows from its start, as a field's
            // does on Windows; a long name is cut off at its end.
            edit->setCursorPosition(0);
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (control.Kind() == ControlKind::Label) {
            label->setText(text);
        }
    }
}

void DialogView::AfterUserAction() {
    if (dialog_.IsOpen() && !dialog_.HasEnded()) {
        ApplyFocusRequest();
    }
}

void DialogView::ApplyFocusRequest() {
    const int id = dialog_.FocusRequest();
    if (id == platform::kNoId) {
        return;
    }
    dialog_.ClearFocusRequest();
    if (QWidget* widget = Widget(id)) {
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->selectAll();
        }
    }
}

void DialogView::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The close box and Alt+F4 are the program's to handle.
    event->ignore();
    dialog_.UserClose();
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // Before Qt draws what has become visible.
        SetExposed(windowHandle()->isExposed());
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        // As in a dialog on Windows the wheel goes to the focused control: a
        // list the pointer merely passes over keeps its choice, so a turn of
        // the wheel cannot stop a meditation.
        QObject* control = watched;
        if (qobject_cast<QListWidget*>(watched->parent()) != nullptr) {
            control = watched->parent();  // the list's viewport
        }
        auto* widget = qobject_cast<QWidget*>(control);
        if (widget != nullptr && !widget->hasFocus() &&
            (qobject_cast<QComboBox*>(widget) != nullptr ||
             qobject_cast<QListWidget*>(widget) != nullptr)) {
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Number fields take only digits from the keyboard; pasting is not
    // blocked, and what it brings is checked when the dialog's values are read.
    if (watched->property("numberOnly").toBool() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !key->text().isEmpty() && key->text()[0].isPrint() && !key->text()[0].isDigit()) {
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        dialog_.UserEscape();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter clicks a focused push button, and otherwise is the OK command.
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            dialog_.UserClick(button->property("controlId").toInt());
        } else {
            dialog_.UserEnter();
        }
        AfterUserAction();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dialog_.UserEscape();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        dialog_.UserEnter();
        AfterUserAction();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void DialogView::paintEvent(QPaintEvent* event) {
    platform::PaintContext context;
    context.minimized = isMinimized();
    context.clientWidth = width();
    context.clientHeight = height();
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    context.iconWidth = icon;
    context.iconHeight = icon;
    dialog_.DispatchPaint(context);
    QWidget::paintEvent(event);
}

void DialogView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void DialogView::showEvent(QShowEvent* event) {
    if (!shown_ && windowHandle() != nullptr) {
        shown_ = true;
        windowHandle()->installEventFilter(this);
        WatchCovered(*this, [this](bool covered) { SetCovered(covered); });
    }
    QWidget::showEvent(event);
}

void DialogView::SetExposed(bool exposed) {
    exposed_ = exposed;
    SeenChanged();
}

void DialogView::SetCovered(bool covered) {
    covered_ = covered;
    SeenChanged();
}

void DialogView::SeenChanged() {
    ShowWaiting();
    if (dialog_.IsOpen() && !dialog_.HasEnded()) {
        dialog_.SetSeen(Seen());  // the program's own changes for it show at once
    }
}

void DialogView::ShowWaiting() {
    if (waiting_.empty() || !Seen() || !dialog_.IsOpen()) {
        return;
    }
    std::set<const platform::Control*> waiting;
    waiting.swap(waiting_);
    for (const auto& control : dialog_.Controls()) {
        if (waiting.contains(control.get())) {
            Mirror(*control);
        }
    }
}

}  // namespace qthost
