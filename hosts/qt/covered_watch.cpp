/*
 * Adds visibility-change events to an X11 window's existing event mask and sends the resulting
 * VisibilityNotify events, through one process-wide native event filter, to a callback kept per
 * window id. The filter is created and installed on first use. A window's entry is erased when its
 * widget is destroyed.
 */
#include "hosts/qt/covered_watch.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <memory>

namespace qthost {

namespace {

// X11 sends VisibilityNotify to a window that asked for it, before the Expose
// events that redraw what becomes visible.
class VisibilityFilter : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by another client; masking it lets those match too.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) {
            return false;
        }
        const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
        const auto found = watched.find(visibility->window);
        if (found != watched.end()) {
            // Both partly obscured and unobscured count as not covered.
            found->second(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        }
        // Never consumes the event, so Qt still handles it.
        return false;
    }

    std::map<xcb_window_t, std::function<void(bool)>> watched;
};

VisibilityFilter* Filter() {
    // Built and installed once, on the first call, and never deleted.
    static VisibilityFilter* filter = [] {
        auto* f = new VisibilityFilter;
        qApp->installNativeEventFilter(f);
        return f;
    }();
    return filter;
}

}  // namespace

void WatchCovered(QWidget& window, std::function<void(bool covered)> onChange) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Qt chose the window's other events; add this one to them.
    const auto cookie = xcb_get_window_attributes(connection, id);
    // xcb allocates the reply with malloc, so it is released with free.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &std::free);
    if (!attributes) {
        return;
    }
    // Or-ing keeps the bits Qt chose; setting only the new bit would drop Qt's events.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // A second call for the same window replaces its callback.
    Filter()->watched[id] = std::move(onChange);
    QObject::connect(&window, &QObject::destroyed, [id] { Filter()->watched.erase(id); });
}

}  // namespace qthost
