/*
 * Logs one reading. ReceiveFrame takes a slot, builds the panel view, updates the extremes and the
 * kept unit, fills the record through FillRecord and makes its table row; the row's unit column
 * follows UnitShownText's rule.
 */
#include "receivecycle.h"

#include "texts.h"

void FillRecord(DataRecord &record, const DecodedReading &r, const QString &shownUnit,
                const QDateTime &arrival, const QLocale &locale)
{
    const QString &unit = r.UnitSign ? *r.UnitSign : shownUnit;
    record.Value = r.MainValue;
    record.FuncText = r.TypeText;
    record.TimeText = RecordTimeText(arrival, locale);
    record.UnitText = unit;
    record.DataText = DataTextFor(r);
    record.SecondValue = r.SecondValue;
    record.Arrival = arrival;
    // The overload marks come from the "OL" texts, which decodeDisplay sets when a display's
    // overload bit is set.
    record.Marks = {true,
                    r.MainText == QLatin1String("OL"),
                    r.SecondText == QLatin1String("OL"),
                    r.SingleInput,
                    r.Hold,
                    r.Mem,
                    static_cast<std::uint8_t>(r.StatMode),
                    r.Function,
                    r.UnitSign.has_value()};
}

TableRow TableRowFor(const DataRecord &record)
{
    return {QString::number(record.No), record.FuncText, record.DataText, UnitShownText(record),
            record.TimeText};
}

QString UnitShownText(const DataRecord &record)
{
    const DisplayMarks &m = record.Marks;
    // A record whose marks are not known falls back to comparing its unit with the initial unit
    // sign.
    const bool shown = m.known ? m.unitShown : record.UnitText != kInitialUnitText;
    return shown ? record.UnitText : QString();
}

std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const MeterFrame &frame,
                                         const QDateTime &now, const QLocale &locale)
{
    // A full log returns before decoding; the decoded overload also gives none, through
    // appendRecord.
    if (state.isFull()) return std::nullopt;
    return ReceiveFrame(state, DecodeFrame(frame, locale), now, locale);
}

std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const DecodedReading &r,
                                         const QDateTime &now, const QLocale &locale)
{
    DataRecord *record = state.appendRecord();
    if (!record) return std::nullopt;

    FrameOutcome out;
    PanelView &panel = out.panel;
    panel.functionLabel = r.FunctionLabel;
    panel.hold = r.Hold;
    panel.typeText = r.TypeText;
    panel.unitSign = r.UnitSign;
    // The kept unit changes only when the frame shows one, so later readings without a sign are
    // logged with it.
    if (r.UnitSign) state.shownUnit = *r.UnitSign;
    panel.mainText = r.MainText;
    const ExtremesChange extremes = UpdateExtremes(state.varmin, state.varmax, r.MainValue);
    // Extremes that did not move leave minText and maxText as none.
    if (extremes.minChanged) panel.minText = r.MainText;
    if (extremes.maxChanged) panel.maxText = r.MainText;
    panel.mem = r.Mem;
    panel.indicators = IndicatorsFor(r.StatMode, r.SingleInput);
    panel.secondText = r.SecondText;
    panel.clockCaption = ClockCaption(r.ClockMinSec);
    panel.clockLeft = r.ClockLeft;
    panel.clockRight = r.ClockRight;

    FillRecord(*record, r, state.shownUnit, now, locale);

    out.row = TableRowFor(*record);

    if (!state.Browsing) {
        FollowNewestPage(state);
        out.pageFollowed = true;
    }
    out.logFull = state.isFull();
    return out;
}
