// What the Qt front end's tests share: a dialog's view once it is up, its
// widgets' kinds and texts, and the fixture that runs the real Qt host.
#pragma once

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
#include "hosts/linux/autostart.h"
#include "hosts/linux/zone_watch.h"
#include "hosts/qt/dialog_view.h"
#include "hosts/qt/qt_host.h"
#include "hosts/qt/readout_style.h"
#include "platform/runtime.h"
#include "res/resource.h"
#include "res/templates.h"

namespace qt_testing {

using platform::ControlKind;

// Runs `body` once the dialog's window is up; the dialog must end in it.
inline void WithView(qthost::QtHost& host, std::function<void(qthost::DialogView&)> body) {
    // This assignment replaces whatever handler was set before, and the new one stays set for
    // every view shown afterwards. That is why a test opening several dialogs either branches on
    // the view's model inside one body or calls WithView again before each DoModal.
    host.onViewShown = [body](qthost::DialogView& view) {
        // The zero-delay single shot runs the body on the next pass of the event loop after the
        // show notification, so it runs inside the dialog's modal loop. With the view as context,
        // Qt drops the call if the view is destroyed first, which keeps the captured reference
        // valid.
        QTimer::singleShot(0, &view, [&view, body] { body(view); });
    };
}

// Gives the class name that metaObject()->className() reports for a widget of each kind, so a test
// can compare the built widget's class as a string. A kind outside the switch gets an empty name,
// which matches no class.
inline const char* KindName(ControlKind kind) {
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

// The first cast that matches decides the result, and check boxes and push buttons share
// QAbstractButton::text. Widgets matching none of these, such as combo boxes and lists, give an
// empty string, so callers skip those kinds when comparing with a template's text.
inline QString TextOf(QWidget* w) {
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

// SetUp installs the fixture's host as the current host before a test's dialogs run modally
// through it. TearDown clears it, so nothing later reaches the destroyed host. Members are built
// in declaration order, so dir is built before host and destroyed after it.
class QtFrontEnd : public ::testing::Test {
  protected:
    void SetUp() override { platform::SetCurrentHost(&host); }
    void TearDown() override { platform::SetCurrentHost(nullptr); }
    testing_support::TempCurrentDirectory dir;
    qthost::QtHost host;
};

}  // namespace qt_testing
