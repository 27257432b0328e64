// One paint of each big reading of the live panel, as QLabel paints it and as the reading label
// does, over the panel's background, with a new text every paint (the worst case for the label's
// caches: each text is laid out once). Per-paint cost and the ratio; run on xcb as well as
// offscreen, since the platform's DPI decides how Qt draws the glyphs.
#include "benchsupport.h"

#include "ui/common/labeltable.h"
#include "ui/common/readinglabel.h"
#include "ui/common/uifonts.h"
#include "ui/panel/panelartwork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Background : public QWidget
{
public:
    Background() : m_image(PanelBackground())
    {
        setFixedSize(kPanelWidth, kPanelHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

// Median microseconds per paint over rounds of `paints` paints with a new text each.
double MicrosecondsPerPaint(QLabel *label, int decimals, int paints, int rounds, int &next)
{
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < paints; ++i) {
            label->setText(QString::number(next++ / 10.0, 'f', decimals));
            label->repaint();
        }
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0 / paints);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    struct Case
    {
        const char *name;
        LabelSpec entry;
        int decimals;
    };
    const Case cases[] = {
        {"Label4 (72 pt)",
         {"Label4", 16, 56, 441, 97, "", {"Arial", 72}, QColor(), Qt::AlignHCenter | Qt::AlignTop},
         1},
        {"Label25 (48 pt)",
         {"Label25",
          216,
          152,
          225,
          73,
          "",
          {"Arial", 48},
          QColor(),
          Qt::AlignHCenter | Qt::AlignTop},
         3},
    };
    for (const Case &c : cases) {
        Background window;
        LabelSpec plainSpec = c.entry, cachedSpec = c.entry;
        cachedSpec.bigReading = true;
        QLabel *plain = MakeLabel(&window, plainSpec);
        QLabel *cached = MakeLabel(&window, cachedSpec);
        window.show();
        WaitUntil([&] { return window.isVisible(); }, 5000);
        QCoreApplication::processEvents();
        int next = 0;
        double plainUs = 0, cachedUs = 0;
        // Alternated in rounds, so a busy spell of the shared machine weighs on both alike.
        for (int turn = 0; turn < 5; ++turn) {
            cached->hide();
            plain->show();
            plainUs += MicrosecondsPerPaint(plain, c.decimals, 200, 3, next);
            plain->hide();
            cached->show();
            cachedUs += MicrosecondsPerPaint(cached, c.decimals, 200, 3, next);
        }
        const auto *reading = qobject_cast<ReadingLabel *>(cached);
        std::printf("%s on %s: QLabel %.1f us a paint, reading label %.1f us, %.1fx less "
                    "(%d of %d paints from cached glyphs)\n",
                    c.name, qPrintable(QGuiApplication::platformName()), plainUs / 5, cachedUs / 5,
                    plainUs / std::max(cachedUs, 1e-9), reading->cachedPaints(),
                    reading->cachedPaints() + reading->fallbackPaints());
    }
    return 0;
}
