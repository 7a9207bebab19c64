// What screen readers hear of each window through Qt's accessibility.
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using platform::ControlKind;

// What a screen reader announces as a control's name: a drop-down list's
// too is its label's text, not the entry it shows.
QString AnnouncedName(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

// Group boxes, labels and pictures are left out, so for them the test checks only surrounding
// whitespace and duplicates within one role, not whether a name is there.
bool NeedsAName(ControlKind kind) {
    return kind == ControlKind::ComboBox || kind == ControlKind::ListBox ||
           kind == ControlKind::Edit || kind == ControlKind::CheckBox ||
           kind == ControlKind::PushButton;
}

TEST_F(QtFrontEnd, EveryListFieldReadoutAndButtonHasADistinctAccessibleName) {
    struct Expected {
        int id;
        const char* name;
    };
    struct Case {
        const char* dialog;
        std::function<void()> run;
        std::vector<Expected> names;
    };
    // Two "Sound:" and two "Remaining Time:" labels, two "Start" and two
    // "Test Sound" buttons: their group box tells them apart.
    const std::vector<Case> cases = {
        {"main",
         [] { CTimerDlg().DoModal(); },
         {{IDC_MED_MINUTES, "Meditation Time (minutes):"},
          {IDC_MED_GROUP, "Meditation Timer"},
          {IDC_DELAY_SECS, "Delay Time (seconds):"},
          {IDC_MED_SOUND, "Meditation Timer Sound:"},
          {IDC_MED_REMAINING, "Meditation Timer Remaining Time:"},
          {IDC_MED_START, "Meditation Timer Start"},
          {IDC_REM_MINUTES, "Interval Time (minutes):"},
          {IDC_REM_SOUND, "Reminder Timer Sound:"},
          {IDC_REM_REMAINING, "Reminder Timer Remaining Time:"},
          {IDC_REM_TEST_SOUND, "Reminder Timer Test Sound"},
          {IDC_CLOCK, "Clock"},
          {IDC_CLOCK_BELLS, "Use Clock Bells (on the hour, etc.)"}}},
        {"options",
         [] { COptionsDlg().DoModal(); },
         {{IDC_CUSTOM_MED, "Custom Meditation Time:"},
          {IDC_CUSTOM_REM, "Custom Reminder Time:"},
          {IDC_MAX_RANDOM, "Max. Random Reminder Time:"},
          {IDC_HOURLY_SOUND, "Hourly Sound:"},
          {IDC_HALF_HOUR_SOUND, "Half-Hourly Sound:"},
          {IDC_QUARTER_SOUND, "Quarter-Hourly Sound:"},
          {IDC_ALARM_TIMES, "Time:"},
          {IDC_ALARM_SOUNDS, "Sound:"},
          {IDC_ADD_ALARM, "Add Alarm Bell"}}},
        {"add alarm",
         [] { CAddAlarmDlg().DoModal(); },
         {{IDC_ALARM_DAY, "Day:"},
          {IDC_ALARM_HOUR, "Hour:"},
          {IDC_ALARM_MINUTE, "Min:"},
          {IDC_ALARM_AMPM, "AM/PM:"},
          {IDC_ALARM_SOUND, "Sound:"},
          {IDC_ALARM_TEXT, "New Alarm Bell"},
          {2, "Cancel"}}},
        {"about",
         [] { CAboutDlg().DoModal(); },
         {{IDC_WEB_PAGE, res::kWebButtonCaption}, {1, "OK"}}},
    };
    // WithView must come before c.run, because run blocks in DoModal until the body ends the
    // dialog. The body captures c by reference, which stays valid for as long as that modal call
    // lasts.
    for (const Case& c : cases) {
        WithView(host, [&](qthost::DialogView& view) {
            const auto& controls = view.Model().Layout().controls;
            // seen counts names across the whole dialog whatever the role, but only for kinds that
            // need a name. seenWithRole counts every control by its role and name together, so a
            // label and a button may share text but two buttons may not.
            std::map<QString, int> seen;
            std::map<std::pair<int, QString>, int> seenWithRole;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                QWidget* w = view.Widgets()[i];
                const QString name = AnnouncedName(w);
                // Prints a table of each control's id, class and announced name to the test log.
                // It checks nothing.
                std::printf("%-10s %5d  %-12s %s\n", c.dialog, controls[i].id,
                            w->metaObject()->className(), qPrintable(name));
                // A caption with a leading or trailing space would be read out with it, so the
                // name must equal its trimmed form.
                EXPECT_EQ(name, name.trimmed()) << c.dialog << " control " << i;
                const int role = static_cast<int>(QAccessible::queryAccessibleInterface(w)->role());
                // An empty name is given 1, so unnamed controls never count as duplicates. A
                // second button named "Start" with the same role reaches 2 and fails.
                const int twice = name.isEmpty() ? 1 : ++seenWithRole[std::pair{role, name}];
                EXPECT_EQ(twice, 1)
                    << c.dialog << ": two of role " << role << " named " << name.toStdString();
                if (!NeedsAName(controls[i].kind)) {
                    continue;
                }
                EXPECT_FALSE(name.isEmpty()) << c.dialog << " control " << i;
                // This map ignores roles, so, for example, an edit and a button with the same name
                // also fail here.
                EXPECT_EQ(++seen[name], 1) << c.dialog << ": " << name.toStdString();
                if (controls[i].kind == ControlKind::Edit) {  // a readout reads out its text
                    const QString text = qobject_cast<QLineEdit*>(w)->text();
                    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value),
                              text);
                }
            }
            // Widget(id) finds a widget by its control id, while the loop above used template
            // order. Both the accessible interface's name and QWidget::accessibleName must equal
            // the expected text.
            for (const Expected& e : c.names) {
                EXPECT_EQ(AnnouncedName(view.Widget(e.id)).toStdString(), e.name) << c.dialog;
                EXPECT_EQ(view.Widget(e.id)->accessibleName().toStdString(), e.name) << c.dialog;
            }
            // Only the main window's case lists IDC_MED_MINUTES first, so this picks out that
            // dialog.
            if (c.names.front().id == IDC_MED_MINUTES) {
                // The name follows a caption the program changes.
                view.Model().FindControl(IDC_MED_START)->SetText("Stop");
                EXPECT_EQ(AnnouncedName(view.Widget(IDC_MED_START)).toStdString(),
                          "Meditation Timer Stop");
                // So does the window's, through a bell kept quiet and back.
                const std::string own = view.Model().Caption();
                // Ending on the window's own caption leaves it as it was. Each caption is checked
                // while the window is shown normally and again while it is minimised.
                for (const std::string& caption : {own + " (bell kept quiet: in a call)", own}) {
                    view.Model().SetCaption(caption);
                    EXPECT_EQ(AnnouncedName(&view).toStdString(), caption);
                    view.showMinimized();
                    EXPECT_EQ(AnnouncedName(&view).toStdString(), caption);
                    view.showNormal();
                }
            }
            // Ending the dialog here lets c.run's DoModal return, so the loop moves on to the next
            // case.
            view.Model().UserEscape();
        });
        c.run();
    }
}

}  // namespace
