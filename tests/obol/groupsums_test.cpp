// A group's column at "Zbirno" and "Enomestno" is the sum of its cost centres' columns as
// "Analitično" shows them, to the cent, in both statement windows: the stored amounts carry
// fractions of a cent, each centre's figure is rounded to the cent, and a group summed unrounded
// would stand a cent beside the sum of its centres.
#include "obolfixture.h"
#include "statementwindows.h"

#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMap>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace oboltest;

namespace {

// Kind, centre, amount: the centres of group 11 hold halves of a cent, one of them in two rows
// whose parts round to nothing each but to a cent together; group 12 holds thirds that add up.
struct GroupAmount {
    const char *spo, *kind, *centre;
    double znesek;
};
const GroupAmount kGroupAmounts[] = {
    {"P", "101", "1101", 0.005},  {"P", "101", "1102", 0.005},  {"P", "101", "1103", 0.005},
    {"P", "101", "1104", 0.003},  {"P", "101", "1104", 0.003},  {"P", "101", "1201", 10.333},
    {"P", "101", "1202", 10.333}, {"P", "101", "1203", 10.333}, {"S", "201", "1101", -0.005},
    {"S", "201", "1102", 2.125},  {"S", "201", "1201", 7.005},  {"S", "201", "1202", 7.005},
    {"S", "201", "2001", 0.0049}, {"S", "201", "2001", 0.0049},
};

// The rows of the cumulative table as given; a period table holds one row per kind and centre,
// as its build writes it.
QString groupRows(bool cumulative)
{
    QMap<QString, double> merged;
    QStringList out;
    for (const GroupAmount &a : kGroupAmounts) {
        const QString key = QStringLiteral("'%1','%2','%3'").arg(QString::fromLatin1(a.spo), QString::fromLatin1(a.kind),
                                                                 QString::fromLatin1(a.centre));
        if (cumulative)
            out << QStringLiteral("('201203',%1,%2)").arg(key).arg(a.znesek, 0, 'f', 4);
        else
            merged[key] += a.znesek;
    }
    for (auto m = merged.begin(); m != merged.end(); ++m)
        out << QStringLiteral("(%1,%2)").arg(m.key()).arg(m.value(), 0, 'f', 4);
    return out.join(QLatin1Char(','));
}

long long groupCents(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return std::llround(t.toDouble() * 100);
}

// Kind -> column header -> the figure in cents, as the grid shows it.
using GroupFigures = QMap<QString, QMap<QString, long long>>;

GroupFigures shownFigures(grid::FlexGrid &g)
{
    GroupFigures out;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString kind = g.TextMatrix(r, 0).trimmed();
        if (kind.length() != 3)
            continue;
        for (int c = 2; c < g.Cols(); ++c)
            if (g.TextMatrix(0, c) != QLatin1String("SKUPAJ"))
                out[kind][g.TextMatrix(0, c)] = groupCents(g.TextMatrix(r, c));
    }
    return out;
}

// Every group figure that is not the sum of its centres' figures ("kind group: shown X, the
// centres show Y").
QStringList groupsNotOfTheirCentres(const GroupFigures &groups, const GroupFigures &centres)
{
    QStringList out;
    for (auto k = groups.begin(); k != groups.end(); ++k)
        for (auto gr = k.value().begin(); gr != k.value().end(); ++gr) {
            long long sum = 0;
            const QMap<QString, long long> ofKind = centres.value(k.key());
            for (auto c = ofKind.begin(); c != ofKind.end(); ++c)
                if (c.key().startsWith(gr.key()))
                    sum += c.value();
            if (sum != gr.value())
                out << QStringLiteral("%1 %2: shown %3, the centres show %4").arg(k.key(), gr.key()).arg(gr.value()).arg(sum);
        }
    return out;
}

template <class Window>
void expectGroupsAreTheirCentresSums(Window &w)
{
    w.Chaktivni->setChecked(true);
    w.Option1->setChecked(true);
    w.Option1_Click();
    QApplication::processEvents();
    const GroupFigures centres = shownFigures(*w.Gridpod);
    ASSERT_EQ(centres.value("101").value("1104"), 1); // 0,003 twice: the centre's 0,01
    ASSERT_EQ(centres.value("101").value("1101"), 1);

    w.nzbir->setEditText(QStringLiteral("2"));
    w.Option2->setChecked(true);
    w.Option2_Click();
    QApplication::processEvents();
    const GroupFigures zbirno = shownFigures(*w.Gridpod);
    ASSERT_TRUE(zbirno.value("101").contains("11"));
    EXPECT_EQ(zbirno.value("101").value("11"), 4); // 0,01 + 0,01 + 0,01 + 0,01, not 0,021 rounded
    EXPECT_EQ(groupsNotOfTheirCentres(zbirno, centres), QStringList());
    if (const QString shots = qEnvironmentVariable("ZEV_SHOTS"); !shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/%1-zbirno.png").arg(w.objectName()));

    w.Option3->setChecked(true);
    w.Option3_Click();
    QApplication::processEvents();
    const GroupFigures enomestno = shownFigures(*w.Gridpod);
    ASSERT_TRUE(enomestno.value("101").contains("1"));
    EXPECT_EQ(groupsNotOfTheirCentres(enomestno, centres), QStringList());
}

} // namespace

TEST(GroupSums, AGroupsColumnIsTheSumOfItsCentresAsAnaliticnoShowsThemInBothWindows)
{
    WindowFirm f;
    f.sql("ZEV.MDB", QStringLiteral("INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES ") + groupRows(true));
    f.sql("ZEV.MDB", QStringLiteral("CREATE TABLE Obol_01032012_31032012 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8),"
                                    " STRM VARCHAR(15), TIP VARCHAR(1)); INSERT INTO Obol_01032012_31032012 (SPO, SKONTO, STRM, ZNESEK) VALUES ")
                         + groupRows(false));
    core::user().userLevel = QStringLiteral("02"); // the stored statement shown, nothing built
    {
        SCOPED_TRACE("the cumulative window");
        auto w = statementWindow<obol::ZevObol>("01.03.2012", "31.03.2012");
        expectGroupsAreTheirCentresSums(*w);
    }
    {
        SCOPED_TRACE("the period window");
        auto w = statementWindow<obol::RukObol>("01.03.2012", "31.03.2012");
        expectGroupsAreTheirCentresSums(*w);
    }
}
