// The comma-separated copy of the reading log for spreadsheets: a quoted heading, then one line
// per reading, oldest first; bare numbers, quoted texts (quotes doubled, a formula-looking text
// neutralised, see csvfield.h), CR LF after every line, UTF-8 without BOM.
#pragma once

#include "sharedstate.h"

#include <QByteArray>

QByteArray CsvBytes(const SharedState &state);
