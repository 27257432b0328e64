// Frames and logs for tests: frames built from the fields a reading shows, and a log of
// plain numbered readings.
#pragma once

#include "core/sharedstate.h"
#include "frameencoder.h"

#include <QByteArray>

// A reading with one decimal and the usual type and unit.
inline FrameFields Reading(double main, double second = 0, int type = 1, int unit = 1)
{
    FrameFields f;
    f.main = DisplayValueFromDouble(main);
    f.second = DisplayValueFromDouble(second);
    f.typeCode = type;
    f.unitCode = unit;
    return f;
}

inline MeterFrame Frame(const FrameFields &fields)
{
    return EncodeFrame(fields);
}

// The 18 bytes as they travel on the line.
inline QByteArray FrameBytes(const FrameFields &fields)
{
    const MeterFrame f = EncodeFrame(fields);
    return QByteArray(reinterpret_cast<const char *>(f.data()), kFrameSize);
}

// Appends `count` readings whose value and data text are their number.
inline void FillLog(SharedState &s, int count)
{
    for (int i = 1; i <= count; ++i) {
        DataRecord *r = s.appendRecord();
        r->Value = i;
        r->DataText = QString::number(i);
    }
}

// A quoted CSV export of `count` readings of type K, each with this data text, unit and time
// text, as long as a test needs.
inline QByteArray QuotedCsv(int count, const QByteArray &data, const QByteArray &unit,
                            const QByteArray &time)
{
    QByteArray bytes = "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    for (int i = 1; i <= count; ++i)
        bytes += QByteArray::number(i) + ",\"TYPE K\",\"" + data + "\",\"" + unit + "\",\"" + time +
                 "\"\r\n";
    return bytes;
}
