// A file's lines read once through a fixed buffer, so a file of any size is read in bounded
// memory: each line is handed over where it lies, with its place in the file, and whoever
// reads keeps what it wants (the journal's leftovers and the saved runs "Open..." reads).
#pragma once

#include <functional>
#include <QByteArray>
#include <QByteArrayView>

namespace LineScan {

// Where a line lies in the file, without its line feed.
struct Place
{
    qint64 offset = 0;
    qsizetype length = 0;
};

enum class Shape
{
    Whole,        // ended by a line feed
    TooLong,      // longer than the longest line asked for: only its beginning is shown
    Unterminated, // the file's last bytes, with no line feed after them
};

// Takes one line (its line feed taken off); false stops the reading.
using Take = std::function<bool(QByteArrayView line, Shape shape, const Place &place)>;

struct Result
{
    qint64 lines = 0; // lines handed over, the one that stopped the reading included
    bool stopped = false;
};

// Reads from offset `from` to the end, or to a read error (what was read stands).
Result ForEachLine(int fd, qint64 from, qsizetype maxLine, const Take &take);

// The bytes of a line, read again by its place; false when the file no longer gives them all.
bool ReadPlace(int fd, const Place &place, QByteArray &into);

// Whether the bytes are a text that stays one item of one line when written again: UTF-8
// without control characters (a tab or a line break would split a report's items or lines).
bool IsOneLineText(QByteArrayView text);

} // namespace LineScan
