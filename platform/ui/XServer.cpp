/*
 * Asks the X server questions over an XCB connection of its own, opened by the first call to X()
 * and closed at program exit. Each public function checks the connection first and gives an empty
 * answer without a server. Replies are owned through Reply, so they are freed on every return
 * path. Requests that change state are flushed at once.
 */
#include "platform/ui/XServer.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace win::x11 {
namespace {

struct Connection {
  xcb_connection_t* conn = nullptr;
  xcb_window_t root = 0;

  Connection() {
    // Without DISPLAY no connection is tried; conn stays null, so Available() is false.
    if (!std::getenv("DISPLAY")) return;
    int screenNo = 0;
    conn = xcb_connect(nullptr, &screenNo);
    if (!conn || xcb_connection_has_error(conn)) {
      if (conn) xcb_disconnect(conn);
      conn = nullptr;
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // Walks the roots to the screen number xcb_connect chose; root stays 0 if there are fewer
    // screens.
    for (int i = 0; i < screenNo && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) root = it.data->root;
  }
  ~Connection() {
    if (conn) xcb_disconnect(conn);
  }
};

Connection& X() {
  static Connection c;
  return c;
}

// XCB replies are allocated with malloc and are the caller's to free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Wrap(T* p) {
  return Reply<T>(p, &std::free);
}

std::string StringProperty(xcb_window_t w, xcb_atom_t prop) {
  // The length is counted in 32-bit units, so at most 4096 bytes are read and longer values are
  // cut. Only 8-bit data is returned.
  auto reply = Wrap(xcb_get_property_reply(
      X().conn, xcb_get_property(X().conn, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
      nullptr));
  if (!reply || reply->format != 8) return {};
  const int len = xcb_get_property_value_length(reply.get());
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(len));
}

}  // namespace

bool Available() { return X().conn != nullptr; }

std::uint32_t Atom(const std::string& name) {
  if (!Available()) return 0;
  // only_if_exists is 0, so a name the server does not yet know is created.
  auto reply = Wrap(xcb_intern_atom_reply(
      X().conn,
      xcb_intern_atom(X().conn, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr));
  return reply ? reply->atom : 0;
}

bool IsWindow(HWND window) { return ClientSize(window).has_value(); }

std::optional<Size> ClientSize(HWND window) {
  // X ids fit in 32 bits and 0 means none, so any other value is refused without a request.
  if (!Available() || window == 0 || window > 0xFFFFFFFFu) return std::nullopt;
  auto reply = Wrap(xcb_get_geometry_reply(
      X().conn, xcb_get_geometry(X().conn, static_cast<xcb_drawable_t>(window)), nullptr));
  if (!reply) return std::nullopt;
  return Size{reply->width, reply->height};
}

HWND ForegroundWindow() {
  if (!Available()) return 0;
  const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
  if (active) {
    // Reads one 32-bit item of the root's _NET_ACTIVE_WINDOW. A missing property or a 0 value
    // falls through to the input focus.
    auto reply = Wrap(xcb_get_property_reply(
        X().conn, xcb_get_property(X().conn, 0, X().root, active, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
      const auto w = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
      if (w) return w;
    }
  }
  auto focus =
      Wrap(xcb_get_input_focus_reply(X().conn, xcb_get_input_focus(X().conn), nullptr));
  // PointerRoot, none and the root itself name no window, so each answers 0.
  if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
      focus->focus == X().root)
    return 0;
  return focus->focus;
}

std::optional<int> ScreenSaveTimeout() {
  if (!Available()) return std::nullopt;
  auto reply =
      Wrap(xcb_get_screen_saver_reply(X().conn, xcb_get_screen_saver(X().conn), nullptr));
  // A time-out of 0 means the server's saver is off.
  if (!reply || reply->timeout == 0) return std::nullopt;
  return static_cast<int>(reply->timeout);
}

HWND FindTopLevelWindow(const std::string& className, const std::string& title) {
  if (!Available()) return 0;
  auto tree = Wrap(xcb_query_tree_reply(X().conn, xcb_query_tree(X().conn, X().root), nullptr));
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int n = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < n; ++i) {
    // Only direct children of the root are searched; the first match in the server's listing order
    // wins.
    const std::string wmClass = StringProperty(children[i], XCB_ATOM_WM_CLASS);
    // WM_CLASS holds "instance\0class\0".
    const auto nul = wmClass.find('\0');
    if (nul == std::string::npos) continue;
    // "inst\0Cls\0" gives "Cls" once the trailing nul below is removed.
    std::string cls = wmClass.substr(nul + 1);
    if (!cls.empty() && cls.back() == '\0') cls.pop_back();
    if (cls != className) continue;
    if (StringProperty(children[i], XCB_ATOM_WM_NAME) == title) return children[i];
  }
  return 0;
}

void SetClassAndName(HWND window, const std::string& className, const std::string& title) {
  if (!Available() || window == 0) return;
  // Instance and class both take className: "Saver" becomes "Saver\0Saver\0".
  std::string cls = className + '\0' + className + '\0';
  const auto w = static_cast<xcb_window_t>(window);
  xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(cls.size()), cls.data());
  xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  xcb_flush(X().conn);
}

bool SendClientMessage(HWND window, const std::string& atomName, std::uint32_t value) {
  if (!Available() || window == 0) return false;
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(window);
  ev.type = Atom(atomName);
  ev.data.data32[0] = value;
  // The checked request waits for the server's answer, so the result tells whether the event was
  // taken. An empty event mask delivers it to the window's creating client.
  auto cookie = xcb_send_event_checked(X().conn, 0, ev.window, XCB_EVENT_MASK_NO_EVENT,
                                       reinterpret_cast<const char*>(&ev));
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
      xcb_request_check(X().conn, cookie), &std::free);
  return !error;
}

void SetInputFocus(HWND window) {
  // IsWindow costs a round trip but keeps a vanished window from causing an X error. Focus reverts
  // to the parent if the window goes away.
  if (!Available() || window == 0 || !IsWindow(window)) return;
  xcb_set_input_focus(X().conn, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window),
                      XCB_CURRENT_TIME);
  xcb_flush(X().conn);
}

}  // namespace win::x11
