#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kFullScaleKey = QStringLiteral("chart/fullScale");
const QString kLastFolderKey = QStringLiteral("folders/last");

QString WindowKey(const QString &window)
{
    return QStringLiteral("windows/%1").arg(window);
}

} // namespace

Settings::Settings() = default;

Settings::Settings(const QString &file)
{
    if (!file.isEmpty()) m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::defaultFile()
{
    return QSettings().fileName();
}

QString Settings::fullScale() const
{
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
    if (!frame.isValid()) return std::nullopt;
    return frame;
}

void Settings::setWindowFrame(const QString &window, const QRect &frame)
{
    if (m_settings && frame.isValid()) m_settings->setValue(WindowKey(window), frame);
}

std::optional<QSize> Settings::windowSize(const QString &window) const
{
    if (!m_settings) return std::nullopt;
    const QVariant value = m_settings->value(WindowKey(window) + QStringLiteral("-size"));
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
    m_settings->setValue(kLastFolderKey, QFileInfo(file).absolutePath());
}

void Settings::sync()
{
    if (m_settings) m_settings->sync();
}

bool FitsOnScreens(const QRect &frame, const QList<QRect> &screenAreas)
{
    if (!frame.isValid()) return false;
    for (const QRect &area : screenAreas)
        if (area.contains(frame)) return true;
    return false;
}
