#include "eventloopchoice.h"

#include <QFile>

#include <cstring>
#include <dirent.h>

bool GtkThemeInstalled(const QStringList &pluginFolders)
{
    for (const QString &folder : pluginFolders) {
        // Read with the C library: this runs before the application object, where Qt's own
        // folder listing costs a good part of a millisecond of the start.
        DIR *themes = ::opendir(QFile::encodeName(folder + QStringLiteral("/platformthemes")));
        if (themes == nullptr) continue;
        bool found = false;
        while (const dirent *entry = ::readdir(themes))
            if (std::strstr(entry->d_name, "gtk") != nullptr) found = true;
        ::closedir(themes);
        if (found) return true;
    }
    return false;
}

void ChooseEventDispatcher()
{
    if (qEnvironmentVariableIsSet("QT_NO_GLIB")) return;
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The plugin folder of the Qt the program was built against; asking Qt for it at run time
    // (which reads qt.conf) costs another millisecond before the window can appear.
    folders.append(QStringLiteral(VANTREL_QT_PLUGIN_DIR));
    if (!GtkThemeInstalled(folders)) qputenv("QT_NO_GLIB", "1");
}

void ChooseScreenTransport()
{
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
    if (qEnvironmentVariableIntValue("VANTREL_KEEP_MITSHM") == 1) return;
    qputenv("QT_XCB_NO_MITSHM", "1");
}
