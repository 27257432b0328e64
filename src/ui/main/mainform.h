// The main window: a fixed-size frame that holds the connection bar, the live panel and the
// data table, and tells the controller when it closes.
#pragma once

#include <QSize>
#include <QWidget>

class MainForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kOuterSize{950, 678};

    explicit MainForm(QWidget *parent = nullptr);

    // Makes the three panels children of the window at their fixed places; any may be null.
    void placePanels(QWidget *connectBar, QWidget *livePanel, QWidget *dataTable);

Q_SIGNALS:
    // Emitted before the window closes; the close is never cancelled.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleKeepSize();
    void keepSize();

    bool m_keepSizePending = false;
};
