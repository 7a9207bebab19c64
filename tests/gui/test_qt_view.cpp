// The Qt front end driven through real widgets on the offscreen platform.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "../test_support.h"
#include "app/timer_dlg.h"
#include "dialogs/about_dlg.h"
#include "dialogs/add_alarm_dlg.h"
#include "dialogs/options_dlg.h"
#include "hosts/qt/autostart.h"
#include "hosts/qt/dialog_view.h"
#include "hosts/qt/qt_host.h"
#include "hosts/qt/readout_style.h"
#include "hosts/qt/zone_watch.h"
#include "platform/runtime.h"
#include "res/resource.h"
#include "res/templates.h"

namespace {

using platform::ControlKind;

// Runs `body` once the dialog's window is up; the dialog must end in it.
void WithView(qthost::QtHost& host, std::function<void(qthost::DialogView&)> body) {
    host.onViewShown = [body](qthost::DialogView& view) {
        QTimer::singleShot(0, &view, [&view, body] { body(view); });
    };
}

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
            return "QGroupBox";
        case ControlKind::Label:
            return "QLabel";
        case ControlKind::Picture:
            return "qthost::PictureView";
        case ControlKind::PushButton:
            return "QPushButton";
        case ControlKind::CheckBox:
            return "QCheckBox";
        case ControlKind::Edit:
            return "QLineEdit";
        case ControlKind::ComboBox:
            return "QComboBox";
        case ControlKind::ListBox:
            return "QListWidget";
    }
    return "";
}

QString TextOf(QWidget* w) {
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

class QtFrontEnd : public ::testing::Test {
  protected:
    void SetUp() override { platform::SetCurrentHost(&host); }
    void TearDown() override { platform::SetCurrentHost(nullptr); }
    testing_support::TempCurrentDirectory dir;
    qthost::QtHost host;
};

TEST_F(QtFrontEnd, BuildsTheMainWindowFromItsTemplate) {
    const platform::DialogTemplate& t = res::MainTemplate();
    std::vector<int> focusChain;
    std::vector<int> expectedChain;
    WithView(host, [&](qthost::DialogView& view) {
        EXPECT_EQ(view.windowTitle(), "Selvantora Meditation Timer");
        ASSERT_EQ(view.Widgets().size(), t.controls.size());
        for (std::size_t i = 0; i < t.controls.size(); ++i) {
            const auto& c = t.controls[i];
            QWidget* w = view.Widgets()[i];
            EXPECT_STREQ(w->metaObject()->className(), KindName(c.kind)) << i;
            EXPECT_EQ(w->property("controlId").toInt(), c.id) << i;
            if (c.kind != ControlKind::Picture && c.kind != ControlKind::ComboBox &&
                c.kind != ControlKind::Edit) {
                EXPECT_EQ(TextOf(w).toStdString(), c.text) << i;
            }
            EXPECT_TRUE(w->isVisible() && w->isEnabled()) << i;
            const QRect r = view.MapDialogRect(c.x, c.y, c.width, c.height);
            EXPECT_EQ(w->pos(), r.topLeft()) << i;
            if (c.style & platform::kTabStop) {
                expectedChain.push_back(c.id);
            }
        }
        // Tab order: follow the focus chain from the first tab stop.
        QWidget* first = view.Widget(IDC_REM_MINUTES);
        EXPECT_TRUE(first->hasFocus() || QApplication::focusWidget() == nullptr);
        QWidget* w = first;
        do {
            if (w->focusPolicy() & Qt::TabFocus) {
                focusChain.push_back(w->property("controlId").toInt());
            }
            w = w->nextInFocusChain();
        } while (w != first && focusChain.size() < 100);
        // The interval lists show the first-start choices.
        EXPECT_EQ(qobject_cast<QComboBox*>(view.Widget(IDC_MED_MINUTES))->currentText(), "30");
        EXPECT_EQ(qobject_cast<QComboBox*>(view.Widget(IDC_DELAY_SECS))->currentText(), "5");
        EXPECT_EQ(qobject_cast<QComboBox*>(view.Widget(IDC_REM_MINUTES))->currentText(), "20");
        EXPECT_EQ(qobject_cast<QComboBox*>(view.Widget(IDC_MED_MINUTES))->itemText(13), "25");
        EXPECT_EQ(qobject_cast<QComboBox*>(view.Widget(IDC_REM_MINUTES))->itemText(13), "3");
        view.Model().UserEscape();
    });
    CTimerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_EQ(focusChain, expectedChain);
}

TEST_F(QtFrontEnd, AUsersChoiceReachesTheModelAndTheProgramsDoesNotEcho) {
    std::string chosen;
    int clockBells = -1, dailyAlarms = -1, clockBellsAfter = -1, thirdStateClicked = -1;
    WithView(host, [&](qthost::DialogView& view) {
        auto* combo = qobject_cast<QComboBox*>(view.Widget(IDC_MED_MINUTES));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);  // "30" -> "40", as a user would
        auto& model =
            dynamic_cast<platform::ComboBoxModel&>(*view.Model().FindControl(IDC_MED_MINUTES));
        chosen = model.EntryText(model.Selection());
        // A selection made by the program shows, and reports nothing back.
        model.Select(0);
        EXPECT_EQ(combo->currentText(), "5");
        QTest::mouseClick(view.Widget(IDC_CLOCK_BELLS), Qt::LeftButton);
        clockBells = static_cast<CTimerDlg&>(view.Model()).m_bClockBells;
        EXPECT_TRUE(qobject_cast<QCheckBox*>(view.Widget(IDC_CLOCK_BELLS))->isChecked());
        // A screen reader toggles a box through its action, with no click.
        QAccessibleActionInterface* action =
            QAccessible::queryAccessibleInterface(view.Widget(IDC_DAILY_ALARMS))->actionInterface();
        ASSERT_NE(action, nullptr);
        action->doAction(QAccessibleActionInterface::toggleAction());
        dailyAlarms = static_cast<CTimerDlg&>(view.Model()).m_bDailyAlarms;
        // The program's own tick shows, and reports nothing back.
        dynamic_cast<platform::CheckBoxModel&>(*view.Model().FindControl(IDC_CLOCK_BELLS))
            .SetCheck(0);
        EXPECT_FALSE(qobject_cast<QCheckBox*>(view.Widget(IDC_CLOCK_BELLS))->isChecked());
        clockBellsAfter = static_cast<CTimerDlg&>(view.Model()).m_bClockBells;
        // A box in its third state (a value of 2 from a settings file): the
        // user's click ticks it, as the program's model says.
        auto& bells =
            dynamic_cast<platform::CheckBoxModel&>(*view.Model().FindControl(IDC_CLOCK_BELLS));
        bells.SetCheck(2);
        QTest::mouseClick(view.Widget(IDC_CLOCK_BELLS), Qt::LeftButton);
        thirdStateClicked = bells.Check();
        view.close();  // the close box
    });
    CTimerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_EQ(chosen, "40");
    EXPECT_EQ(clockBells, 1);
    EXPECT_EQ(dailyAlarms, 1);
    EXPECT_EQ(clockBellsAfter, 1);  // the member moves only with the user's choice
    EXPECT_EQ(thirdStateClicked, 1);
    EXPECT_FALSE(dlg.IsOpen());
}

// A dialog that counts its timer and records its destroy message.
platform::DialogTemplate ProbeTemplate() {
    platform::DialogTemplate t;
    t.id = 901;
    t.caption = "Probe";
    t.width = 100;
    t.height = 40;
    t.style = platform::kSystemMenu | platform::kModalFrame;
    t.controls = {{1, ControlKind::PushButton, "OK", 10, 10, 50, 14,
                   platform::kTabStop | platform::kDefaultButton, 0}};
    return t;
}

class Probe : public platform::Dialog {
  public:
    Probe() : platform::Dialog(layout_) {
        OnTimerEvent(&Probe::OnTimer);
        OnEvent(Event::Destroy, platform::kNoId, &Probe::OnDestroy);
    }
    void OnTimer(unsigned) {
        ++ticks;
        if (onTick) {
            onTick();
        }
    }
    void OnDestroy() { destroyed = true; }
    std::function<void()> onTick;
    int ticks = 0;
    bool destroyed = false;

  private:
    static inline const platform::DialogTemplate layout_ = ProbeTemplate();
};

TEST_F(QtFrontEnd, EnterClicksAFocusedButtonAndOtherwiseIsTheOkCommand) {
    bool openAfterEnter = false;
    WithView(host, [&](qthost::DialogView& view) {
        // In the main window Enter on a list is the OK command, which does nothing.
        QTest::keyClick(view.Widget(IDC_MED_MINUTES), Qt::Key_Return);
        openAfterEnter = !view.Model().HasEnded();
        QTest::keyClick(view.Widget(IDC_MED_MINUTES), Qt::Key_Escape);
    });
    CTimerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_TRUE(openAfterEnter);

    Probe probe;
    WithView(host, [&](qthost::DialogView& view) {
        view.Widget(1)->setFocus();
        QTest::keyClick(view.Widget(1), Qt::Key_Enter);  // clicks the focused OK button
    });
    EXPECT_EQ(probe.DoModal(), platform::kIdOk);
}

TEST_F(QtFrontEnd, TimersKeepFiringInsideAModalDialogsLoop) {
    Probe main;
    Probe child;
    int ticksBeforeChild = -1;
    // The child closes once the main window has ticked five times under it,
    // so a busy machine only makes it wait longer.
    main.onTick = [&] {
        if (ticksBeforeChild >= 0 && main.ticks - ticksBeforeChild == 5 && !child.HasEnded()) {
            child.UserClick(1);
        }
    };
    WithView(host, [&](qthost::DialogView& view) {
        if (&view.Model() == &main) {
            main.SetTimer(5, 50);
            QTimer::singleShot(120, &view, [&] {
                child.DoModal();
                main.UserEscape();
            });
        } else {
            ticksBeforeChild = main.ticks;
            // Timers that stop under a modal dialog fail here rather than hang.
            QTimer::singleShot(10000, &view, [&] { child.UserEscape(); });
        }
    });
    main.DoModal();
    EXPECT_EQ(child.Result(), platform::kIdOk);
    EXPECT_GE(main.ticks - ticksBeforeChild, 5);
    EXPECT_TRUE(main.destroyed && child.destroyed);
}

TEST_F(QtFrontEnd, ATimerDueDuringASleepFiresOnceLate) {
    constexpr int kPeriodMs = 20;
    Probe main;
    int ticksAfter = -1;
    std::int64_t sleptUntil = 0;
    std::int64_t countedUntil = 0;
    WithView(host, [&](qthost::DialogView& view) {
        main.SetTimer(5, kPeriodMs);
        QTimer::singleShot(30, &view, [&] {
            const int before = main.ticks;
            host.Sleep(300);  // 15 periods pass while the thread is blocked
            sleptUntil = host.TickCount();
            QTimer::singleShot(30, &view, [&, before] {
                countedUntil = host.TickCount();
                ticksAfter = main.ticks - before;
                main.UserEscape();
            });
        });
    });
    main.DoModal();
    EXPECT_GE(ticksAfter, 1);
    // One late tick for all the missed ones; any after it keep the period,
    // however long a busy machine took to count them.
    EXPECT_LE(ticksAfter, 1 + (countedUntil - sleptUntil) / kPeriodMs)
        << "counted over " << countedUntil - sleptUntil << " ms";
}

// Counts the paints of the widgets it is installed on.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(QtFrontEnd, ASleepHoldsTheProgramsTimersButTheWindowKeepsBeingDrawn) {
    // The end bell's wait: what the program set just before shows at once,
    // and is drawn again when uncovered, while its timers wait for afterwards.
    PaintCounter counter;
    Probe main;
    int ticksDuringSleep = -1;
    int paintsDuringSleep = -1;
    WithView(host, [&](qthost::DialogView& view) {
        main.SetTimer(5, 20);
        view.Widget(1)->installEventFilter(&counter);
        QTimer::singleShot(30, &view, [&] {
            const int before = main.ticks;
            main.FindControl(1)->SetText("Start");
            counter.paints = 0;
            host.Sleep(300);
            ticksDuringSleep = main.ticks - before;
            paintsDuringSleep = counter.paints;
            main.UserEscape();
        });
    });
    main.DoModal();
    EXPECT_EQ(ticksDuringSleep, 0);
    EXPECT_GE(paintsDuringSleep, 1);
}

std::string ClockText(const platform::LocalTime& t) {
    return platform::Format("%d:%02d:%02d %s", t.hour % 12 == 0 ? 12 : t.hour % 12, t.minute,
                            t.second, t.hour < 12 ? "A.M." : "P.M.");
}

TEST_F(QtFrontEnd, AWindowNoOneSeesDrawsNothingAndShowsTheRightTextAsItAppears) {
    // Minimised (not exposed) or wholly covered: the program is told, and what
    // it changes meanwhile (here the button's caption, as a meditation ending
    // unseen changes it) is neither laid out nor drawn; shown again, every
    // control shows its model's text, the clock the time, before anything
    // else is drawn.
    PaintCounter counter;
    struct Round {
        const char* hiddenBy;
        bool minimised;
        bool covered;
    };
    const Round rounds[] = {{"minimised", true, false},
                            {"covered", false, true},
                            {"minimised and covered", true, true}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.hiddenBy);
        bool seenWhileHidden = true;
        WithView(host, [&](qthost::DialogView& view) {
            QWidget* button = view.Widget(IDC_MED_START);
            platform::Control* clock = view.Model().FindControl(IDC_CLOCK);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !clock->Text().empty(); }, 5000));
            button->installEventFilter(&counter);
            view.SetExposed(!round.minimised);
            view.SetCovered(round.covered);
            seenWhileHidden = view.Model().Seen();
            QCoreApplication::processEvents();  // what was drawn before it was hidden
            counter.paints = 0;
            view.Model().FindControl(IDC_MED_START)->SetText("Later");
            QTest::qWait(1100);  // two ticks of a seen window's clock
            EXPECT_EQ(TextOf(button).toStdString(), "Start");
            EXPECT_EQ(counter.paints, 0);
            const platform::LocalTime shownAt = host.ToLocal(host.Time());
            view.SetExposed(true);
            view.SetCovered(false);
            for (const auto& control : view.Model().Controls()) {
                const ControlKind kind = control->Kind();
                if (control->Id() != platform::kNoId &&
                    (kind == ControlKind::Edit || kind == ControlKind::Label ||
                     kind == ControlKind::PushButton)) {
                    EXPECT_EQ(TextOf(view.Widget(control->Id())).toStdString(), control->Text())
                        << "control " << control->Id();
                }
            }
            EXPECT_EQ(TextOf(button).toStdString(), "Later");
            // The time of day, not the one before it was hidden.
            const std::string shownClock = TextOf(view.Widget(IDC_CLOCK)).toStdString();
            EXPECT_TRUE(shownClock == ClockText(shownAt) ||
                        shownClock == ClockText(host.ToLocal(host.Time())))
                << shownClock << " at " << ClockText(shownAt);
            button->removeEventFilter(&counter);
            QTest::keyClick(view.Widget(IDC_MED_MINUTES), Qt::Key_Escape);
        });
        CTimerDlg dlg;
        dlg.DoModal();
        EXPECT_FALSE(seenWhileHidden);  // the program was told
    }
}

TEST_F(QtFrontEnd, TheWheelOverAListWithoutTheFocusChangesNothing) {
    std::map<int, int> before;
    std::map<int, int> after;
    bool runningAfter = false;
    int focusedBefore = -1;
    int focusedAfter = -1;
    WithView(host, [&](qthost::DialogView& view) {
        auto& dlg = static_cast<CTimerDlg&>(view.Model());
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        QWidget* start = view.Widget(IDC_MED_START);
        start->setFocus();
        QTest::mouseClick(start, Qt::LeftButton);
        const auto turn = [](QWidget* target) {
            QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(target, &wheel);
        };
        for (int id :
             {IDC_MED_MINUTES, IDC_DELAY_SECS, IDC_MED_SOUND, IDC_REM_MINUTES, IDC_REM_SOUND}) {
            auto* combo = qobject_cast<QComboBox*>(view.Widget(id));
            before[id] = combo->currentIndex();
            turn(combo);
            after[id] = combo->currentIndex();
        }
        runningAfter = dlg.m_bMedRunning || dlg.m_bMedDelaying;
        // The focused list still steps through its entries.
        auto* reminder = qobject_cast<QComboBox*>(view.Widget(IDC_REM_MINUTES));
        reminder->setFocus();
        focusedBefore = reminder->currentIndex();
        turn(reminder);
        focusedAfter = reminder->currentIndex();
        view.Model().UserEscape();
    });
    CTimerDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(runningAfter);
    EXPECT_NE(focusedAfter, focusedBefore);
}

TEST_F(QtFrontEnd, AQuitRequestClosesEveryDialogThroughItsCloseBox) {
    Probe main;
    Probe child;
    WithView(host, [&](qthost::DialogView& view) {
        if (&view.Model() == &main) {
            QTimer::singleShot(0, &view, [&] { child.DoModal(); });
        } else {
            QTimer::singleShot(20, &view, [this] { host.RequestQuit(); });
        }
    });
    main.DoModal();
    EXPECT_EQ(child.Result(), platform::kIdCancel);
    EXPECT_EQ(main.Result(), platform::kIdCancel);
    EXPECT_TRUE(main.destroyed);
}

// What a screen reader announces as a control's name: a drop-down list's
// too is its label's text, not the entry it shows.
QString AnnouncedName(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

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
    for (const Case& c : cases) {
        WithView(host, [&](qthost::DialogView& view) {
            const auto& controls = view.Model().Layout().controls;
            std::map<QString, int> seen;
            std::map<std::pair<int, QString>, int> seenWithRole;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                QWidget* w = view.Widgets()[i];
                const QString name = AnnouncedName(w);
                std::printf("%-10s %5d  %-12s %s\n", c.dialog, controls[i].id,
                            w->metaObject()->className(), qPrintable(name));
                EXPECT_EQ(name, name.trimmed()) << c.dialog << " control " << i;
                const int role = static_cast<int>(QAccessible::queryAccessibleInterface(w)->role());
                const int twice = name.isEmpty() ? 1 : ++seenWithRole[std::pair{role, name}];
                EXPECT_EQ(twice, 1)
                    << c.dialog << ": two of role " << role << " named " << name.toStdString();
                if (!NeedsAName(controls[i].kind)) {
                    continue;
                }
                EXPECT_FALSE(name.isEmpty()) << c.dialog << " control " << i;
                EXPECT_EQ(++seen[name], 1) << c.dialog << ": " << name.toStdString();
                if (controls[i].kind == ControlKind::Edit) {  // a readout reads out its text
                    const QString text = qobject_cast<QLineEdit*>(w)->text();
                    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value),
                              text);
                }
            }
            for (const Expected& e : c.names) {
                EXPECT_EQ(AnnouncedName(view.Widget(e.id)).toStdString(), e.name) << c.dialog;
                EXPECT_EQ(view.Widget(e.id)->accessibleName().toStdString(), e.name) << c.dialog;
            }
            if (c.names.front().id == IDC_MED_MINUTES) {
                // The name follows a caption the program changes.
                view.Model().FindControl(IDC_MED_START)->SetText("Stop");
                EXPECT_EQ(AnnouncedName(view.Widget(IDC_MED_START)).toStdString(),
                          "Meditation Timer Stop");
                // So does the window's, through a bell kept quiet and back.
                const std::string own = view.Model().Caption();
                for (const std::string& caption : {own + " (bell kept quiet: in a call)", own}) {
                    view.Model().SetCaption(caption);
                    EXPECT_EQ(AnnouncedName(&view).toStdString(), caption);
                    view.showMinimized();
                    EXPECT_EQ(AnnouncedName(&view).toStdString(), caption);
                    view.showNormal();
                }
            }
            view.Model().UserEscape();
        });
        c.run();
    }
}

}  // namespace

namespace {

// Runs `check` on the message box once it is up, then answers it unless told
// to leave it.
void WhenMessageBoxShows(std::function<void(QMessageBox&)> check, bool answer = true) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, check, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            check(*box);
            if (answer) {
                box->accept();
            }
        }
    });
    poll->start();
}

TEST_F(QtFrontEnd, TheAddAlarmDialogPreviewsWhatTheUserPicks) {
    dir.WriteFile("bell.wav", "RIFF");
    std::string preview;
    WithView(host, [&](qthost::DialogView& view) {
        auto pick = [&](int id, int downs) {
            auto* combo = qobject_cast<QComboBox*>(view.Widget(id));
            combo->setFocus();
            for (int i = 0; i < downs; ++i) {
                QTest::keyClick(combo, Qt::Key_Down);
            }
        };
        pick(IDC_ALARM_DAY, 8);     // WeekDays
        pick(IDC_ALARM_HOUR, 11);   // 12
        pick(IDC_ALARM_MINUTE, 5);  // 05
        pick(IDC_ALARM_AMPM, 1);    // P.M.
        preview = qobject_cast<QLineEdit*>(view.Widget(IDC_ALARM_TEXT))->text().toStdString();
        EXPECT_TRUE(qobject_cast<QComboBox*>(view.Widget(IDC_ALARM_SOUND))->isEditable());
        QTest::keyClick(view.Widget(1), Qt::Key_Return);  // the focused list: the OK command
    });
    CAddAlarmDlg add;
    EXPECT_EQ(add.DoModal(), platform::kIdOk);
    EXPECT_EQ(preview, "WeekDays 12:05 P.M.");
    EXPECT_EQ(add.m_strAlarmSound, "bell.wav");
}

// Where a group box draws its frame's top line, in its dialog's coordinates:
// the first row drawn across most of its width.
int FrameLineY(QGroupBox& group) {
    const QImage image = group.grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0);  // beside the title
    for (int y = 0; y < image.height(); ++y) {
        int drawn = 0;
        for (int x = 0; x < image.width(); ++x) {
            drawn += image.pixel(x, y) != background;
        }
        if (drawn > image.width() * 3 / 5) {
            return group.y() + y * group.height() / image.height();
        }
    }
    return -1;
}

TEST_F(QtFrontEnd, DialogsDrawNoFrameLineThroughAControlAndLongNamesFromTheirStart) {
    const std::string longName = "another long sound file name here.wav";
    dir.WriteFile(longName, "RIFF");
    std::vector<std::string> crossings;
    const auto noCrossings = [&](qthost::DialogView& view) {
        for (QWidget* widget : view.Widgets()) {
            auto* group = qobject_cast<QGroupBox*>(widget);
            if (group == nullptr || group->title().isEmpty()) {
                continue;
            }
            const int line = FrameLineY(*group);
            for (QWidget* other : view.Widgets()) {
                const QRect r = other->geometry();
                if (other != group && group->geometry().intersects(r) && r.top() <= line &&
                    line < r.bottom()) {
                    crossings.push_back(group->title().toStdString() + " / " +
                                        TextOf(other).toStdString());
                }
            }
        }
    };
    bool listScrollsSideways = true;
    int cursorAfterOpen = -1;
    int cursorAfterPick = -1;
    WithView(host, [&](qthost::DialogView& view) {
        noCrossings(view);
        if (view.Model().Layout().id == IDD_ADD_ALARM) {
            // The Add-alarm dialog: its sound field shows a long name's start.
            auto* sound = qobject_cast<QComboBox*>(view.Widget(IDC_ALARM_SOUND));
            auto& model =
                dynamic_cast<platform::ComboBoxModel&>(*view.Model().FindControl(IDC_ALARM_SOUND));
            for (int i = 0; i < sound->count(); ++i) {
                if (sound->itemText(i).toStdString() == longName) {
                    model.Select(i);
                }
            }
            cursorAfterOpen = sound->lineEdit()->cursorPosition();
            view.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
            sound->setFocus(Qt::TabFocusReason);  // selects the whole name
            QTest::keyClick(sound, Qt::Key_Down);
            QTest::keyClick(sound, Qt::Key_Up);
            view.Widget(IDC_ALARM_TEXT)->setFocus(Qt::TabFocusReason);  // tabbed on
            cursorAfterPick = sound->currentText().toStdString() == longName
                                  ? sound->lineEdit()->cursorPosition()
                                  : -2;
            view.Model().UserEscape();
            return;
        }
        auto* sounds = qobject_cast<QListWidget*>(view.Widget(IDC_ALARM_SOUNDS));
        listScrollsSideways = sounds->horizontalScrollBar()->isVisible();
        view.Model().UserEscape();
    });
    COptionsDlg options;
    options.m_alarmTimes = {425};
    options.m_alarmSounds = {"a very long sound file name that no list box is wide enough for.wav"};
    options.m_alarmDays = {0};
    options.DoModal();
    CAddAlarmDlg add;
    add.DoModal();
    CTimerDlg main;
    WithView(host, [&](qthost::DialogView& view) {
        noCrossings(view);
        view.Model().UserEscape();
    });
    main.DoModal();
    EXPECT_EQ(crossings, std::vector<std::string>{});
    EXPECT_FALSE(listScrollsSideways);
    EXPECT_EQ(cursorAfterOpen, 0);
    EXPECT_EQ(cursorAfterPick, 0);
}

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

TEST_F(QtFrontEnd, OptionsRefuseABadNumberWithAMessageAndTakeTheCorrection) {
    std::string message, caption, emptyMessage;
    bool focused = false;
    QString selected;
    WithView(host, [&](qthost::DialogView& view) {
        auto* field = qobject_cast<QLineEdit*>(view.Widget(IDC_CUSTOM_REM));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "x7y");  // letters are not taken from the keyboard
        EXPECT_EQ(field->text(), "7");
        QApplication::clipboard()->setText("y");
        field->paste();  // but pasted ones are, and refused at OK
        EXPECT_EQ(field->text(), "7y");
        WhenMessageBoxShows([&](QMessageBox& box) {
            message = box.text().toStdString();
            caption = box.windowTitle().toStdString();
        });
        view.Widget(1)->setFocus();  // as the click below gives it
        QTest::mouseClick(view.Widget(1), Qt::LeftButton);
        if (view.Model().HasEnded()) {
            ADD_FAILURE() << "taken: " << field->text().toStdString();
            return;
        }
        // Back in the refused field, its whole text selected. The offscreen
        // platform leaves no window active after the box, so ask the window
        // which of its widgets has the focus.
        focused = field->window()->focusWidget() == field;
        selected = field->selectedText();
        QTest::keyClick(field, Qt::Key_Backspace);  // an empty field is refused too
        WhenMessageBoxShows([&](QMessageBox& box) { emptyMessage = box.text().toStdString(); });
        QTest::mouseClick(view.Widget(1), Qt::LeftButton);
        EXPECT_FALSE(view.Model().HasEnded());
        QTest::keyClicks(field, "12");
        QTest::mouseClick(view.Widget(1), Qt::LeftButton);
    });
    platform::SetApplicationTitle("Selvantora");
    COptionsDlg options;
    options.m_nCustomRemMins = 3;
    EXPECT_EQ(options.DoModal(), platform::kIdOk);
    EXPECT_EQ(message, "Please enter a positive integer.");
    EXPECT_EQ(caption, "Selvantora");
    EXPECT_TRUE(focused);
    EXPECT_EQ(selected.toStdString(), "7y");
    EXPECT_EQ(emptyMessage, "Please enter a positive integer.");
    EXPECT_EQ(options.m_nCustomRemMins, 12u);
}

TEST_F(QtFrontEnd, OnlyAClickOrAnArrowSelectsAnAlarmAndViewAndModelAgree) {
    std::string deniedWith;
    std::size_t afterTab = 0, afterCtrlClick = 0;
    WithView(host, [&](qthost::DialogView& view) {
        auto* times = qobject_cast<QListWidget*>(view.Widget(IDC_ALARM_TIMES));
        auto& model =
            static_cast<const platform::ListBoxModel&>(*view.Model().FindControl(IDC_ALARM_TIMES));
        // Tab into the list: Qt makes row 0 current, but nothing is chosen.
        times->setFocus(Qt::TabFocusReason);
        QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);  // as an active window gets it
        QApplication::sendEvent(times, &tabbedIn);
        EXPECT_EQ(times->currentRow(), 0);
        EXPECT_EQ(model.Selection(), -1);
        WhenMessageBoxShows(
            [&](QMessageBox& box) { deniedWith = box.windowTitle().toStdString(); });
        QTest::mouseClick(view.Widget(IDC_DELETE_ALARM), Qt::LeftButton);
        afterTab =
            static_cast<const platform::ListBoxModel&>(*view.Model().FindControl(IDC_ALARM_TIMES))
                .Lines()
                .size();
        // A click chooses; Ctrl+click on the chosen row leaves it chosen, in both.
        const QPoint second = times->visualItemRect(times->item(1)).center();
        QTest::mouseClick(times->viewport(), Qt::LeftButton, {}, second);
        EXPECT_EQ(model.Selection(), 1);
        QTest::mouseClick(times->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
        EXPECT_EQ(model.Selection(), 1);
        EXPECT_TRUE(times->item(1)->isSelected());
        QTest::keyClick(times, Qt::Key_Up);  // an arrow chooses too
        EXPECT_EQ(model.Selection(), 0);
        QTest::mouseClick(view.Widget(IDC_DELETE_ALARM), Qt::LeftButton);
        afterCtrlClick = model.Lines().size();
        QTest::mouseClick(view.Widget(1), Qt::LeftButton);
    });
    COptionsDlg options;
    options.m_alarmTimes = {425, 1080};
    options.m_alarmSounds = {"a.wav", "b.wav"};
    options.m_alarmDays = {0, 8};
    EXPECT_EQ(options.DoModal(), platform::kIdOk);
    EXPECT_EQ(deniedWith, "Selection Error");
    EXPECT_EQ(afterTab, 2u);
    EXPECT_EQ(afterCtrlClick, 1u);
    EXPECT_EQ(options.m_alarmTimes, std::vector<std::uint16_t>{1080});
}

// The sound lists sort as the desktop does, accents and case aside, and
// whatever the process's locale (the tests run in C).
TEST_F(QtFrontEnd, SoundListsSortAsTheWindowsProgramListsThem) {
    // The meditation's sound list of the Windows program under Wine, in a
    // folder of these files: word sort, case ignored, ties by their bytes.
    const std::vector<std::string> windows = {"(soft) gong.wav",
                                              "_intro.wav",
                                              "10 gongs.wav",
                                              "9 gongs.wav",
                                              "a b.wav",
                                              "ab.wav",
                                              "\xc3\x85ngstr\xc3\xb6m.wav",
                                              "Bell 3.wav",
                                              "bell.wav",
                                              "bell_1.wav",
                                              "bell1.wav",
                                              "bell-2.wav",
                                              "Coop.wav",
                                              "coop.wav",
                                              "co-op.wav",
                                              "\xc3\xa9t\xc3\xa9.wav",
                                              "eveil.wav",
                                              "\xc3\x89veil.wav",
                                              "gong.2.wav",
                                              "Internal Chime",
                                              "its.wav",
                                              "it's.wav",
                                              "\xc3\xb1"
                                              "and\xc3\xba.wav",
                                              "oeuvre.wav",
                                              "\xc5\x92uvre.wav",
                                              "Random Soundfile",
                                              "strasse.wav",
                                              "stra\xc3\x9f"
                                              "e.wav",
                                              "Zen.wav",
                                              "zen.wav"};
    const platform::ControlTemplate sorted{1,  ControlKind::ComboBox, "", 0, 0, 10,
                                           10, platform::kSorted,     0};
    platform::ComboBoxModel list(sorted);
    // In reverse, and as a directory might list them: the order is the list's own.
    for (auto name = windows.rbegin(); name != windows.rend(); ++name) {
        list.Add(*name);
    }
    EXPECT_EQ(list.Entries(), windows);
    // A name Windows-1252 cannot hold comes after all of them.
    list.Add("\xe7\xa6\x85.wav");
    EXPECT_EQ(list.Entries().back(), "\xe7\xa6\x85.wav");
}

int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return 256;
    }
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// A readout that keeps its frame looks exactly as a field drawn afresh,
// over whatever is behind it, at every size, state, palette and scale, also
// where a fractional scale puts it between device pixels.
TEST_F(QtFrontEnd, AReadoutsKeptFrameLooksAsOneDrawnAfresh) {
    QLineEdit fresh, kept;
    qthost::KeepFrameDrawn(kept);
    ASSERT_NE(kept.style(), fresh.style()) << "not the style the readouts run on";
    auto drawn = [](QLineEdit& edit, qreal scale, int offset) {
        const QSize logical = edit.size() + QSize(2 * offset, 2 * offset);
        QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, logical.width(), logical.height());
        sky.setColorAt(0, QColor(0x3a, 0x2f, 0x5b));
        sky.setColorAt(1, QColor(0xf0, 0xa0, 0x60));
        painter.fillRect(QRect(QPoint(), logical), sky);
        painter.end();
        edit.render(&image, QPoint(offset, offset), QRegion(), QWidget::DrawChildren);
        return image;
    };
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x28));
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x38));
    dark.setColor(QPalette::Text, Qt::white);
    for (const QSize size : {QSize(106, 21), QSize(106, 30), QSize(80, 30)}) {
        for (const QPalette& palette : {QApplication::palette(), dark}) {
            for (bool enabled : {true, false}) {
                const char* text = enabled ? "4:37:00 P.M." : "4:37:01 P.M.";
                for (QLineEdit* edit : {&fresh, &kept}) {
                    edit->setReadOnly(true);
                    edit->resize(size);
                    edit->setPalette(palette);
                    edit->setEnabled(enabled);
                    edit->setText(text);
                }
                for (const auto& [scale, offset] : {std::pair{1.0, 0}, std::pair{2.0, 7},
                                                    std::pair{1.5, 7}, std::pair{1.25, 2}}) {
                    // Blending the kept frame in one step may round an
                    // antialiased edge pixel one level the other way.
                    EXPECT_LE(
                        LargestDifference(drawn(fresh, scale, offset), drawn(kept, scale, offset)),
                        1)
                        << text << (enabled ? "" : " disabled") << " at " << scale << " from "
                        << offset;
                }
            }
        }
    }
}

// A logout or SIGTERM while a message box is up: the box goes too, and the
// program ends and saves at once instead of waiting for someone to answer.
TEST_F(QtFrontEnd, AQuitRequestClosesAMessageBoxAndEndsTheProgramSaving) {
    bool stuck = false;
    QElapsedTimer sinceQuit;
    QObject guard;
    WithView(host, [&](qthost::DialogView& view) {
        if (view.Model().Layout().id == IDD_MAIN) {
            QTest::mouseClick(view.Widget(IDC_OPTIONS), Qt::LeftButton);
            return;
        }
        auto* field = qobject_cast<QLineEdit*>(view.Widget(IDC_CUSTOM_REM));
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);  // an empty field is refused
        WhenMessageBoxShows(
            [&](QMessageBox&) {
                sinceQuit.start();
                host.RequestQuit();
                // Should the box stay, answer it after a while so the test ends.
                QTimer::singleShot(10000, &guard, [&] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        stuck = true;
                        box->accept();
                    }
                });
            },
            false);
        QTest::mouseClick(view.Widget(1), Qt::LeftButton);
    });
    CTimerDlg main;
    main.DoModal();
    EXPECT_FALSE(stuck);
    // Nor does the quit wait on anything else: only a fault takes seconds.
    EXPECT_LT(sinceQuit.elapsed(), 5000);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / kSettingsFileName));
}

// Whether this process holds a timerfd on the given clock.
bool ProcessHasTimerOn(clockid_t clock) {
    QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        // An anonymous inode's link names no file: read it raw.
        char target[64] = {};
        const std::string path = fds.filePath(fd).toStdString();
        if (::readlink(path.c_str(), target, sizeof target - 1) <= 0 ||
            std::string(target) != "anon_inode:[timerfd]") {
            continue;
        }
        QFile info("/proc/self/fdinfo/" + fd);
        if (info.open(QIODevice::ReadOnly) &&
            info.readAll().contains(QString("clockid: %1\n").arg(clock).toLatin1())) {
            return true;
        }
    }
    return false;
}

long long BootClockMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// A dialog that notes on the boot clock when it set its 100 ms timer and when
// each tick reached it.
class TickProbe : public platform::Dialog {
  public:
    static constexpr long long kPeriodMs = 100;
    static constexpr std::size_t kTicks = 5;
    TickProbe() : platform::Dialog(layout_) { OnTimerEvent(&TickProbe::OnTimer); }
    bool OnInitDialog() override {
        setAtMs = BootClockMs();
        SetTimer(1, static_cast<std::uint32_t>(kPeriodMs));
        return true;
    }
    void OnTimer(unsigned) {
        atMs.push_back(BootClockMs());
        if (atMs.size() == kTicks) {
            EndDialog(platform::kIdOk);
        }
    }
    long long setAtMs = 0;
    std::vector<long long> atMs;

  private:
    static inline const platform::DialogTemplate layout_ = [] {
        platform::DialogTemplate t;
        t.id = 900;
        t.caption = "Ticks";
        return t;
    }();
};

// The window timers run on the boot clock, which counts a suspend, and keep
// their period on it. A busy machine only makes ticks late, so the bounds are
// what a wrong period breaks: a shorter one brings a tick before its time, and
// one half as long again as asked makes the last tick 250 ms late.
TEST(QtHostClock, WindowTimersKeepTheirPeriodOnTheBootClock) {
    qthost::QtHost host;
    platform::SetCurrentHost(&host);
    const long long before = BootClockMs();
    const long long tick = host.TickCount();
    EXPECT_LE(before, tick);
    EXPECT_LE(tick, BootClockMs());
    // The clocks agree on a machine never suspended; the kind of the timer
    // that wakes the host is what tells them apart.
    EXPECT_TRUE(ProcessHasTimerOn(CLOCK_BOOTTIME));
    TickProbe probe;
    // Ticks that never come fail here rather than hang.
    QObject guard;
    QTimer::singleShot(10000, &guard, [&probe] {
        if (!probe.HasEnded()) {
            probe.EndDialog(platform::kIdCancel);
        }
    });
    EXPECT_EQ(probe.DoModal(), platform::kIdOk);
    platform::SetCurrentHost(nullptr);
    ASSERT_EQ(probe.atMs.size(), TickProbe::kTicks);
    // Each tick is due a whole number of periods after the timer was set, and
    // none comes before its time.
    for (std::size_t i = 0; i < TickProbe::kTicks; ++i) {
        const long long due = TickProbe::kPeriodMs * static_cast<long long>(i + 1);
        EXPECT_GE(probe.atMs[i] - probe.setAtMs, due) << "tick " << i;
    }
    const long long span = TickProbe::kPeriodMs * static_cast<long long>(TickProbe::kTicks);
    const long long lastLate = probe.atMs.back() - probe.setAtMs - span;
    EXPECT_LT(lastLate, span / 2);
}

// 2026-12-12 12:00:00 UTC: 12 o'clock in London, 21 o'clock in Tokyo.
constexpr std::int64_t kNoonUtc = 1797076800;

int HourIn(qthost::QtHost& host, int second) {
    return host.ToLocal(kNoonUtc + second).hour;
}

// Travel, or a new zone file, shows in the clock and the bells within a
// second (the tick's next second), not at the next start.
// Puts TZ back, and takes away the stand-in zone files, however the test ends.
class ZoneRestorer {
  public:
    ZoneRestorer() : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {}
    ~ZoneRestorer() {
        for (int i = 0; i < mounts; ++i) {
            ::umount("/etc/localtime");
        }
        if (had_) {
            qputenv("TZ", saved_);
        } else {
            qunsetenv("TZ");
        }
        ::tzset();
    }
    int mounts = 0;

  private:
    QByteArray saved_;
    bool had_;
};

TEST(QtHostClock, FollowsAChangeOfTimeZoneWithinASecond) {
    qthost::QtHost host;
    ZoneRestorer restore;
    // Each a second after the one before, as the ticks ask.
    qputenv("TZ", "Etc/UTC");
    EXPECT_EQ(HourIn(host, 0), 12);
    qputenv("TZ", "Asia/Tokyo");
    EXPECT_EQ(HourIn(host, 1), 21);

    // The desktop's way: no TZ, and the system's zone file replaced. A mount
    // namespace of this thread's own stands in for the system's file.
    qunsetenv("TZ");
    if (::geteuid() != 0) {
        GTEST_SKIP() << "standing in for the system's zone file takes root";
    }
    ASSERT_TRUE(::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        << "no mount namespace to stand in for the system's zone file";
    int second = 2;
    for (const auto& [zone, hour] : {std::pair{"Etc/UTC", 12}, std::pair{"Asia/Tokyo", 21}}) {
        const std::string file = std::string("/usr/share/zoneinfo/") + zone;
        ASSERT_EQ(::mount(file.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr), 0) << zone;
        ++restore.mounts;
        EXPECT_EQ(HourIn(host, second++), hour) << zone;
    }
}

// The zone link replaced as the desktop replaces it (a new link renamed over
// it), or removed, is noticed; another file of the folder is not.
TEST(ZoneWatch, TheZoneLinkReplacedOrRemovedIsNoticedAndNothingElse) {
    char pattern[] = "/tmp/selvantora-zone-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    int changes = 0;
    qthost::ZoneWatch watch(folder.string(), "localtime", [&] { ++changes; });
    const auto link = [&](const char* zone) {
        std::filesystem::create_symlink(std::string("/usr/share/zoneinfo/") + zone,
                                        folder / "localtime.new");
        std::filesystem::rename(folder / "localtime.new", folder / "localtime");
    };
    std::ofstream(folder / "hostname") << "elsewhere\n";
    QTest::qWait(200);
    EXPECT_EQ(changes, 0);
    link("Asia/Tokyo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000)) << changes;
    link("Europe/Berlin");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000)) << changes;
    std::filesystem::remove(folder / "localtime");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 3; }, 5000)) << changes;
    std::filesystem::remove_all(folder);
}

TEST(Autostart, ExecArgumentsAreQuotedAsDesktopEntriesAsk) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/selvantora", "/usr/bin/selvantora"},
        {"/opt/My Apps/selvantora", "\"/opt/My Apps/selvantora\""},
        {"/opt/$HOME/`x`", "\"/opt/\\$HOME/\\`x\\`\""},
        {"/opt/a\\b\"c", "\"/opt/a\\\\b\\\"c\""},
        {"/opt/100%/s", "/opt/100%%/s"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(qthost::QuoteExecArgument(argument), quoted) << argument;
    }
}

TEST(Autostart, TheEntryNamesItsFolderHoweverSpelledAndGoesWhenRemoved) {
    char base[] = "/tmp/selvantora-autostart-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::filesystem::path root = base;
    const std::filesystem::path entry = root / "config/autostart/org.selvantora.Selvantora.desktop";
    for (const std::string name : {"bells", " My Bells\\n\\", "tab\there", "line\nbreak"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = root / name, other = root / "other";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(other);
        std::filesystem::remove(root / "link");
        std::filesystem::create_directory_symlink(folder, root / "link");
        EXPECT_FALSE(qthost::StartsAtLoginIn(entry, folder));
        ASSERT_TRUE(qthost::WriteAutostartEntry(entry, "/usr/bin/selvantora", folder));
        EXPECT_TRUE(qthost::StartsAtLoginIn(entry, folder));
        EXPECT_TRUE(qthost::StartsAtLoginIn(entry, root / "link"));
        EXPECT_FALSE(qthost::StartsAtLoginIn(entry, other));
        EXPECT_FALSE(std::filesystem::exists(entry.string() + ".new"));
        // A desktop that turns an entry off without removing it.
        std::ofstream(entry, std::ios::app) << "Hidden=true\n";
        EXPECT_FALSE(qthost::StartsAtLoginIn(entry, folder));
        ASSERT_TRUE(qthost::RemoveAutostartEntry(entry));
        EXPECT_FALSE(std::filesystem::exists(entry));
    }
    // A folder whose name is not UTF-8 cannot be named in an entry: it says so.
    const std::filesystem::path latin1 = root / "cloche-\xE9t\xE9";
    std::filesystem::create_directories(latin1);
    EXPECT_FALSE(qthost::WriteAutostartEntry(entry, "/usr/bin/selvantora", latin1));
    EXPECT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(qthost::WriteAutostartEntry(entry, "/usr/bin/selvantora",
                                            root / "cloche-\xC3\xA9t\xC3\xA9"));
    // A session skips an entry whose program has gone.
    std::ifstream written(entry);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(text.find("\nTryExec=/usr/bin/selvantora\n"), std::string::npos) << text;
    ASSERT_TRUE(qthost::RemoveAutostartEntry(entry));
    // Where the entry cannot be written, it says so.
    std::filesystem::permissions(root / "config/autostart", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
    if (::access((root / "config/autostart").c_str(), W_OK) != 0) {  // not as root
        EXPECT_FALSE(qthost::WriteAutostartEntry(entry, "/usr/bin/selvantora", root / "bells"));
    }
    std::filesystem::permissions(root / "config/autostart", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    // One screen of 1024 x 600 pixels, the smallest a window must fit, at 96
    // dpi; or as SELVANTORA_TEST_SCREEN says ("2560x1600 2": its pixels and
    // the desktop's scale, 1.5 for 144 dpi); or, with SELVANTORA_TEST_DISPLAY
    // set, the desktop's own display.
    char config[] = "/tmp/selvantora-screen-XXXXXX";
    const int fd = ::mkstemp(config);
    int width = 1024, height = 600;
    double scale = 1;
    if (const QByteArray asked = qgetenv("SELVANTORA_TEST_SCREEN"); !asked.isEmpty()) {
        std::sscanf(asked.constData(), "%dx%d %lf", &width, &height, &scale);
        scale = std::max(1.0, scale);
    }
    // The platform places screens in pixels before the scale.
    const std::string screen = R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": )" +
                               std::to_string(static_cast<int>(width / scale)) + R"(, "height": )" +
                               std::to_string(static_cast<int>(height / scale)) +
                               R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": )" +
                               QByteArray::number(scale).toStdString() + "}]}";
    if (fd < 0 ||
        ::write(fd, screen.data(), screen.size()) != static_cast<ssize_t>(screen.size())) {
        return 2;
    }
    ::close(fd);
    if (!qEnvironmentVariableIsSet("SELVANTORA_TEST_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config);
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    ::unlink(config);
    return status;
}
