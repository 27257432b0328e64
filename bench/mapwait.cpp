// Start-up yardstick: starts a program under the X display and prints, in milliseconds, how long
// it took from the start to its first top-level window being mapped; then ends the program.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mapwait PROGRAM [ARG...]\n");
        return 2;
    }
    // A busy server now and then turns a connection away: try again before the clock starts.
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    for (int attempt = 0; attempt < 50 && xcb_connection_has_error(x); ++attempt) {
        xcb_disconnect(x);
        ::usleep(20000);
        x = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "mapwait: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr); // round trip: selection done

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(xcb_get_file_descriptor(x));
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    if (child < 0) return 1;

    int status = 1;
    pollfd pfd{xcb_get_file_descriptor(x), POLLIN, 0};
    const auto limit = start + std::chrono::seconds(60);
    for (bool mapped = false; !mapped;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect)
                mapped = true;
            std::free(event);
            if (mapped) break;
        }
        if (mapped) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("%.1f\n", ms);
            status = 0;
            break;
        }
        if (xcb_connection_has_error(x) || std::chrono::steady_clock::now() > limit ||
            ::waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "mapwait: %s never mapped a window\n", argv[1]);
            break;
        }
        ::poll(&pfd, 1, 50);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return status;
}
