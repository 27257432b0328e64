// The full-scale lists, both charts' rules for a text, their axis captions and the step order.
#include "core/fullscale.h"

#include <QTest>

namespace {

// The C locale uses a period separator and the German locale a comma, so running the same range
// under each shows which captions depend on the locale.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class FullScaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Setting the default locale keeps formatting that is not passed a locale in line with the
    // C-locale columns.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void stripCaptions_data();
    void stripCaptions();
    void graphScale_data();
    void graphScale();
    void fullScaleSteps();
};

void FullScaleTest::stripCaptions_data()
{
    // Each row gives an input text, the strip range it must map to, and its captions joined by
    // spaces in C and in German.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("captionsC");
    QTest::addColumn<QString>("captionsDe");
    // Strip captions are eight values: four steps of range/4 going down from the range, then their
    // negatives, with zero left out; 4000 gives steps of 1000.
    QTest::newRow("4000") << QString("4000") << 4000
                          << QString("4000 3000 2000 1000 -1000 -2000 -3000 -4000")
                          << QString("4000 3000 2000 1000 -1000 -2000 -3000 -4000");
    QTest::newRow("2000") << QString("2000") << 2000
                          << QString("2000 1500 1000 500 -500 -1000 -1500 -2000")
                          << QString("2000 1500 1000 500 -500 -1000 -1500 -2000");
    QTest::newRow("1000") << QString("1000") << 1000
                          << QString("1000 750 500 250 -250 -500 -750 -1000")
                          << QString("1000 750 500 250 -250 -500 -750 -1000");
    QTest::newRow("400") << QString("400") << 400 << QString("400 300 200 100 -100 -200 -300 -400")
                         << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("200") << QString("200") << 200 << QString("200 150 100 50 -50 -100 -150 -200")
                         << QString("200 150 100 50 -50 -100 -150 -200");
    QTest::newRow("100") << QString("100") << 100 << QString("100 75 50 25 -25 -50 -75 -100")
                         << QString("100 75 50 25 -25 -50 -75 -100");
    QTest::newRow("40") << QString("40") << 40 << QString("40 30 20 10 -10 -20 -30 -40")
                        << QString("40 30 20 10 -10 -20 -30 -40");
    QTest::newRow("20") << QString("20") << 20 << QString("20 15 10 5 -5 -10 -15 -20")
                        << QString("20 15 10 5 -5 -10 -15 -20");
    // At range 10 the step is 2.5, so only this row's captions differ between the two locales.
    QTest::newRow("10") << QString("10") << 10 << QString("10 7.5 5 2.5 -2.5 -5 -7.5 -10")
                        << QString("10 7,5 5 2,5 -2,5 -5 -7,5 -10");
    // Text outside the listed ranges, text with padding and empty text all give 400 here, while "
    // 400" still counts as 400.
    QTest::newRow("typed 300") << QString("300") << 400
                               << QString("400 300 200 100 -100 -200 -300 -400")
                               << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("padded 400") << QString(" 400") << 400
                                << QString("400 300 200 100 -100 -200 -300 -400")
                                << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("empty") << QString("") << 400 << QString("400 300 200 100 -100 -200 -300 -400")
                           << QString("400 300 200 100 -100 -200 -300 -400");
}
void FullScaleTest::stripCaptions()
{
    QFETCH(QString, text);
    // The strip rule reads the text without a locale, unlike the graph rule.
    const int range = StripFullScaleForText(text);
    QTEST(range, "range");
    QTEST(StripAxisCaptions(range, kC).join(' '), "captionsC");
    QTEST(StripAxisCaptions(range, kGerman).join(' '), "captionsDe");
}
// The rows give an input text, the graph range it must map to, and its C-locale captions joined by
// spaces.
void FullScaleTest::graphScale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("captionsC");
    // Graph captions are sixteen values with a step of range/8 and no zero; range 10 gives 1.25,
    // 8.75 and so on.
    QTest::newRow("10")
        << QString("10") << 10
        << QString("10 8.75 7.5 6.25 5 3.75 2.5 1.25 -1.25 -2.5 -3.75 -5 -6.25 -7.5 -8.75 -10");
    QTest::newRow("400")
        << QString("400") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("4000") << QString("4000") << 4000
                          << QString("4000 3500 3000 2500 2000 1500 1000 500 -500 -1000 -1500 "
                                     "-2000 -2500 -3000 -3500 -4000");
    // The graph keeps 300 as typed, whereas the strip turned it into 400, so captions such as
    // 262.5 can come out fractional.
    QTest::newRow("typed 300") << QString("300") << 300
                               << QString("300 262.5 225 187.5 150 112.5 75 37.5 -37.5 -75 -112.5 "
                                          "-150 -187.5 -225 -262.5 -300");
    // The text 2.5 rounds down to 2, as the row name's half-to-even says.
    QTest::newRow("half to even 2.5")
        << QString("2.5") << 2
        << QString("2 1.75 1.5 1.25 1 0.75 0.5 0.25 -0.25 -0.5 -0.75 -1 -1.25 -1.5 -1.75 -2");
    // Text that is not a number, zero, text that rounds to zero, empty text and values beyond int
    // all fall back to 400.
    QTest::newRow("no number")
        << QString("abc") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("zero")
        << QString("0") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("rounds to zero")
        << QString("0.4") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("empty")
        << QString("") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("beyond int")
        << QString("1e12") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
}
void FullScaleTest::graphScale()
{
    QFETCH(QString, text);
    // The graph rule parses with the given locale, so "2,5" reads as a number only under German.
    const int range = GraphFullScaleForText(text, kC);
    QTEST(range, "range");
    QTEST(GraphAxisCaptions(range, kC).join(' '), "captionsC");
    // German captions use the comma, as in 8,75 for the second caption of range 10.
    QCOMPARE(GraphAxisCaptions(10, kGerman).at(1), QStringLiteral("8,75"));
    QCOMPARE(GraphFullScaleForText(QStringLiteral("2,5"), kGerman), 2);
}
void FullScaleTest::fullScaleSteps()
{
    // The step functions walk the strip list: 10 has nothing smaller and 4000 has nothing larger,
    // so both give nullopt.
    QCOMPARE(NextSmallerFullScale("4000"), std::optional<QString>("2000"));
    QCOMPARE(NextSmallerFullScale("20"), std::optional<QString>("10"));
    QCOMPARE(NextSmallerFullScale("10"), std::nullopt);
    QCOMPARE(NextLargerFullScale("10"), std::optional<QString>("20"));
    QCOMPARE(NextLargerFullScale("4000"), std::nullopt);
    // A value that is not in the list, such as 300, comes back unchanged instead of moving to a
    // neighbour.
    QCOMPARE(NextLargerFullScale("300"), std::optional<QString>("300"));
}

QTEST_GUILESS_MAIN(FullScaleTest)
#include "tst_fullscale.moc"
