/*
 * Reads a file's lines through one buffer of one chunk plus the longest line, handing each line to
 * the taker with its place; ReadPlace fetches a line's full bytes later by that place, and
 * IsOneLineText checks a text before it is written out again.
 */
#include "linescan.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace LineScan {

Result ForEachLine(int fd, qint64 from, qsizetype maxLine, const Take &take)
{
    Result out;
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    // There is room for one chunk after at most maxLine carried-over bytes: each round leaves a
    // rest of at most maxLine, or drops it, so every read fits.
    std::vector<char> buffer(std::size_t(kChunk + maxLine));
    qint64 base = from;    // file offset of buffer[0]
    qsizetype have = 0;    // bytes in the buffer
    bool skipping = false; // in the rest of an overlong line
    const auto hand = [&](qsizetype start, qsizetype length, Shape shape) {
        ++out.lines;
        // The view is cut to maxLine bytes while the place keeps the full length: a 25-byte line
        // with maxLine 10 shows 10 bytes, with place length 25.
        if (take(QByteArrayView(buffer.data() + start, qMin(length, maxLine)), shape,
                 Place{base + start, length}))
            return true;
        out.stopped = true;
        return false;
    };
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data() + have, std::size_t(kChunk), base + have);
        if (n < 0 && errno == EINTR) continue;
        // Any other read error counts as the end; the last bytes without a line feed are still
        // handed over.
        if (n <= 0) {
            // The end, or unreadable from here on.
            if (have > 0 && !skipping)
                hand(0, have, have > maxLine ? Shape::TooLong : Shape::Unterminated);
            return out;
        }
        have += n;
        qsizetype start = 0;
        for (;;) {
            const void *end = std::memchr(buffer.data() + start, '\n', std::size_t(have - start));
            if (!end) break;
            const qsizetype stop = static_cast<const char *>(end) - buffer.data();
            const qsizetype length = stop - start;
            if (!skipping && !hand(start, length, length > maxLine ? Shape::TooLong : Shape::Whole))
                return out;
            skipping = false;
            start = stop + 1;
        }
        qsizetype rest = have - start;
        if (rest > maxLine) {
            // Judged by its beginning; the rest of it is not gathered.
            if (!skipping && !hand(start, rest, Shape::TooLong)) return out;
            // Until the next line feed, the line's later bytes are read and dropped; that feed
            // ends the line without a second hand-over.
            skipping = true;
            start = have;
            rest = 0;
        }
        std::memmove(buffer.data(), buffer.data() + start, std::size_t(rest));
        base += start;
        have = rest;
    }
}

bool ReadPlace(int fd, const Place &place, QByteArray &into)
{
    into.resize(place.length);
    qsizetype done = 0;
    while (done < place.length) {
        const ssize_t n =
            ::pread(fd, into.data() + done, std::size_t(place.length - done), place.offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool IsOneLineText(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return text.isValidUtf8();
}

} // namespace LineScan
