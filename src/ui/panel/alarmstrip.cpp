#include "alarmstrip.h"

#include "core/alarmtexts.h"
#include "ui/common/uifonts.h"

AlarmStrip::AlarmStrip(QWidget *panel) : QLabel(panel)
{
    setObjectName(QStringLiteral("AlarmStrip"));
    setGeometry(kPlace);
    setFont(MakeFont({"MS Sans Serif", 9.75, true}));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(4);
    // White on the OFFLINE red: plain, and unlike anything else on the panel.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 0, 0));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    hide();
}

void AlarmStrip::showStanding(const QList<AlarmEvent> &standing)
{
    m_standing = standing;
    refresh();
}

void AlarmStrip::setNote(const QString &note)
{
    m_note = note;
    refresh();
}

void AlarmStrip::refresh()
{
    m_full = StandingAlarmsText(m_standing);
    if (!m_full.isEmpty() && !m_note.isEmpty()) m_full += QStringLiteral("  (%1)").arg(m_note);
    // The whole text, wrapped, on the tooltip; the line shows what fits.
    setToolTip(m_full);
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width() - 2 * indent()));
    setVisible(!m_full.isEmpty());
}
