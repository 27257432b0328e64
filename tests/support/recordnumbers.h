// Reading numbers for comparing logs and journals: the numbers of some records, and a run of
// numbers to compare them with.
#pragma once

#include "core/sharedstate.h"

#include <QList>

inline QList<int> Numbers(const QList<DataRecord> &records)
{
    QList<int> numbers;
    for (const DataRecord &r : records)
        numbers.append(r.No);
    return numbers;
}

inline QList<int> Range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}
