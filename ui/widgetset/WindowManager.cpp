/*
 * Talks to the X server through Qt's xcb connection to learn what Qt does not report and to change
 * stacking: where a window's client area and frame lie on the screen, whether it is mapped, the
 * order of top-level windows, and its WM_TRANSIENT_FOR. Each function first asks for the
 * connection and, when there is none or the window has no native window yet, falls back to Qt's
 * own values or does nothing. xcb replies are freed through Reply. Positions from the server are
 * device pixels, turned into logical ones by the window's ratio.
 */
#include "ui/widgetset/WindowManager.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

xcb_connection_t* Connection()
{
    // nativeInterface yields nullptr on a platform other than X11, which makes every caller take
    // its fallback.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

template <class T>
std::unique_ptr<T, decltype(&std::free)> Reply(T* reply)
{
    // xcb allocates each reply with malloc and leaves freeing it to the caller; a failed request
    // gives nullptr, which the pointer holds as empty.
    return std::unique_ptr<T, decltype(&std::free)>(reply, &std::free);
}

// The X server counts device pixels, Qt logical ones: at a scale other than
// 1 (QT_SCALE_FACTOR, a high Xft.dpi) they differ by the window's ratio. As
// Qt maps them for a screen at the origin, the one screen of an X display.
qreal Ratio(QWidget* Window)
{
    const QWindow* handle = Window->windowHandle();
    return handle ? handle->devicePixelRatio() : Window->devicePixelRatioF();
}

QPoint ToLogical(QWidget* Window, QPoint Device)
{
    // At a ratio of 2, the device point (200, 100) becomes the logical (100, 50).
    return Device / Ratio(Window);
}

QPoint ToDevice(QWidget* Window, QPoint Logical)
{
    return Logical * Ratio(Window);
}

void SetTransientFor(xcb_connection_t* c, QWidget* Window, xcb_window_t Owner)
{
    const auto window = static_cast<xcb_window_t>(Window->winId());
    // Replaces the property with one 32-bit window id.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &Owner);
}

}  // namespace

QRect ScreenClientRect(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId())
        return Window->geometry();
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    auto reply =
        Reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(c), 0, 0), nullptr));
    if (!reply)
        return Window->geometry();
    return QRect(ToLogical(Window, QPoint(reply->dst_x, reply->dst_y)), Window->size());
}

bool ShownOnScreen(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId())
        return Window->isVisible();
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    auto reply = Reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QMargins FrameMargins(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId()) {
        const QRect frame = Window->frameGeometry();
        const QRect client = Window->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    }
    // The ancestor just below the root: the window manager's frame, or the window itself when it
    // was not reparented.
    const auto frameWindow = static_cast<xcb_window_t>(TopLevelOf(Window));
    auto geometry = Reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frameWindow), nullptr));
    auto origin =
        Reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, frameWindow, Root(c), 0, 0), nullptr));
    if (!geometry || !origin)
        return QMargins();
    const QPoint topLeft = ToLogical(Window, QPoint(origin->dst_x, origin->dst_y));
    const QPoint bottomRight =
        ToLogical(Window, QPoint(origin->dst_x + geometry->width, origin->dst_y + geometry->height));
    // A QRect made from two corners includes both, so the far corner is one pixel in: a frame at x
    // 0 and 100 wide ends at x 99.
    const QRect frame(topLeft, bottomRight - QPoint(1, 1));
    const QRect client = ScreenClientRect(Window);
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

void OverwriteReportedPlace(QWidget* Window, const QByteArray& EventType, void* Message)
{
    xcb_connection_t* c = Connection();
    if (!c || EventType != "xcb_generic_event_t" || !Window->internalWinId())
        return;
    auto* event = static_cast<xcb_generic_event_t*>(Message);
    constexpr uint8_t kSent = 0x80;
    // Only a ConfigureNotify sent by a client (the high bit set) is changed, and only for this
    // window: its x and y become the client area's origin as the server translates it now.
    if ((event->response_type & ~kSent) != XCB_CONFIGURE_NOTIFY || (event->response_type & kSent) == 0)
        return;
    auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    if (configure->window != window)
        return;
    auto reply =
        Reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(c), 0, 0), nullptr));
    if (!reply)
        return;
    configure->x = reply->dst_x;
    configure->y = reply->dst_y;
}

void MakeTransientForGroup(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    // WM_TRANSIENT_FOR naming the root window: a dialog of the whole group
    // (ICCCM 4.1.2.6, as the desktop conventions read it). Qt writes it at
    // each showing from the transient parent.
    static QWindow* const root = QWindow::fromWinId(Root(c));
    // Creates the native window when there is none yet, so that windowHandle is not nullptr.
    Window->winId();
    if (QWindow* handle = Window->windowHandle())
        handle->setTransientParent(root);
}

std::vector<WId> WindowStacking()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    auto reply = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    // The X server lists the root's children in stacking order, the bottom one first, so a greater
    // index lies higher.
    return std::vector<WId>(children, children + xcb_query_tree_children_length(reply.get()));
}

WId TopLevelOf(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId())
        return 0;
    const xcb_window_t root = Root(c);
    auto w = static_cast<xcb_window_t>(Window->internalWinId());
    // Climbs the parents until the next one is the root; a failed query ends the climb at the
    // window reached.
    for (;;) {
        auto reply = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!reply || reply->parent == root || reply->parent == XCB_WINDOW_NONE)
            return w;
        w = reply->parent;
    }
}

void RaiseAsDialogOf(QWidget* Window, QWidget* Owner)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId() || !Owner->window()->internalWinId())
        return;
    // Transient for the owner's top-level window, then restacked above its siblings; xcb_flush
    // sends both at once, since no reply is waited for.
    SetTransientFor(c, Window, static_cast<xcb_window_t>(Owner->window()->internalWinId()));
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, static_cast<xcb_window_t>(Window->internalWinId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

void ReturnToGroup(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId())
        return;
    // Naming the root again makes the window a dialog of the whole group.
    SetTransientFor(c, Window, Root(c));
    xcb_flush(c);
}

void MoveOnServer(QWidget* Window, QPoint Origin)
{
    xcb_connection_t* c = Connection();
    if (!c || !Window->internalWinId())
        return;
    // The X server takes the origin in device pixels.
    const QPoint device = ToDevice(Window, Origin);
    const uint32_t place[] = {static_cast<uint32_t>(device.x()), static_cast<uint32_t>(device.y())};
    xcb_configure_window(c, static_cast<xcb_window_t>(Window->internalWinId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(c);
}

void WaitUntilWithdrawn(QWidget* Window)
{
    xcb_connection_t* c = Connection();
    // Only a window that Qt has already hidden is waited for.
    if (!c || !Window->internalWinId() || Window->isVisible())
        return;
    const auto window = static_cast<xcb_window_t>(Window->internalWinId());
    static const char name[] = "WM_STATE";
    // With only_if_exists 0 the atom is created when the server does not know it yet.
    auto atom = Reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (!atom)
        return;
    // Withdrawn: back on the root window, and WM_STATE gone or WithdrawnState (0).
    const auto withdrawn = [&] {
        if (TopLevelOf(Window) != window)
            return false;
        auto state =
            Reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, atom->atom, 0, 1), nullptr));
        // Reads one 32-bit value; a property shorter than that counts as withdrawn.
        return !state || xcb_get_property_value_length(state.get()) < 4 ||
               *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 0;
    };
    // Polls every 5 ms for at most one second, so a window manager that never withdraws the window
    // holds the caller no longer than that.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!withdrawn() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
