/*
 * Reads a log time text split at its first backslash into a short date and a long time. It tries
 * the chosen forms first (at the start, the preferred locale's) and, when they fail, every
 * locale's forms, adopting the first that reads. The last text and its result are cached, and so
 * is the chosen forms' last date text, so readings of one second or one day are not parsed again.
 */
#include "timetext.h"

#include "texts.h"

#include <QSet>

TimeTextReader::TimeTextReader(const QLocale &preferred, QDate latest)
    : m_chosen(formsOf(preferred)), m_latest(latest)
{
}

TimeTextReader::Forms TimeTextReader::formsOf(const QLocale &locale)
{
    Forms forms{locale, locale.dateFormat(QLocale::ShortFormat), LongTimeFormat(locale)};
    forms.twoDigitYear =
        !forms.date.contains(QLatin1String("yyyy")) && forms.date.contains(QLatin1String("yy"));
    return forms;
}

std::optional<QDateTime> TimeTextReader::readWith(const Forms &forms, const QString &dateText,
                                                  const QString &timeText) const
{
    const bool chosen = &forms == &m_chosen;
    // Only the chosen forms use the date cache, recognised by address; other forms are each tried
    // once per search.
    QDate date = chosen && dateText == m_lastDateText ? m_lastDate
                                                      : forms.locale.toDate(dateText, forms.date);
    if (!date.isValid()) return std::nullopt;
    if (chosen) {
        m_lastDateText = dateText;
        m_lastDate = date;
    }
    if (forms.twoDigitYear) {
        // The nearest such year: a clock a few years off still lands in the right century.
        int year = m_latest.year() / 100 * 100 + date.year() % 100;
        if (year > m_latest.year() + 49) year -= 100;
        if (year < m_latest.year() - 50) year += 100;
        date = QDate(year, date.month(), date.day());
        // A 29 February moved into a year that is not a leap year gives none.
        if (!date.isValid()) return std::nullopt;
    }
    const QTime time = forms.locale.toTime(timeText, forms.time);
    if (!time.isValid()) return std::nullopt;
    const QDateTime when(date, time, Qt::LocalTime);
    if (!when.isValid()) return std::nullopt;
    return when;
}

const QList<TimeTextReader::Forms> &TimeTextReader::others()
{
    if (!m_others.isEmpty()) return m_others;
    QSet<QString> seen;
    const auto add = [&](const QLocale &locale) {
        Forms forms = formsOf(locale);
        // Locales that share both formats are tried only once.
        if (seen.contains(forms.date + u'\n' + forms.time)) return;
        seen.insert(forms.date + u'\n' + forms.time);
        m_others.append(std::move(forms));
    };
    // The forms met most often first: a day and a month that could be read either way are read
    // as they are there.
    add(QLocale::c());
    add(QLocale(QLocale::English, QLocale::UnitedStates));
    add(QLocale(QLocale::English, QLocale::UnitedKingdom));
    for (const QLocale &locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        add(locale);
    return m_others;
}

bool TimeTextReader::takeReportDate(const QString &date, const QString &time)
{
    const QString text = date + u'\\' + time;
    const std::optional<QDateTime> when = read(text);
    if (!when) return false;
    // The cache is cleared so the next text is read with the new year window and with any forms
    // this read adopted.
    m_latest = when->date();
    m_lastText.clear();
    return true;
}

std::optional<QDateTime> TimeTextReader::read(const QString &timeText)
{
    // Readings of one second share their text.
    if (timeText == m_lastText) return m_last;
    m_lastText = timeText;
    const qsizetype slash = timeText.indexOf(u'\\');
    // A text without a backslash is cached as having no time.
    if (slash < 0) return m_last = std::nullopt;
    const QString date = timeText.left(slash);
    const QString time = timeText.mid(slash + 1);
    if ((m_last = readWith(m_chosen, date, time))) return m_last;
    // After four failed searches since the start or the last search that succeeded, other forms
    // are no longer tried.
    if (m_searchesLeft <= 0) return m_last;
    --m_searchesLeft;
    for (const Forms &forms : others()) {
        if ((m_last = readWith(forms, date, time))) {
            // The date cache belonged to the replaced forms, so it is cleared.
            m_chosen = forms;
            m_lastDateText.clear();
            m_searchesLeft = 4;
            return m_last;
        }
    }
    return m_last;
}
