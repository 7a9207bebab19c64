/*
 * Judges whether the user is busy. FocusedWindowFullScreen reads the root window's active window
 * through Qt's xcb connection, then that window's state atoms. DoNotDisturb asks the notification
 * server, then the portal's settings, over the session bus, each call blocking for up to
 * kAnswerMs. Atoms are interned afresh on each call. Whatever cannot be read counts as not busy.
 */
#include "hosts/qt/busy.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace qthost {

namespace {

// A desktop service answers in milliseconds; the bell waits no longer than this.
constexpr int kAnswerMs = 250;

// xcb replies are allocated with malloc and must be released with free, which the unique_ptr does.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // With only_if_exists set, a name no client has interned yields XCB_ATOM_NONE rather than a
    // new atom.
    const auto cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    // With no error pointer, xcb delivers any error to the connection's event queue instead.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                         &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a window's property of atoms or windows.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type) {
    // Reads at most 64 four-byte units (256 bytes) from offset 0, without deleting the property.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 64);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                          &std::free);
    // A missing property, or one not made of 32-bit values, gives nothing.
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 8 bytes give two values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A D-Bus call that starts no service and waits a moment at most.
QDBusMessage Ask(const QString& service, const QString& path, const QString& interface,
                 const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    // Blocks the caller for at most kAnswerMs; a timeout comes back as an error reply, which
    // Unwrapped turns into an empty QVariant.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerMs);
}

// A reply's first value, unwrapped from the variants around it.
QVariant Unwrapped(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    QVariant value = reply.arguments().first();
    // Properties.Get wraps its value in one variant, and the portal's Read wraps the setting in
    // two, so unwrapping repeats until no QDBusVariant is left.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

bool FocusedWindowFullScreen() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    // Only the first screen's root is read.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return false;
    }
    const auto active =
        Values(connection, screen->root, Atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // No active window, or a window manager that does not publish one.
    if (active.empty() || active.front() == XCB_WINDOW_NONE) {
        return false;
    }
    const xcb_atom_t fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
    for (const std::uint32_t state :
         Values(connection, active.front(), Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        // An atom nobody has interned is XCB_ATOM_NONE and must not match anything.
        if (fullScreen != XCB_ATOM_NONE && state == fullScreen) {
            return true;
        }
    }
    return false;
}

bool DoNotDisturb() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    const QVariant inhibited = Unwrapped(Ask(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.DBus.Properties", "Get", {"org.freedesktop.Notifications", "Inhibited"}));
    // Only a boolean true counts; no service, a timeout or another type goes on to the portal.
    if (inhibited.typeId() == QMetaType::Bool && inhibited.toBool()) {
        return true;
    }
    const QVariantList banners = {"org.gnome.desktop.notifications", "show-banners"};
    const QString portal = "org.freedesktop.portal.Desktop";
    const QString desktop = "/org/freedesktop/portal/desktop";
    const QString settings = "org.freedesktop.portal.Settings";
    QDBusMessage reply = Ask(portal, desktop, settings, "ReadOne", banners);
    // Portals without ReadOne answer with UnknownMethod; Read returns the same setting, wrapped
    // twice.
    if (reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod") {
        reply = Ask(portal, desktop, settings, "Read", banners);  // portals before ReadOne
    }
    const QVariant shown = Unwrapped(reply);
    // Only an explicit false for show-banners counts as busy; an absent or unreadable setting does
    // not.
    return shown.typeId() == QMetaType::Bool && !shown.toBool();
}

}  // namespace qthost
