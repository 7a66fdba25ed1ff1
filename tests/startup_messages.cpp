// Prints the startup notification messages (freedesktop.org startup-notification) that the
// X display's clients send to the root window, one complete message a line, for
// desktop_session_test.sh. Prints "listening" once it listens, and ends after SECONDS or at
// the first "remove:" message. Usage: startup_messages SECONDS
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <poll.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) return 3;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The messages go to the root window with the property-change mask.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
    std::puts("listening");
    std::fflush(stdout);

    std::map<xcb_window_t, std::string> partial;  // by sending window
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->format != 8 || (message->type != begin && message->type != more)) continue;
            std::string& text = partial[message->window];
            if (message->type == begin) text.clear();
            const char* bytes = reinterpret_cast<const char*>(message->data.data8);
            const std::size_t length = strnlen(bytes, 20);
            text.append(bytes, length);
            if (length == 20) continue;  // a message ends with its first NUL
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            if (text.rfind("remove:", 0) == 0) return 0;
            text.clear();
        }
        if (xcb_connection_has_error(connection)) return 3;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 1;
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}
