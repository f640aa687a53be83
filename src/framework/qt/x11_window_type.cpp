// The X11 window type of a window without a minimise box, set through xcb
// on the native window before it is mapped (Qt has no call for it).
#include "framework/qt/x11_window_type.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fw::qt {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The first 32-bit value of a property of `window` of type `type`, or 0.
std::uint32_t FirstValue(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return 0;
    std::uint32_t value = 0;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    std::free(reply);
    return value;
}

// The name the running window manager gives itself (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window), or "" without one.
std::string WindowManagerName(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t nameAtom = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || nameAtom == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return {};
    const auto wm = xcb_window_t(FirstValue(connection, root, check, XCB_ATOM_WINDOW));
    if (wm == XCB_NONE)
        return {};
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, wm, nameAtom, utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return {};
    std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

// The type put before Qt's own where the window manager needs one: openbox
// drops minimising for a tool bar alone; kwin lets every dialog be
// minimised, a utility window not.
const char* LeadingType(const std::string& windowManager, OwnedKind kind) {
    if (windowManager == "Openbox")
        return "_NET_WM_WINDOW_TYPE_TOOLBAR";
    if (windowManager == "KWin" && kind == OwnedKind::Dialog)
        return "_NET_WM_WINDOW_TYPE_UTILITY";
    return nullptr;
}

} // namespace

void MarkWithoutMinimise(QWidget& frame, OwnedKind kind) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return;
    const char* leading = LeadingType(WindowManagerName(connection, screen->root), kind);
    if (leading == nullptr)
        return;
    const auto window = xcb_window_t(frame.winId());
    // A window manager takes the first type it knows; Qt's own stays second.
    const std::array<xcb_atom_t, 2> types = {Atom(connection, leading),
                                             Atom(connection, kind == OwnedKind::Dialog
                                                                  ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                                  : "_NET_WM_WINDOW_TYPE_UTILITY")};
    const xcb_atom_t property = Atom(connection, "_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE || types[1] == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        std::uint32_t(types.size()), types.data());
    xcb_flush(connection);
}

namespace {

// The X connection, when `frame` has a native window on one.
xcb_connection_t* ConnectionFor(const QWidget& frame) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || !frame.testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return x11->connection();
}

// Whether `window` is on the screen in the normal state: not withdrawn,
// minimised, or on its way there (a window manager may move a frame about
// as it minimises it).
bool ShownInNormalState(xcb_connection_t* connection, xcb_window_t window) {
    constexpr std::uint32_t kNormalState = 1; // WM_STATE
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr)
        return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    const xcb_atom_t state = Atom(connection, "WM_STATE");
    return viewable && state != XCB_ATOM_NONE &&
           FirstValue(connection, window, state, state) == kNormalState;
}

} // namespace

std::optional<QMargins> FrameExtents(const QWidget& frame) {
    xcb_connection_t* connection = ConnectionFor(frame);
    if (connection == nullptr)
        return std::nullopt;
    const xcb_atom_t property = Atom(connection, "_NET_FRAME_EXTENTS");
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(frame.internalWinId()), property, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::optional<QMargins> extents;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        std::uint32_t v[4];
        std::memcpy(v, xcb_get_property_value(reply), sizeof v);
        extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    std::free(reply);
    return extents;
}

std::optional<QPoint> FrameOrigin(const QWidget& frame) {
    xcb_connection_t* connection = ConnectionFor(frame);
    if (connection == nullptr)
        return std::nullopt;
    const xcb_window_t window = xcb_window_t(frame.internalWinId());
    if (!ShownInNormalState(connection, window))
        return std::nullopt;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (place == nullptr)
        return std::nullopt;
    QPoint origin(place->dst_x, place->dst_y);
    std::free(place);
    if (const std::optional<QMargins> extents = FrameExtents(frame))
        origin -= QPoint(extents->left(), extents->top());
    return origin;
}

} // namespace fw::qt
