// The port list shows a name wider than itself in full as a tooltip, on the box and on each
// entry, without growing.
#include "ui/main/connectform.h"
#include "ui/main/portcombobox.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

namespace {

const QString kById = QStringLiteral(
    "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0");

QStringList EntryToolTips(const QComboBox &combo)
{
    QStringList tips;
    for (int i = 0; i < combo.count(); ++i)
        tips.append(combo.itemData(i, Qt::ToolTipRole).toString());
    return tips;
}

QStringList EntryTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

} // namespace

class TestPortComboBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesCarryTheirNames()
    {
        QStringList devices{kById};
        PortComboBox combo({"COM1", "COM2"}, [&devices] { return devices; });
        combo.refreshDevices();
        QCOMPARE(EntryToolTips(combo), EntryTexts(combo));
        QCOMPARE(combo.itemData(2, Qt::ToolTipRole).toString(), kById);

        // Entries that come with a refresh carry theirs too.
        devices = QStringList{QStringLiteral("/dev/ttyACM0"), kById + QStringLiteral("-2")};
        combo.refreshDevices();
        QCOMPARE(combo.count(), 4);
        QCOMPARE(EntryToolTips(combo), EntryTexts(combo));
    }

    // Reading the devices is no part of building the window: they join the list right after
    // the box is first on the screen, once.
    void devicesFollowTheFirstPaint()
    {
        int reads = 0;
        PortComboBox combo({"COM1"}, [&reads] {
            ++reads;
            return QStringList{kById};
        });
        QCOMPARE(reads, 0);
        QCOMPARE(combo.count(), 1);
        combo.show();
        QTRY_COMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(1), kById);
        combo.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(reads, 1);
    }

    void boxFollowsItsText()
    {
        ConnectForm bar([] { return QStringList{kById}; });
        auto *combo = bar.findChild<PortComboBox *>(QStringLiteral("Combo1"));
        QVERIFY(combo);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(combo->toolTip(), QStringLiteral("COM1"));
        QTRY_VERIFY(combo->findText(kById) >= 0);

        combo->setCurrentIndex(combo->findText(kById));
        QCOMPARE(combo->toolTip(), kById);
        QCOMPARE(combo->width(), 113); // the name is read from the tooltip, not a wider box

        QLineEdit *edit = combo->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("/dev/ttyS4"));
        QCOMPARE(combo->toolTip(), QStringLiteral("/dev/ttyS4"));

        // Resting the pointer on the text shows the whole name.
        combo->setCurrentIndex(combo->findText(kById));
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(edit, &help);
        QTRY_COMPARE(QToolTip::text(), kById);
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestPortComboBox)
#include "tst_portcombobox.moc"
