// The program leaves GLib's event loop only where no GTK theme could need it, and sends its pixels
// without shared memory, never against the user's own choice.
#include "app/eventloopchoice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestEventLoop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row lists the files placed in the second folder's platformthemes, and whether the check
    // should then report a GTK theme.
    void gtkThemeInstalled_data()
    {
        QTest::addColumn<QStringList>("themeFiles"); // in the second of two plugin folders
        QTest::addColumn<bool>("gtk");
        QTest::newRow("no themes") << QStringList{} << false;
        QTest::newRow("other themes") << QStringList{"libqxdgdesktopportal.so"} << false;
        QTest::newRow("gtk3") << QStringList{"libqxdgdesktopportal.so", "libqgtk3.so"} << true;
    }
    void gtkThemeInstalled()
    {
        QFETCH(QStringList, themeFiles);
        QFETCH(bool, gtk);
        // The first folder gets no platformthemes folder at all, so the check must pass over a
        // folder lacking it and still look in the second.
        QTemporaryDir first, second;
        QVERIFY(QDir(second.path()).mkdir(QStringLiteral("platformthemes")));
        for (const QString &name : themeFiles) {
            QFile file(second.path() + QStringLiteral("/platformthemes/") + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The "other themes" row shows that a platform theme alone is not enough: only the row
        // with libqgtk3.so expects true.
        QCOMPARE(GtkThemeInstalled({first.path(), second.path()}), gtk);
    }

    void userChoiceStands()
    {
        // Empty means "use GLib" to Qt; the program must not overwrite it.
        qputenv("QT_NO_GLIB", "");
        ChooseEventDispatcher();
        // Both checks are needed, since an unset and an empty variable both read as empty.
        QVERIFY(qEnvironmentVariableIsSet("QT_NO_GLIB"));
        QVERIFY(qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
    }

    void gtkThemeOnPluginPathKeepsGlib()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("platformthemes")));
        QFile theme(folder.path() + QStringLiteral("/platformthemes/libqgtk3.so"));
        QVERIFY(theme.open(QIODevice::WriteOnly));
        // With QT_NO_GLIB unset and the plugin path leading to a GTK theme, the variable must stay
        // unset, which keeps GLib's loop.
        qunsetenv("QT_NO_GLIB");
        qputenv("QT_PLUGIN_PATH", folder.path().toLocal8Bit());
        ChooseEventDispatcher();
        QVERIFY(!qEnvironmentVariableIsSet("QT_NO_GLIB"));
    }

    void screenTransport_data()
    {
        QTest::addColumn<QByteArray>("userNoShm"); // "-": not set
        QTest::addColumn<QByteArray>("keepShm");   // "-": not set
        QTest::addColumn<QByteArray>("noShm");     // afterwards; "-": not set
        // Traced: no choice from anyone sets QT_XCB_NO_MITSHM to "1"; "1" in VANTREL_KEEP_MITSHM
        // leaves it unset; "0" there counts as no keep, so "1" is set; a user's empty
        // QT_XCB_NO_MITSHM stays empty.
        QTest::newRow("nobody chose") << QByteArray("-") << QByteArray("-") << QByteArray("1");
        QTest::newRow("user kept it") << QByteArray("-") << QByteArray("1") << QByteArray("-");
        QTest::newRow("keep set to 0") << QByteArray("-") << QByteArray("0") << QByteArray("1");
        QTest::newRow("user's own value") << QByteArray("") << QByteArray("1") << QByteArray("");
    }
    void screenTransport()
    {
        QFETCH(QByteArray, userNoShm);
        QFETCH(QByteArray, keepShm);
        QFETCH(QByteArray, noShm);
        // Turns the "-" marker into an unset variable and any other value, even an empty one, into
        // a set one.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value == "-")
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("QT_XCB_NO_MITSHM", userNoShm);
        set("VANTREL_KEEP_MITSHM", keepShm);
        ChooseScreenTransport();
        QCOMPARE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"), noShm != "-");
        // The value is compared only when one is expected, since an unset variable has none.
        if (noShm != "-") QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), noShm);
    }
};

// No GUI application object is made: the functions under test read only folders and the
// environment.
QTEST_GUILESS_MAIN(TestEventLoop)
#include "tst_eventloop.moc"
