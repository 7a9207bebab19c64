// The Qt front end driven through real widgets on the offscreen platform:
// the views it builds, the user's actions, timers, sleeps and quitting.
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using platform::ControlKind;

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

}  // namespace
