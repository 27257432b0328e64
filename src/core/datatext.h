// The log's data text, the main and the second display joined by "/" ("25.3/24.8", "OL/.5",
// "-6000.0/OL"), taken apart again: in any locale's one-character decimal mark, and with an
// empty second part where a file kept no second reading the display hid.
#pragma once

#include <optional>
#include <QStringView>

struct DataTextParts
{
    // Whole tenths as the display showed them; none for OL or an empty part.
    std::optional<qint64> mainTenths;
    std::optional<qint64> secondTenths;
    bool mainOverload = false;
    bool secondOverload = false;
};

// None when the text is no data text.
std::optional<DataTextParts> ParseDataText(QStringView text);
