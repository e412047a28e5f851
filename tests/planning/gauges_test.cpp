/*
 * Checks the project gauges in two steps. First amountGauge, timeGauge and isCritical are called
 * with tables of inputs, and their percentage, red flag or verdict is compared. Then the value and
 * colour of two such results are fed into ui::Gauge widgets, which are rendered to an image and
 * probed at single pixels. The current day is passed in, so the expected values do not move with
 * the calendar.
 */
#include "planning/gauges.h"

#include "platform/ui/gauge.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QDir>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

vb::Variant money(double v) { return vb::Variant(vb::Currency::fromDouble(v)); }
const vb::Variant null = vb::Variant::null();
vb::Variant day(int y, int m, int d) { return vb::Variant(vb::DateSerial(y, m, d)); }

} // namespace

TEST(ProjectGauges, AmountAgainstPlan)
{
    // The value is a percentage held within 0 to 100 and truncated: 199.99 of 200 is 99.995 and
    // gives 99. Red starts when the amount reaches the plan, so 200 of 200 is red. Without a plan
    // the gauge is red both for 10, at 100, and for a null amount, at 0.
    struct Case {
        vb::Variant actual, plan;
        int value;
        bool red;
    } cases[] = {
        {money(50), money(200), 25, false},   {money(200), money(200), 100, true},
        {money(250), money(200), 100, true},  {money(0), money(200), 0, false},
        {money(-5), money(200), 0, false},    {money(10), null, 100, true},
        {null, null, 0, true},                {null, money(100), 0, false},
        {money(199.99), money(200), 99, false},
    };
    for (const auto &c : cases) {
        const auto g = planning::amountGauge(c.actual, c.plan);
        EXPECT_EQ(g.value, c.value) << vb::CStr(c.actual).toStdString() << "/" << vb::CStr(c.plan).toStdString();
        EXPECT_EQ(g.red, c.red) << vb::CStr(c.actual).toStdString() << "/" << vb::CStr(c.plan).toStdString();
    }
    EXPECT_EQ(planning::amountGauge(money(10), null).color(), QColor(128, 0, 0));
    EXPECT_EQ(planning::amountGauge(money(10), money(20)).color(), QColor(0, 0, 128));
}

TEST(ProjectGauges, ElapsedTimeAgainstPlannedTime)
{
    // From 1 to 31 March is 30 days, and 16 March is 15 days in: 50. On its last day a one-day
    // project stands at 100 but is not yet red, unlike an amount that reaches its plan. A current
    // day or an end before the opening gives 100 in red, and a missing date 0 in blue.
    struct Case {
        vb::Variant opened, end;
        vb::Date today;
        int value;
        bool red;
    } cases[] = {
        {day(2026, 3, 1), day(2026, 3, 31), vb::DateSerial(2026, 3, 16), 50, false},
        {day(2026, 3, 1), day(2026, 3, 31), vb::DateSerial(2026, 4, 1), 100, true},
        {day(2026, 3, 1), day(2026, 2, 1), vb::DateSerial(2026, 3, 16), 100, true},
        {day(2026, 3, 1), day(2026, 3, 31), vb::DateSerial(2026, 2, 16), 100, true},
        {null, day(2026, 3, 31), vb::DateSerial(2026, 3, 16), 0, false},
        {day(2026, 3, 1), null, vb::DateSerial(2026, 3, 16), 0, false},
        {day(2026, 3, 1), day(2026, 3, 1), vb::DateSerial(2026, 3, 1), 100, false},
        {day(2026, 3, 1), day(2026, 3, 1), vb::DateSerial(2026, 3, 2), 100, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto g = planning::timeGauge(cases[i].opened, cases[i].end, cases[i].today);
        EXPECT_EQ(g.value, cases[i].value) << "case " << i;
        EXPECT_EQ(g.red, cases[i].red) << "case " << i;
    }
}

TEST(ProjectGauges, CriticalProjects)
{
    // With pstroski given, stroski 150 above 100 is critical. With only pprihodki given, stroski
    // 60 is held against prihodki: 50 is critical, 80 is not. Without either plan the answer is
    // false, even for 500 against 10, and so it is when the actual value needed is null.
    struct Case {
        vb::Variant pstroski, pprihodki, stroski, prihodki;
        bool critical;
    } cases[] = {
        {money(100), null, money(150), null, true},
        {null, money(100), money(60), money(50), true},
        {null, money(100), money(60), money(80), false},
        {null, null, money(500), money(10), false},
        {money(100), null, null, null, false},
        {null, money(100), money(60), null, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(planning::isCritical(cases[i].pstroski, cases[i].pprihodki, cases[i].stroski, cases[i].prihodki),
                  cases[i].critical)
            << "case " << i;
}

TEST(ProjectGauges, BarAndNeedleInBlueAndRed)
{
    QWidget w;
    auto *l = new QHBoxLayout(&w);
    const auto blue = planning::amountGauge(money(50), money(200));
    const auto red = planning::timeGauge(day(2026, 3, 1), day(2026, 3, 31), vb::DateSerial(2026, 4, 1));
    auto *bar = new ui::Gauge(&w);
    bar->setValue(blue.value);
    bar->setForeColor(blue.color());
    auto *needle = new ui::Gauge(&w);
    needle->setStyle(ui::Gauge::Style::Needle);
    needle->setValue(red.value);
    needle->setForeColor(red.color());
    needle->setValue(250);
    EXPECT_EQ(needle->Value(), 100) << "kept within the range";
    l->addWidget(bar);
    l->addWidget(needle);
    w.resize(200, 110);
    const QString out = testsupport::buildDir() + QStringLiteral("/planning-screens");
    QDir().mkpath(out);
    // grab renders the widget without showing it. The bar's geometry is read afterwards and used
    // as image coordinates, which needs a device pixel ratio of 1.
    const QImage img = w.grab().toImage();
    img.save(out + QStringLiteral("/gauges.png"));
    // The bar's lower part carries its colour, its top does not.
    const QRect g = bar->geometry();
    // The bar stands at 50 of 200, that is 25 percent, so the colour covers the point 6 pixels
    // above its bottom but does not reach the one 6 pixels below its top.
    EXPECT_EQ(img.pixelColor(g.center().x(), g.bottom() - 6), QColor(0, 0, 128));
    EXPECT_NE(img.pixelColor(g.center().x(), g.top() + 6), QColor(0, 0, 128));
}
