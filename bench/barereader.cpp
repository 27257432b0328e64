// The yardstick of the process benchmark: the least a program can do with the meter's stream,
// a blocking read of the line and a byte count. SIGTERM prints the count and ends it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onTerm(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: barereader DEVICE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    // No SA_RESTART: the signal must break the blocking read.
    struct sigaction action
    {
    };
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    long long bytes = 0;
    char buf[4096];
    while (!g_stop) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            bytes += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    std::fprintf(stderr, "barereader: %lld bytes read\n", bytes);
    return 0;
}
