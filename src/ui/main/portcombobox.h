// The connection bar's port list: fixed names first, then the serial devices present, read
// right after the box is first painted and again whenever the list opens, so a meter plugged
// in after the start can be chosen. The box and each entry show their full name as a tooltip.
#pragma once

#include <functional>
#include <QComboBox>
#include <QStringList>

class PortComboBox : public QComboBox
{
    Q_OBJECT
public:
    using DeviceSource = std::function<QStringList()>;

    // source lists the devices present now (the platform's serial devices).
    PortComboBox(const QStringList &fixedNames, DeviceSource source, QWidget *parent = nullptr);

    // Where the device entries come from from now on.
    void setDeviceSource(DeviceSource source);

    // Replaces the entries after the fixed names with the devices present now; the text in
    // the box and the chosen entry stay as they were.
    void refreshDevices();

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addEntries(const QStringList &names);

    DeviceSource m_source;
    int m_fixedCount = 0;
    bool m_devicesRead = false;
};
