// The log's time texts ("12/13/26\5:04:15 PM": the short date and the long time of the locale
// the file was written in, which the file does not name) read back into times, so that a run
// opened from a text report or the quoted CSV keeps the times it was received at.
#pragma once

#include <optional>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

class TimeTextReader
{
public:
    // Texts are tried in the forms of `preferred` first, then of any locale; a two-digit year is
    // taken as the one nearest to `latest`.
    explicit TimeTextReader(const QLocale &preferred = QLocale(),
                            QDate latest = QDate::currentDate());

    // The date and time of a report's title line: when they read, the texts that follow are read
    // in the same forms first, and their two-digit years taken as the nearest to it.
    bool takeReportDate(const QString &date, const QString &time);

    // The local wall-clock time of a time text; none when it is in no form known.
    std::optional<QDateTime> read(const QString &timeText);

private:
    struct Forms
    {
        QLocale locale;
        QString date;
        QString time;
        bool twoDigitYear = false;
    };
    static Forms formsOf(const QLocale &locale);
    std::optional<QDateTime> readWith(const Forms &forms, const QString &date,
                                      const QString &time) const;
    // Every locale's forms, for texts that the preferred ones do not read.
    const QList<Forms> &others();

    QList<Forms> m_others;
    Forms m_chosen;
    QDate m_latest;
    int m_searchesLeft = 4; // a file of texts that read in no form is not searched for each
    QString m_lastText;
    std::optional<QDateTime> m_last;
    // The date of the forms chosen, read once a day of readings.
    mutable QString m_lastDateText;
    mutable QDate m_lastDate;
};
