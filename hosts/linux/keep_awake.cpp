/*
 * Holds off system suspend while Set(true) is in force, first through the desktop portal's Inhibit
 * and, when that fails, through logind's Inhibit on the system bus. Requests go out without
 * waiting, and asking_ keeps a second one from starting while one is on its way. Each reply checks
 * wanted_, so a hold that arrives after Set(false) is released at once. LetGo ends both kinds of
 * hold: it closes the portal's request and drops logind's descriptor.
 */
#include "hosts/linux/keep_awake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace linuxhost {

namespace {

constexpr const char* kWhy = "A meditation is running";
constexpr unsigned kSuspend = 4;  // the portal's flag for suspending

}  // namespace

KeepAwake::~KeepAwake() {
    wanted_ = false;
    LetGo();
}

void KeepAwake::Set(bool on) {
    // Repeating the current value does nothing, so each change asks once.
    if (on == wanted_) {
        return;
    }
    wanted_ = on;
    if (!on) {
        LetGo();
    } else if (!asking_ && portalRequest_.isEmpty() && !logindLock_.isValid()) {
        AskPortal();
    }
}

void KeepAwake::AskPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // With no session bus, logind is asked directly.
        AskLogind();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                                       "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Inhibit", "Inhibit");
    // The empty string is the parent window; only suspending is held off.
    call << QString() << kSuspend << QVariantMap{{"reason", QString(kWhy)}};
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        asking_ = false;
        if (reply.isError()) {
            // Any error, including a missing portal, falls back to logind.
            AskLogind();
            return;
        }
        // Closing this Request object is what ends the portal's hold.
        portalRequest_ = reply.value().path();
        if (!wanted_) {
            LetGo();  // the meditation ended while we asked
        }
    });
}

void KeepAwake::AskLogind() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "Inhibit");
    // What, who, why and mode: "block" holds off sleep until the returned descriptor is closed.
    call << QString("sleep") << QString("Selvantora") << QString(kWhy) << QString("block");
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        asking_ = false;
        if (reply.isError()) {
            return;
        }
        logindLock_ = reply.value();
        if (!wanted_) {
            LetGo();
        }
    });
}

void KeepAwake::LetGo() {
    if (!portalRequest_.isEmpty()) {
        // Sent without waiting for an answer.
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", portalRequest_,
                                           "org.freedesktop.portal.Request", "Close"),
            QDBus::NoBlock);
        portalRequest_.clear();
    }
    // The lock holds while the descriptor is open; this copy is the last.
    logindLock_ = QDBusUnixFileDescriptor();
}

}  // namespace linuxhost
