#include "portcombobox.h"

#include <QSignalBlocker>

PortComboBox::PortComboBox(const QStringList &fixedNames, DeviceSource source, QWidget *parent)
    : QComboBox(parent), m_source(std::move(source)), m_fixedCount(int(fixedNames.size()))
{
    addEntries(fixedNames);
    // A by-id device name is far wider than the box; the tooltip shows all of it.
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
    setToolTip(currentText());
}

void PortComboBox::addEntries(const QStringList &names)
{
    for (const QString &name : names) {
        addItem(name);
        setItemData(count() - 1, name, Qt::ToolTipRole);
    }
}

void PortComboBox::setDeviceSource(DeviceSource source)
{
    m_source = std::move(source);
}

void PortComboBox::refreshDevices()
{
    m_devicesRead = true;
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
    addEntries(devices);
    setCurrentIndex(chosen.isEmpty() ? -1 : findText(chosen, Qt::MatchExactly));
    if (isEditable()) setEditText(text);
}

void PortComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // Reading the devices takes a good part of the window's first frame: they follow it.
    if (m_devicesRead) return;
    m_devicesRead = true;
    QMetaObject::invokeMethod(this, &PortComboBox::refreshDevices, Qt::QueuedConnection);
}

void PortComboBox::showPopup()
{
    refreshDevices();
    QComboBox::showPopup();
}
