#include "eventloopchoice.h"

#include <QDir>
#include <QLibraryInfo>

bool GtkThemeInstalled(const QStringList &pluginFolders)
{
    for (const QString &folder : pluginFolders) {
        const QDir themes(folder + QStringLiteral("/platformthemes"));
        if (!themes.entryList({QStringLiteral("*gtk*")}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

void ChooseEventDispatcher()
{
    if (qEnvironmentVariableIsSet("QT_NO_GLIB")) return;
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    if (!GtkThemeInstalled(folders)) qputenv("QT_NO_GLIB", "1");
}
