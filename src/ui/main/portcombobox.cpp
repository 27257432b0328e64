#include "portcombobox.h"

#include <QSignalBlocker>

PortComboBox::PortComboBox(const QStringList &fixedNames, DeviceSource source, QWidget *parent)
    : QComboBox(parent), m_source(std::move(source)), m_fixedCount(int(fixedNames.size()))
{
    addItems(fixedNames);
    if (m_source) addItems(m_source());
}

void PortComboBox::setDeviceSource(DeviceSource source)
{
    m_source = std::move(source);
}

void PortComboBox::refreshDevices()
{
    const QStringList devices = m_source ? m_source() : QStringList();
    QStringList present;
    for (int i = m_fixedCount; i < count(); ++i)
        present.append(itemText(i));
    if (present == devices) return;

    const QString text = currentText();
    const QString chosen = currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    // Rebuilding moves the current entry; no one should take that for a choice.
    const QSignalBlocker blocker(this);
    while (count() > m_fixedCount)
        removeItem(count() - 1);
    addItems(devices);
    setCurrentIndex(chosen.isEmpty() ? -1 : findText(chosen, Qt::MatchExactly));
    if (isEditable()) setEditText(text);
}

void PortComboBox::showPopup()
{
    refreshDevices();
    QComboBox::showPopup();
}
