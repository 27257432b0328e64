// The data table window: every logged reading newest first, the reading count beside the log's
// capacity, a clock, and the tool bar whose clicks the owner turns into commands.
#pragma once

#include "core/receivecycle.h"
#include "ui/common/backgroundpicture.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class Clock;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class ReadingTableModel;
class ReadingTableView;

class DataForm : public QWidget
{
    Q_OBJECT
public:
    // Place in the main window's client area and size, in pixels.
    static constexpr int kLeft = 500;
    static constexpr int kTop = 40;
    static constexpr int kWidth = 438;
    static constexpr int kHeight = 600;
    static constexpr int kClockInterval = 1000; // ms

    explicit DataForm(const Clock &clock, QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_countLabel; }
    QLabel *clockLabel() const { return m_clockLabel; }
    QTableView *table() const;
    ReadingTableModel *model() const { return m_model; }
    QTimer *clockTimer() const { return m_timer; }
    // The clock as it stands now (the printed graph repeats it).
    QString clockText() const;
    // The tool bar's buttons from left to right; each carries its key in the property "key".
    QList<QToolButton *> toolbarButtons() const { return m_toolButtons; }

    // Empties the table to its heading row and one empty row; the count label and the clock
    // stay as they are.
    void ResetTable();
    // A logged reading: the count label and a new top row.
    void addReading(int count, TableRow row);
    // A whole log at once (a saved run opened), oldest first, in place of what the table held.
    void showReadings(std::vector<TableRow> oldestFirst);
    void showReadingCount(int count);
    // The program's further commands: a menu button after the tool bar and a right-click of
    // the table show this menu. Until one is given the button stays hidden.
    void setCommandMenu(QMenu *menu);
    QToolButton *menuButton() const { return m_menuButton; }

public Q_SLOTS:
    void clockTick();

Q_SIGNALS:
    void toolbarButtonClicked(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLabels();
    void buildToolbar();
    void buildTable();
    enum class UnitSigns
    {
        Measured,
        Later
    };
    void fitColumns(UnitSigns unitSigns);

    const Clock &m_clock;
    BackgroundPicture m_background;
    ReadingTableModel *m_model = nullptr;
    ReadingTableView *m_grid = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_clockLabel = nullptr;
    QTimer *m_timer = nullptr;
    QList<QToolButton *> m_toolButtons;
    QToolButton *m_menuButton = nullptr;
    QPointer<QMenu> m_commandMenu;
    bool m_unitSignsFitted = false;
};
