// Start-up yardstick: starts a program under the X display and prints, in milliseconds, how long
// it took from the start to its first top-level window being mapped; then ends the program.
// With --until X,Y=RRGGBB it also waits, polling every 2 ms, until the window's pixel at X,Y
// shows that colour (what a person sees as the window painted), and prints that time second.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct PixelWanted
{
    int x = -1;
    int y = -1;
    unsigned rgb = 0;
};

// A window manager maps its frame around the program's window: the client is the frame's one
// child (Qt's top-level windows have no child windows of their own).
xcb_window_t ClientOf(xcb_connection_t *x, xcb_window_t window)
{
    for (int depth = 0; depth < 4; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
        if (!tree) break;
        const int n = xcb_query_tree_children_length(tree);
        const xcb_window_t child = n == 1 ? xcb_query_tree_children(tree)[0] : window;
        std::free(tree);
        if (child == window) break;
        window = child;
    }
    return window;
}

// The pixel as 0xRRGGBB, or none (-1) while the window cannot be read yet.
long PixelOf(xcb_connection_t *x, xcb_window_t window, int px, int py)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(px), int16_t(py), 1, 1, ~0u),
        nullptr);
    if (!image) return -1;
    long value = -1;
    if (xcb_get_image_data_length(image) >= 4) {
        uint32_t raw = 0;
        std::memcpy(&raw, xcb_get_image_data(image), 4);
        value = long(raw & 0xffffffu);
    }
    std::free(image);
    return value;
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char *argv[])
{
    PixelWanted wanted;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--until") == 0) {
        if (std::sscanf(argv[2], "%d,%d=%x", &wanted.x, &wanted.y, &wanted.rgb) != 3) {
            std::fprintf(stderr, "mapwait: --until wants X,Y=RRGGBB\n");
            return 2;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: mapwait [--until X,Y=RRGGBB] PROGRAM [ARG...]\n");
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
        ::execvp(argv[first], argv + first);
        std::perror(argv[first]);
        ::_exit(127);
    }
    if (child < 0) return 1;

    int status = 1;
    pollfd pfd{xcb_get_file_descriptor(x), POLLIN, 0};
    const auto limit = start + std::chrono::seconds(60);
    xcb_window_t mapped = XCB_NONE;
    while (mapped == XCB_NONE) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect) mapped = map->window;
            }
            std::free(event);
            if (mapped != XCB_NONE) break;
        }
        if (mapped != XCB_NONE) break;
        if (xcb_connection_has_error(x) || std::chrono::steady_clock::now() > limit ||
            ::waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "mapwait: %s never mapped a window\n", argv[first]);
            break;
        }
        ::poll(&pfd, 1, 50);
    }
    if (mapped != XCB_NONE) {
        const double mapMs = MsSince(start);
        if (wanted.x < 0) {
            std::printf("%.1f\n", mapMs);
            status = 0;
        } else {
            const xcb_window_t client = ClientOf(x, mapped);
            for (;;) {
                if (PixelOf(x, client, wanted.x, wanted.y) == long(wanted.rgb)) {
                    std::printf("%.1f %.1f\n", mapMs, MsSince(start));
                    status = 0;
                    break;
                }
                if (xcb_connection_has_error(x) || std::chrono::steady_clock::now() > limit ||
                    ::waitpid(child, nullptr, WNOHANG) == child) {
                    std::fprintf(stderr, "mapwait: %s never painted %06x at %d,%d\n", argv[first],
                                 wanted.rgb, wanted.x, wanted.y);
                    break;
                }
                ::usleep(2000);
            }
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return status;
}
