#include "openprogress.h"

#include "core/usertexts.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

SavedRun ReadSavedRunShowingProgress(const QString &path, QWidget *parent)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("openProgress"));
    dialog.setWindowTitle(UserText::kOpenTitle);
    dialog.setLabelText(QStringLiteral("Reading \"%1\"\u2026").arg(QFileInfo(path).fileName()));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // Application modal: nothing else is opened, saved or cleared meanwhile, while the receive
    // cycle and the clocks go on.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setRange(0, 1000);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QElapsedTimer sinceEvents;
    return ReadSavedRun(path, [&](qint64 done, qint64 total) {
        dialog.setValue(int(done * 1000 / std::max<qint64>(total, 1)));
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 40) {
            // Until the dialog shows, nothing a user does can start another command.
            QCoreApplication::processEvents(
                dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
        return !dialog.wasCanceled();
    });
}
