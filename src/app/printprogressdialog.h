// The progress of a long printed report: a dialog with the page count and a Cancel button.
#pragma once

#include "print/reportprogress.h"

#include <memory>

class QProgressDialog;
class QWidget;

class PrintProgressDialog final : public ReportProgress
{
public:
    explicit PrintProgressDialog(QWidget *parent = nullptr);
    ~PrintProgressDialog() override;

    void start(int pageCount) override;
    bool pageDone(int page) override;
    void finish() override;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_pageCount = 0;
};
