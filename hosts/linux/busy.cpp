#include "hosts/linux/busy.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace linuxhost {

namespace {

// A desktop service answers in milliseconds; the bell waits no longer than
// this for all of them together.
constexpr int kAnswerMs = 250;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Interned once: the names never change while the display lasts.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_generic_error_t* error = nullptr;
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, &error),
                                         &std::free);
    std::free(error);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a window's property of atoms or windows; none when
// the window has gone meanwhile (its error is ours, not Qt's to report).
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) {
        return {};
    }
    xcb_generic_error_t* error = nullptr;
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 64);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error),
                                          &std::free);
    std::free(error);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A D-Bus call that starts no service, sent without waiting.
QDBusPendingCall Ask(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().asyncCall(call, kAnswerMs);
}

// A reply's first value, unwrapped from the variants around it.
QVariant Unwrapped(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    QVariant value = reply.arguments().first();
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

bool IsFalse(const QVariant& value) {
    return value.typeId() == QMetaType::Bool && !value.toBool();
}

bool IsTrue(const QVariant& value) {
    return value.typeId() == QMetaType::Bool && value.toBool();
}

}  // namespace

bool FocusedWindowFullScreen() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return false;
    }
    static const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
    static const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
    const auto active = Values(connection, screen->root, activeWindow, XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_WINDOW_NONE || fullScreen == XCB_ATOM_NONE) {
        return false;
    }
    for (const std::uint32_t value : Values(connection, active.front(), state, XCB_ATOM_ATOM)) {
        if (value == fullScreen) {
            return true;
        }
    }
    return false;
}

bool DoNotDisturb() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    // Both asked at once, so a slow one costs the bell one wait, not two.
    QDBusPendingCall inhibited = Ask(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.DBus.Properties", "Get", {"org.freedesktop.Notifications", "Inhibited"});
    const QVariantList banners = {"org.gnome.desktop.notifications", "show-banners"};
    const QString portal = "org.freedesktop.portal.Desktop";
    const QString desktop = "/org/freedesktop/portal/desktop";
    const QString settings = "org.freedesktop.portal.Settings";
    QDBusPendingCall shown = Ask(portal, desktop, settings, "ReadOne", banners);
    inhibited.waitForFinished();
    shown.waitForFinished();
    if (IsTrue(Unwrapped(inhibited.reply()))) {
        return true;
    }
    if (shown.reply().errorName() == "org.freedesktop.DBus.Error.UnknownMethod") {
        shown = Ask(portal, desktop, settings, "Read", banners);  // portals before ReadOne
        shown.waitForFinished();
    }
    return IsFalse(Unwrapped(shown.reply()));
}

}  // namespace linuxhost
