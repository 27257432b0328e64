#include "csvexport.h"

namespace {

void appendQuoted(QByteArray &out, const QString &text)
{
    // The log's texts never hold a quote, so they are written as they stand.
    out += '"';
    out += text.toUtf8();
    out += '"';
}

} // namespace

QByteArray CsvBytes(const SharedState &state)
{
    QByteArray out;
    out.reserve(40 + state.DataCount * 48);
    out += "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    for (std::int32_t k = 1; k <= state.DataCount; ++k) {
        const DataRecord &r = state.record(k);
        out += QByteArray::number(r.No);
        out += ',';
        appendQuoted(out, r.FuncText);
        out += ',';
        appendQuoted(out, r.DataText);
        out += ',';
        appendQuoted(out, r.UnitText);
        out += ',';
        appendQuoted(out, r.TimeText);
        out += "\r\n";
    }
    return out;
}
