/*
 * Asks the desktop portal's Background interface, over the session bus, to start a command line at
 * login or to stop, and hands the portal's answer to a callback. Request predicts the path of the
 * portal's Request object from the bus's unique name and a fresh token. It listens for that
 * object's Response signal there, then sends RequestBackground without waiting. If the reply names
 * another path, the listener moves to it. Only the latest request is followed: a new one drops the
 * old listener and callback, and OnResponse uses the callback at most once.
 */
#include "hosts/linux/background_portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace linuxhost {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

}  // namespace

// Judged by the file Flatpak puts at the sandbox's root, which is absent outside one.
bool InSandbox() {
    return QFileInfo::exists("/.flatpak-info");
}

void BackgroundPortal::Request(bool autostart, const QStringList& commandLine,
                               std::function<void(bool)> granted) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is asked, and `granted` is dropped without being called.
    if (!bus.isConnected()) {
        return;
    }
    // The request's path is known before asking, so its answer cannot come
    // before we listen for it.
    const QString token = QString("selvantora%1").arg(++tokens_);
    // The portal builds request paths from the caller's unique name without its leading ':' and
    // with dots as underscores: ":1.42" becomes "1_42", giving .../request/1_42/selvantora1 for
    // the first token.
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    // The previous request's listener goes first, so a late answer to it cannot reach the new
    // callback.
    if (!requestPath_.isEmpty()) {
        bus.disconnect(kPortal, requestPath_, kRequest, "Response", this,
                       SLOT(OnResponse(uint, QVariantMap)));
    }
    requestPath_ = QString("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    granted_ = std::move(granted);
    bus.connect(kPortal, requestPath_, kRequest, "Response", this,
                SLOT(OnResponse(uint, QVariantMap)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortal, "/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.Background", "RequestBackground");
    // The empty string is the parent window, none here.
    call << QString()
         << QVariantMap{
                {"handle_token", token},
                {"reason", QString("Selvantora rings its bells from when you log in.")},
                {"autostart", autostart},
                {"commandline", commandLine},
                {"dbus-activatable", false},
            };
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // Captured so the reply can tell whether it still belongs to the request being followed.
    const QString asked = requestPath_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (asked != requestPath_) {
                    return;  // a later request has taken over
                }
                if (reply.isError()) {
                    granted_ = nullptr;  // no portal: nothing said, nothing changed
                    return;
                }
                // A portal older than the handle token names the request itself.
                const QString path = reply.value().path();
                if (path != requestPath_) {
                    QDBusConnection bus = QDBusConnection::sessionBus();
                    bus.disconnect(kPortal, requestPath_, kRequest, "Response", this,
                                   SLOT(OnResponse(uint, QVariantMap)));
                    requestPath_ = path;
                    bus.connect(kPortal, requestPath_, kRequest, "Response", this,
                                SLOT(OnResponse(uint, QVariantMap)));
                }
            });
}

void BackgroundPortal::OnResponse(uint response, const QVariantMap& results) {
    // Taken out before calling, so each callback runs at most once, and a Request made from inside
    // it keeps its own callback.
    auto granted = std::move(granted_);
    // A moved-from std::function is valid but unspecified, so it is emptied explicitly.
    granted_ = nullptr;
    // A response of 0 is the user's consent; a missing "autostart" result reads as false.
    if (response == 0 && granted) {
        granted(results.value("autostart").toBool());
    }
}

}  // namespace linuxhost
