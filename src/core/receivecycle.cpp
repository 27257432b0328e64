#include "receivecycle.h"

#include "texts.h"

std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const MeterFrame &frame,
                                         const QDateTime &now, const QLocale &locale)
{
    DataRecord *record = state.appendRecord();
    if (!record) return std::nullopt;

    const DecodedReading r = DecodeFrame(frame, locale);
    FrameOutcome out;
    PanelView &panel = out.panel;
    panel.functionLabel = r.FunctionLabel;
    panel.hold = r.Hold;
    panel.typeText = r.TypeText;
    panel.unitSign = r.UnitSign;
    if (r.UnitSign) state.shownUnit = *r.UnitSign;
    panel.mainText = r.MainText;
    const ExtremesChange extremes = UpdateExtremes(state.varmin, state.varmax, r.MainValue);
    if (extremes.minChanged) panel.minText = r.MainText;
    if (extremes.maxChanged) panel.maxText = r.MainText;
    panel.mem = r.Mem;
    panel.indicators = IndicatorsFor(r.StatMode, r.SingleInput);
    panel.secondText = r.SecondText;
    panel.clockCaption = ClockCaption(r.ClockMinSec);
    panel.clockLeft = r.ClockLeft;
    panel.clockRight = r.ClockRight;

    record->Value = r.MainValue;
    record->FuncText = r.TypeText;
    record->TimeText = RecordTimeText(now, locale);
    record->UnitText = state.shownUnit;
    record->DataText = DataTextFor(r);

    out.row = {QString::number(record->No), record->FuncText, record->DataText,
               r.UnitSign.value_or(QString()), record->TimeText};

    if (!state.Browsing) {
        FollowNewestPage(state);
        out.pageFollowed = true;
    }
    out.logFull = state.isFull();
    return out;
}
