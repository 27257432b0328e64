#include "printprogressdialog.h"

#include "ui/main/prompts.h"

#include <QCoreApplication>
#include <QProgressDialog>

PrintProgressDialog::PrintProgressDialog(QWidget *parent)
    : m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setObjectName(QStringLiteral("printProgress"));
    m_dialog->setWindowTitle(kMainCaption);
    m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
    // Application modal: the log cannot be cleared or printed again meanwhile, while the
    // receive cycle and the clocks go on.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

PrintProgressDialog::~PrintProgressDialog() = default;

void PrintProgressDialog::start(int pageCount)
{
    m_pageCount = pageCount;
    m_dialog->setRange(0, pageCount);
    m_dialog->setLabelText(QStringLiteral("Printing page 1 of %1").arg(pageCount));
    m_dialog->setValue(0);
    m_dialog->show();
    QCoreApplication::processEvents();
}

bool PrintProgressDialog::pageDone(int page)
{
    m_dialog->setLabelText(
        QStringLiteral("Printing page %1 of %2").arg(qMin(page + 1, m_pageCount)).arg(m_pageCount));
    m_dialog->setValue(page);
    // Pending events go through between pages, so Cancel is heard and nothing looks frozen.
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void PrintProgressDialog::finish()
{
    m_dialog->hide();
}
