/*
 * Words the drop counts and the lack of pauses as notice lines, with each count in singular or
 * plural.
 */
#include "linknotice.h"

#include <QStringList>

QString CountedText(qint64 n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular; 0 gives "0 bytes".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString LinkNoticeText(const LinkDrops &drops, bool lineWithoutPauses, const QString &since)
{
    QStringList lines;
    if (lineWithoutPauses) {
        lines << QStringLiteral("The line has not paused for 2 seconds, so frames cannot be "
                                "found: the meter's frames are told apart by the pause between "
                                "them. Is this the meter's port?");
    }
    if (drops.batches > 0) {
        QString counts = CountedText(drops.bytes, "byte", "bytes");
        // Example: batches 2, bytes 40, realignments 1 gives "2 batches discarded since <since>
        // (40 bytes, 1 realignment)".
        if (drops.realignments > 0)
            counts += QStringLiteral(", ") +
                      CountedText(drops.realignments, "realignment", "realignments");
        lines << QStringLiteral("%1 discarded since %2 (%3)")
                     .arg(CountedText(drops.batches, "batch", "batches"), since, counts);
    }
    // No lines join to an empty string.
    return lines.join(u'\n');
}
