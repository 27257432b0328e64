/*
 * Builds the whole log as CSV bytes from state.record(1..DataCount), writing each reading's number
 * bare and its four texts always quoted through CsvField::append.
 */
#include "csvexport.h"

#include "csvfield.h"

QByteArray CsvBytes(const SharedState &state)
{
    QByteArray out;
    out.reserve(40 + state.DataCount * 48);
    out += "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    for (std::int32_t k = 1; k <= state.DataCount; ++k) {
        const DataRecord &r = state.record(k);
        out += QByteArray::number(r.No);
        for (const QString *text : {&r.FuncText, &r.DataText, &r.UnitText, &r.TimeText}) {
            out += ',';
            CsvField::append(out, *text, ',', true);
        }
        out += "\r\n";
    }
    return out;
}
