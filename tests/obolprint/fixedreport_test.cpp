// The fixed-layout report: the placeholders, the summed and computed lines of each cost centre,
// the months and the code prefixes, and one summary cost centre without rows of its own.
#include "obol/obolfixture.h"

#include "obolprint/fixedreport.h"

#include "platform/vb/convert.h"

#include <QMap>
#include <QSet>

using namespace oboltest;

namespace {

struct Block {
    QStringList aop;
    QMap<QString, double> z; // by AOP
};

QMap<QString, Block> blocks(db::Recordset &rs)
{
    QMap<QString, Block> out;
    int zap = 0;
    QString current;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const QString code = rs.Fields("NALOG").Value().toString();
        if (code != current) {
            current = code;
            zap = 0;
        }
        EXPECT_EQ(rs.Fields("zap").Value().toInteger(), ++zap);
        auto &b = out[code];
        b.aop << rs.Fields("AOP").Value().toString();
        b.z[rs.Fields("AOP").Value().toString()] = vb::CDbl(rs.Fields("Znesek").Value());
    }
    return out;
}

} // namespace

TEST(FixedReport, PlaceholdersTakeQuotedTextsWithATrailingBlank)
{
    const std::vector<vb::Variant> p{vb::Variant(QString("glava")), vb::Variant(QString("12")),
                                     vb::Variant(QString("12010")), vb::Variant(QString("&X = 1")),
                                     vb::Variant(QString()), vb::Variant(), vb::Variant(QString("O'1"))};
    EXPECT_EQ(obolprint::PARVSQL("select x from t where  strm>= #P1# AND strm<=#P2# ", p),
              "select x from t where  strm>= '12'  AND strm<='12010'  ");
    // A code typed for the range is a value, also when it begins with "&" or holds a placeholder.
    EXPECT_EQ(obolprint::PARVSQL("#P0# #P3# #P4# #P5# #P6# #p1#", p), "#P0# '&X = 1'  #P4# #P5# 'O''1'  #p1#");
    const std::vector<vb::Variant> inner{vb::Variant(), vb::Variant(QString("#P2#")), vb::Variant(QString("b"))};
    EXPECT_EQ(obolprint::PARVSQL("#P1# #P2#", inner), "'#P2#'  'b' ");
    const std::vector<vb::Variant> many(12, vb::Variant(QString("a")));
    EXPECT_EQ(obolprint::PARVSQL("#P1#|#P10#|#P11#", many), "'a' |'a' |'a' ");
}

TEST(FixedReport, ParametersAndTheTwoHeads)
{
    auto p = obolprint::fixedReportParams("15.01.2012", "10.03.2012", "12", "12010");
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].toString(), "Obdobje od: 15.01.2012 do: 10.03.2012");
    EXPECT_EQ(p[3].toString(), "201201");
    EXPECT_EQ(p[4].toString(), "201203");
    EXPECT_TRUE(p[5].isEmpty() && p[6].isEmpty());
    EXPECT_EQ(obolprint::faopSql(1, "12", p),
              " SELECT sum(znesek) AS ZNESEK fRom  OBOL_KUMULATIVNI where mesec>='201201'  AND MESEC<='201203'   AND STRM "
              "like '12%' AND (spo='P')");
    p = obolprint::fixedReportParams("01.03.2012", "31.03.2012", "12", "");
    EXPECT_EQ(obolprint::faopSql(5, "1201", p),
              " SELECT sum(znesek)AS ZNESEK fRom  OBOL_KUMULATIVNI where mesec='201203'    AND STRM like '1201%' "
              "AND (SKONTO>='2000' and SKONTO<='3000' )");
    // The code begins the codes taken: its wildcards and quotes stand for themselves.
    EXPECT_EQ(obolprint::faopSql(5, "1_'#P3#", p),
              " SELECT sum(znesek)AS ZNESEK fRom  OBOL_KUMULATIVNI where mesec='201203'    AND STRM like "
              "'1[_]''[#]P3[#]%' AND (SKONTO>='2000' and SKONTO<='3000' )");
}

TEST(FixedReport, LinesOfEveryCostCentreOfTheRange)
{
    Firm f;
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('12','Montaža'), ('1201','Linija'), ('12010','Celica');");
    QString rows;
    // Kinds by their codes, on the cost centres 1201 and 12010 in January to March, and one row
    // of April that no sum takes.
    const struct {
        const char *kind, *spo, *strm, *month;
        int amount;
    } data[] = {{"9000", "S", "1201", "201201", 7},   {"1000", "S", "1201", "201202", 11},
                {"1100", "S", "12010", "201203", 13}, {"25", "S", "1201", "201201", 17},
                {"2999", "S", "12010", "201202", 19}, {"30001", "S", "1201", "201203", 23},
                {"46", "S", "1201", "201201", 29},    {"4601", "S", "1201", "201202", 31},
                {"5000", "S", "12010", "201203", 37}, {"101", "P", "1201", "201201", 1000},
                {"102", "P", "12010", "201203", 500}, {"101", "P", "1201", "201204", 99999}};
    for (const auto &d : data)
        rows += QString("INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, MESEC) VALUES (%1,'%2','%3','%4','%5');")
                    .arg(d.amount)
                    .arg(d.spo, d.kind, d.strm, d.month);
    f.sql("ZEV.MDB", rows);

    auto rs = obolprint::kreirajRS(obolprint::fixedReportParams("15.01.2012", "10.03.2012", "12", "12010"));
    ASSERT_EQ(rs->fieldCount(), 6);
    const auto got = blocks(*rs);
    EXPECT_EQ(QSet<QString>(got.keyBegin(), got.keyEnd()), (QSet<QString>{"1201", "12010"}));
    const QStringList aops{"1", "2", "3", "a", "4", "5", "6", "7", "b", "c", "8", "9", "d"};
    const Block &b = got["1201"];
    EXPECT_EQ(b.aop, aops);
    // 1201 takes the rows of 12010 by its prefix.
    EXPECT_EQ(b.z["1"], 1500);
    EXPECT_EQ(b.z["2"], 0);
    EXPECT_EQ(b.z["3"], 7);
    EXPECT_EQ(b.z["a"], 1493);
    EXPECT_EQ(b.z["4"], 24);      // 1000 and 1100
    EXPECT_EQ(b.z["5"], 17 + 19); // 25 and 2999 lie between 2000 and 3000 as texts
    EXPECT_EQ(b.z["6"], 0);
    EXPECT_EQ(b.z["7"], 0);
    EXPECT_EQ(b.z["b"], 60);
    EXPECT_EQ(b.z["c"], 1493 + 7 - 60);
    EXPECT_EQ(b.z["8"], 29); // 46, not 4601
    EXPECT_EQ(b.z["9"], 37);
    EXPECT_EQ(b.z["d"], 1440 - 7 - 29 - 37);
    const Block &c = got["12010"];
    EXPECT_EQ(c.z["1"], 500);
    EXPECT_EQ(c.z["4"], 13);
    EXPECT_EQ(c.z["5"], 19);
    EXPECT_EQ(c.z["9"], 37);
    EXPECT_EQ(c.z["d"], 500 - 13 - 19 - 37);
    // The tip of each line.
    QStringList tips;
    rs->MoveFirst();
    for (int i = 0; i < 13; ++i, rs->MoveNext())
        tips << rs->Fields("TIP").Value().toString();
    EXPECT_EQ(tips.join(""), "PPSSPPPPSSPPS");

    // One summary cost centre without rows of its own: its block from the code list.
    auto one = blocks(*obolprint::kreirajRS(obolprint::fixedReportParams("01.01.2012", "31.03.2012", "12", "12")));
    ASSERT_EQ(one.keys(), QStringList{"12"});
    EXPECT_EQ(one["12"].z["1"], 1500);
    // An empty upper end: the one cost centre as the code list holds it, none for an unknown code.
    EXPECT_EQ(blocks(*obolprint::kreirajRS(obolprint::fixedReportParams("01.01.2012", "31.01.2012", "1201", ""))).keys(),
              QStringList{"1201"});
    EXPECT_EQ(obolprint::kreirajRS(obolprint::fixedReportParams("01.01.2012", "31.01.2012", "99", ""))->RecordCount(), 0);
    // No first cost centre, with or without an upper end: an empty report, as for an unknown code.
    for (const char *to : {"", "12010"}) {
        SCOPED_TRACE(to);
        std::shared_ptr<db::Recordset> none;
        ASSERT_NO_THROW(none = obolprint::kreirajRS(obolprint::fixedReportParams("01.01.2012", "31.01.2012", "", to)));
        EXPECT_EQ(none->RecordCount(), 0);
    }
    // Months in the wrong order: every summed line 0, the lines still there.
    auto rev = blocks(*obolprint::kreirajRS(obolprint::fixedReportParams("01.03.2012", "31.01.2012", "1201", "")));
    EXPECT_EQ(rev["1201"].aop.size(), 13);
    EXPECT_EQ(rev["1201"].z["1"], 0);
}

// A group's line is the sum of its cost centres' figures as the statement shows them: each
// centre's amount of a kind rounded to the cent, then added (halves of a cent on three centres).
TEST(FixedReport, AGroupsLineIsTheSumOfItsCentresFiguresAsShown)
{
    Firm f;
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('12','Montaža');");
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, MESEC) VALUES"
                     " (0.005,'P','101','1201','201201'), (0.005,'P','101','1202','201201'), (0.005,'P','101','1203','201201'),"
                     " (7.005,'S','5000','1201','201201'), (7.005,'S','5000','1202','201201'),"
                     " (0.003,'S','9000','1201','201201'), (0.003,'S','9000','1201','201201');");
    const auto got = blocks(*obolprint::kreirajRS(obolprint::fixedReportParams("01.01.2012", "31.01.2012", "12", "12")));
    ASSERT_EQ(got.keys(), QStringList{"12"});
    const Block &b = got["12"];
    EXPECT_DOUBLE_EQ(b.z["1"], 0.03);  // 0,01 three times, not 0,015 rounded
    EXPECT_DOUBLE_EQ(b.z["9"], 14.02); // 7,01 twice
    EXPECT_DOUBLE_EQ(b.z["3"], 0.01);  // one centre's two rows together
    EXPECT_DOUBLE_EQ(vb::CDbl(vb::Variant(obolprint::Faop(1, "12", obolprint::fixedReportParams("01.01.2012", "31.01.2012",
                                                                                               "12", "12")))),
                     0.03);
}
