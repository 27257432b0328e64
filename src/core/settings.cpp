/*
 * Keeps the program's remembered values in an INI file through an optional QSettings. The
 * constructor that takes a file name makes it, unless the name is empty or names something other
 * than a regular file. Every getter and setter checks for that object first, so a Settings without
 * one returns empty strings, none or default alarms, and drops every write. Window frames and
 * sizes live under "windows/<name>" keys, and the alarms sit in one "alarms" group that each alarm
 * method opens and closes around its work. Values read back are checked for type and validity,
 * since the file may have been edited by hand.
 */
#include "settings.h"

#include "fileproblems.h"
#include "texts.h"
#include "usertexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace {

// In INI form QSettings files each of these keys under the section named before its slash.
const QString kFullScaleKey = QStringLiteral("chart/fullScale");
const QString kLastFolderKey = QStringLiteral("folders/last");
const QString kRecordingIntervalKey = QStringLiteral("recording/interval");

const QString kAlarmGroup = QStringLiteral("alarms");

// The frame key of a window: "main" gives "windows/main"; the size key adds "-size" to it.
QString WindowKey(const QString &window)
{
    return QStringLiteral("windows/%1").arg(window);
}

// What stands at the settings file's place when it is no file to read; empty for a regular file
// (a link to one included) and for none at all, which the first write makes.
QString NotASettingsFile(const QString &file)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file passes. A failed stat also yields empty,
    // which leaves the path to QSettings.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return FileKindText(st.st_mode);
}

} // namespace

Settings::Settings() = default;

Settings::Settings(const QString &file)
{
    // An empty name keeps m_settings null, the same as the default constructor: nothing is read or
    // written.
    if (file.isEmpty()) return;
    // QSettings reads its file as it is made: a named pipe there would hold the start for ever,
    // and a device would be read.
    if (const QString kind = NotASettingsFile(file); !kind.isEmpty()) {
        qWarning("settings: %s",
                 qPrintable(UserText::SettingsPassedOver(QDir::toNativeSeparators(file), kind)));
        // m_settings stays null, so for this run nothing is remembered and the path is never
        // opened.
        return;
    }
    // INI form on every platform, so the file is the same text wherever it lives.
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::defaultFile()
{
    // Where QSettings() keeps them on this platform, found without making one: it would read
    // the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/%1/%2.conf")
               .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

QString Settings::fullScale() const
{
    // A missing key gives an invalid QVariant, whose string is empty.
    return m_settings ? m_settings->value(kFullScaleKey).toString() : QString();
}

void Settings::setFullScale(const QString &text)
{
    if (m_settings) m_settings->setValue(kFullScaleKey, text);
}

std::optional<QRect> Settings::windowFrame(const QString &window) const
{
    if (!m_settings) return std::nullopt;
    const QVariant value = m_settings->value(WindowKey(window));
    // Whatever else stands there (an edited file) is no place.
    if (value.typeId() != QMetaType::QRect) return std::nullopt;
    const QRect frame = value.toRect();
    // A stored QRect without positive width and height counts as unknown; setWindowFrame never
    // writes one.
    if (!frame.isValid()) return std::nullopt;
    return frame;
}

void Settings::setWindowFrame(const QString &window, const QRect &frame)
{
    // An invalid frame is not written, so the frame stored before it stays.
    if (m_settings && frame.isValid()) m_settings->setValue(WindowKey(window), frame);
}

std::optional<double> Settings::recordingInterval() const
{
    // contains is checked first because a missing key's value would convert to 0, which is a real
    // interval (every reading).
    if (!m_settings || !m_settings->contains(kRecordingIntervalKey)) return std::nullopt;
    bool ok = false;
    const double seconds = m_settings->value(kRecordingIntervalKey).toDouble(&ok);
    // Stored text that is no number gives none rather than 0.
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

void Settings::setRecordingInterval(double seconds)
{
    if (m_settings) m_settings->setValue(kRecordingIntervalKey, seconds);
}

std::optional<QSize> Settings::windowSize(const QString &window) const
{
    if (!m_settings) return std::nullopt;
    const QVariant value = m_settings->value(WindowKey(window) + QStringLiteral("-size"));
    // Same checks as windowFrame: only a stored QSize with positive width and height counts.
    if (value.typeId() != QMetaType::QSize || !value.toSize().isValid()) return std::nullopt;
    return value.toSize();
}

void Settings::setWindowSize(const QString &window, const QSize &size)
{
    if (m_settings && size.isValid())
        m_settings->setValue(WindowKey(window) + QStringLiteral("-size"), size);
}

QString Settings::lastFolder() const
{
    return m_settings ? m_settings->value(kLastFolderKey).toString() : QString();
}

void Settings::rememberFolderOf(const QString &file)
{
    if (!m_settings || file.isEmpty()) return;
    // Only the folder is kept: "/home/u/a.csv" gives "/home/u", and a relative name is resolved
    // against the current directory.
    m_settings->setValue(kLastFolderKey, QFileInfo(file).absolutePath());
}

AlarmSettings Settings::alarms() const
{
    AlarmSettings out;
    if (!m_settings) return out;
    // The group stays open until endGroup below, so the lambda's names are relative to it;
    // m_settings points at a non-const object, so this const method may change its group.
    m_settings->beginGroup(kAlarmGroup);
    const auto limit = [this](const QString &name) {
        AlarmLimit limit;
        // The value is read as text. A limit is on only when FiniteNumber yields a number and its
        // "On" key is true, so an unreadable value turns the limit off with value 0.
        const std::optional<double> value = FiniteNumber(m_settings->value(name).toString());
        limit.on = value && m_settings->value(name + QStringLiteral("On")).toBool();
        limit.value = value.value_or(0);
        return limit;
    };
    out.main = {limit(QStringLiteral("mainHigh")), limit(QStringLiteral("mainLow"))};
    out.second = {limit(QStringLiteral("secondHigh")), limit(QStringLiteral("secondLow"))};
    out.unit = TemperatureUnitOfLetter(m_settings->value(QStringLiteral("unit")).toString());
    // Negative or unreadable delay and hysteresis both become 0.
    out.delaySeconds = std::max(
        0.0, FiniteNumber(m_settings->value(QStringLiteral("delay")).toString()).value_or(0));
    out.hysteresis = std::max(
        0.0, FiniteNumber(m_settings->value(QStringLiteral("hysteresis")).toString()).value_or(0));
    // Sound is on when the key is absent.
    out.sound = m_settings->value(QStringLiteral("sound"), true).toBool();
    m_settings->endGroup();
    return out;
}

void Settings::setAlarms(const AlarmSettings &alarms)
{
    if (!m_settings) return;
    m_settings->beginGroup(kAlarmGroup);
    const auto setLimit = [this](const QString &name, const AlarmLimit &limit) {
        // Writes the double itself; alarms() reads it back as text through FiniteNumber.
        m_settings->setValue(name, limit.value);
        m_settings->setValue(name + QStringLiteral("On"), limit.on);
    };
    setLimit(QStringLiteral("mainHigh"), alarms.main.high);
    setLimit(QStringLiteral("mainLow"), alarms.main.low);
    setLimit(QStringLiteral("secondHigh"), alarms.second.high);
    setLimit(QStringLiteral("secondLow"), alarms.second.low);
    // With no unit the key is removed, so a unit stored earlier does not linger.
    if (alarms.unit)
        m_settings->setValue(QStringLiteral("unit"), TemperatureUnitLetter(*alarms.unit));
    else
        m_settings->remove(QStringLiteral("unit"));
    m_settings->setValue(QStringLiteral("delay"), alarms.delaySeconds);
    m_settings->setValue(QStringLiteral("hysteresis"), alarms.hysteresis);
    m_settings->setValue(QStringLiteral("sound"), alarms.sound);
    m_settings->endGroup();
}

void Settings::sync()
{
    if (m_settings) m_settings->sync();
}

bool FitsOnScreens(const QRect &frame, const QList<QRect> &screenAreas)
{
    if (!frame.isValid()) return false;
    // The frame must lie whole inside a single area, so one spanning two adjacent screens fails;
    // an empty list gives false.
    for (const QRect &area : screenAreas)
        if (area.contains(frame)) return true;
    return false;
}
