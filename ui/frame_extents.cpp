/*
 * On X11 through xcb, the constructor looks up the frame-extents atoms and installs the object as
 * an application-wide native event filter. It then asks the window manager, through the root
 * window, to set the window's _NET_FRAME_EXTENTS. The filter watches property notifications for
 * that atom on that window and queues changed(), so that receivers run after Qt has handled the
 * same event. Built without xcb, it never emits. The destructor removes the filter.
 */
#include "frame_extents.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_intern_atom_cookie_t askForAtom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is false, so the server creates the atom if it is not there yet; the name's
    // length goes as 16 bits.
    return xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name);
}

xcb_atom_t atom(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    // This waits for the reply. xcb allocates the reply with malloc, so it is released with
    // std::free; a failed request gives no reply and yields XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// On any early return no filter is installed and changed() never comes; when no connection exists,
// window_ also stays 0.
FrameExtents::FrameExtents(QWindow *window) : QObject(window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // This is the X window id that the property events name.
    window_ = quint32(window->winId());
    // Both questions before either answer: one round trip.
    const xcb_intern_atom_cookie_t extents = askForAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_intern_atom_cookie_t request = askForAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    extentsAtom_ = atom(connection, extents);
    const xcb_atom_t requestAtom = atom(connection, request);
    if (extentsAtom_ == XCB_ATOM_NONE || requestAtom == XCB_ATOM_NONE)
        return;
    // The filter goes in only once both atoms are known, so events are never compared against an
    // atom of NONE.
    qGuiApp->installNativeEventFilter(this);

    // As the EWMH asks of a client that wants its frame before mapping.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // The message's data stays all zeros from the value-initialisation above.
    message.format = 32;
    message.window = window_;
    message.type = requestAtom;
    // The root window of the setup's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // These two masks on the root window are how a client message reaches the window manager.
    xcb_send_event(connection, false, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&message));
    // Sends the request at once instead of leaving it buffered.
    xcb_flush(connection);
}

bool FrameExtents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event that came through SendEvent; it is masked off so those events
    // match as well.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
    // Qt reads the property only after this filter: tell once it has.
    if (property->window == window_ && property->atom == extentsAtom_)
        QMetaObject::invokeMethod(this, &FrameExtents::changed, Qt::QueuedConnection);
    // Always false, so Qt still handles every event itself.
    return false;
}

#else

FrameExtents::FrameExtents(QWindow *window) : QObject(window)
{
}

bool FrameExtents::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

#endif

FrameExtents::~FrameExtents()
{
    // Once the application object has been destroyed, qGuiApp is null and there is no filter left
    // to remove.
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}
