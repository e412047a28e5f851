// The graph definition file: reading, writing, the round trip and the push into the older control.
#include "graphs/graffile.h"
#include "graphs/io.h"

#include "platform/chart/propertysink.h"
#include "platform/text/codepage.h"
#include "platform/vb/error.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <functional>

using namespace graphs;

namespace {

// Each test starts from the same state because the definition under test is one shared object,
// which SetUp empties and then resets. The tests change it through the free functions, read the
// result through g, and keep their files in dir.
class GraphFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGraphDefinition();
        ResetGraphDefinition();
    }
    // The text goes to disk as Windows-1250 bytes, since that is the code page of a definition
    // file; written as UTF-8, letters such as "č" would load as others. Returns the full path,
    // ready for LoadGraphFile.
    QString write(const char *name, const QString &text) { return dir.write(name, text::encodeCp1250(text)); }
    // Only the file name of the path is used, so the file must lie in dir. A file that ends with a
    // line break yields an empty last entry.
    QStringList lines(const QString &path) { return text::decodeCp1250(dir.read(QFileInfo(path).fileName())).split("\r\n"); }
    // The lists count from 1. Callers mostly pass the item's entry in graphItemFlags as n, because
    // for a list item that flag holds the number of values. The text has six significant digits,
    // enough for the short numbers compared here; snapshot() uses 17.
    QStringList numbers(const ValueArray &l, int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QString::number(l.at(i).toDouble());
        return out;
    }
    QStringList texts(const TextList &l, int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << l[size_t(i)];
        return out;
    }

    // Bound once, when the fixture is built and before SetUp runs. The tests go on reading through
    // it after clearing and resetting, so graph() must keep returning the same object.
    GraphDefinition &g = graph();
    testsupport::TempDir dir;
};

// The lines before the first key count as graph data, and a line without a key continues the list
// above it. Keys may be indented, in small letters and followed by "=".
TEST_F(GraphFileTest, ReadsKeyAndValueLines)
{
    const QString path = write("graf.def",
                               "1, 2 ; prve vrednosti\r\n"
                               "3\r\n"
                               "  .tt = \"Naslov; s podpičjem\" ; opomba\r\n"
                               ".LA\r\n"
                               "jan,feb\r\n"
                               "mar\r\n"
                               "; samo opomba\r\n"
                               ".LG Stroški;\"x\"\r\n"
                               ".la x=y\r\n"
                               ".\r\n"
                               "99\r\n"
                               ".NS 1\r\n"
                               ".np=3\r\n");
    LoadGraphFile(path);
    // Three, not four: the "99" stands after a lone point, which names no item, so it is dropped
    // instead of joining the data or the labels.
    EXPECT_EQ(g.graphItemFlags[itemGD], 3);
    EXPECT_EQ(numbers(g.graphGD, 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g.graphTitles[itemTT], "Naslov; s podpičjem");
    // Still three labels after ".la x=y": the text before the "=" is taken as the key, "LA X",
    // which is no item, so "y" is not added.
    EXPECT_EQ(texts(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"jan", "feb", "mar"}));
    // "Stroški;"x"": the ";" with a quote after it is no comment; the list ends at it.
    EXPECT_EQ(texts(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"Stroški"}));
    EXPECT_EQ(g.graphNP, 3);

    // SplitKeyLine returns the key in capitals and leaves the value in the string it was given. An
    // "=" ends the key even past a blank; without one the first blanks do, and blanks inside the
    // value stay. An "=" right after the point does not split, so ".=5" is all key and no value.
    QString line = ".LA x=y";
    EXPECT_EQ(SplitKeyLine(line), "LA X");
    EXPECT_EQ(line, "y");
    line = ".lg   Vrednost z  presledki";
    EXPECT_EQ(SplitKeyLine(line), "LG");
    EXPECT_EQ(line, "Vrednost z  presledki");
    line = ".=5";
    EXPECT_EQ(SplitKeyLine(line), "=5");
    EXPECT_EQ(line, "");
}

TEST_F(GraphFileTest, MissingFileAndReadErrors)
{
    // Loading a path that does not exist leaves the definition as it was, so the title set here
    // must survive.
    SetGraphItem("TT", "Ostane");
    LoadGraphFile(dir.file("ni.def"));
    EXPECT_EQ(g.graphTitles[itemTT], "Ostane");

    // The message box is answered by the prompter, so the answer has to be queued before the load.
    // Lines are applied as they are read: .BT before the bad number is kept, and .LT after it is
    // never reached, so its flag stays 0.
    ui::TestPrompter prompter;
    prompter.answer(ui::vbOK);
    LoadGraphFile(write("napaka.def", ".BT Prebrano\r\n.FS 40000\r\n.LT Ne\r\n"));
    // An assertion, because last() below needs at least one recorded call.
    ASSERT_EQ(prompter.calls().size(), 1u);
    // The number no item holds is named on a line of its own.
    EXPECT_EQ(prompter.last().text, "NAPAKA MED ČITANJEM DATOTEKE\n" + QDir::toNativeSeparators(dir.file("napaka.def"))
                                        + ": Število »40000« je zunaj obsega.");
    EXPECT_EQ(prompter.last().title, "GRAF");
    EXPECT_EQ(prompter.last().style, ui::vbExclamation);
    EXPECT_EQ(g.graphTitles[itemBT], "Prebrano");
    EXPECT_EQ(g.graphItemFlags[itemLT], 0);
}

TEST_F(GraphFileTest, ListLinesEndAfterTheEntryPastSixty)
{
    // SetGraphItem appends to a list item, so twelve calls give twelve values.
    for (int i = 0; i < 12; ++i)
        SetGraphItem("GD", "123");
    SetGraphItem("LA", "samo");
    const QString path = dir.file("gd.def");
    SaveGraphFile(path);
    const QStringList l = lines(path);
    EXPECT_EQ(l[0], ".NS 1");
    EXPECT_EQ(l[1], ".NP 1");
    // ".GD  123" is 8 characters and each further ",  123" adds 6. Nine entries make 56, still
    // within sixty; the tenth makes 62, and the line ends there without a comma. The rest goes on
    // a new line that repeats the key.
    EXPECT_EQ(l[2].size(), 62);
    EXPECT_EQ(l[2], ".GD  123,  123,  123,  123,  123,  123,  123,  123,  123,  123");
    EXPECT_EQ(l[3], ".GD  123,  123");
    EXPECT_EQ(l[4], ".LA samo");
    EXPECT_EQ(l.last(), "");
}

TEST_F(GraphFileTest, RoundTripOfWhatTheWindowsUse)
{
    SetGraphItem("TT", "PRIHODKI IN STROŠKI");
    SetGraphItem("BT", "");
    // Two sets of three points, which the six data values, three labels and two legend entries
    // below fill exactly.
    g.graphNS = 2;
    g.graphNP = 3;
    SetGraphItem("GD", "1.5,-2,0.25,4,5,6");
    SetGraphItem("LA", "2012/1,2012/2,2012/3");
    SetGraphItem("LG", "STROŠKI,PRIHODKI");
    SetGraphItem("GT", "LINE");
    SetGraphItem("YMIN", "100");
    SetGraphItem("FFTT", "SWISS");
    // A second call for a print title adds a line instead of replacing the first; the two come
    // back joined by a line break.
    SetGraphItem("PTT", "Prva vrstica");
    SetGraphItem("PTT", "Druga vrstica");
    SetGraphItem("PTTFT", "BI");
    const QString path = dir.file("krog.def");
    SaveGraphFile(path);
    const QStringList l = lines(path);
    EXPECT_TRUE(l.contains(".BT \"\"")); // set, though empty
    EXPECT_TRUE(l.contains(".GT LINE"));
    // A number that is not negative has a blank where the minus would stand, and a fraction loses
    // its leading zero: 1.5, -2 and 0.25 become " 1.5", "-2" and " .25", each after one separating
    // blank.
    EXPECT_TRUE(l.contains(".GD  1.5, -2,  .25,  4,  5,  6"));
    // The face word is stored as its number and written so: SWISS is 1, the value found again in
    // font item 28 after loading. The print title's style, held as 3, is written back as the
    // letters BI.
    EXPECT_TRUE(l.contains(".FFTT 1"));
    EXPECT_TRUE(l.contains(".PTTFT BI"));
    // The key of a print title stands alone and its text follows on lines of its own. indexOf
    // gives -1 when the key is absent, and the assertion stops the test before that is used as an
    // index.
    const int ptt = static_cast<int>(l.indexOf(".PTT"));
    ASSERT_GT(ptt, 0);
    EXPECT_EQ(l[ptt + 1], "Prva vrstica");

    ResetGraphDefinition();
    // Emptied by hand, so that the title expected below can only have come from the file.
    g.graphTitles[itemTT].clear();
    LoadGraphFile(path);
    EXPECT_EQ(g.graphTitles[itemTT], "PRIHODKI IN STROŠKI");
    EXPECT_EQ(g.graphNS, 2);
    EXPECT_EQ(g.graphNP, 3);
    EXPECT_EQ(numbers(g.graphGD, g.graphItemFlags[itemGD]), QStringList({"1.5", "-2", "0.25", "4", "5", "6"}));
    EXPECT_EQ(texts(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"2012/1", "2012/2", "2012/3"}));
    EXPECT_EQ(texts(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"STROŠKI", "PRIHODKI"}));
    EXPECT_EQ(g.graphPTT, "Prva vrstica\r\nDruga vrstica");
    EXPECT_EQ(g.graphPTTFT, 3);
    EXPECT_EQ(g.graphFontItems[28], 1);
}

namespace {

// Everything a definition file can carry, as text, for comparing two definitions.
QStringList snapshot(const GraphDefinition &d)
{
    QStringList s;
    // An unset value prints as "-", which keeps it apart from a set 0. Seventeen significant
    // digits tell any two different doubles apart, so a value that changes in its last bit on the
    // way through the file shows up.
    auto num = [](const vb::Variant &v) { return v.isEmpty() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 17); };
    // NS and NP are always written, so reading a file sets their flags (13, 14) whatever they were.
    for (int i = 1; i <= 51; ++i)
        if (i != itemNP && i != itemNS)
            s << QStringLiteral("flag%1=%2").arg(i).arg(d.graphItemFlags[i]);
    for (int i = 7; i <= 9; ++i)
        s << QStringLiteral("title%1=[%2]").arg(i).arg(d.graphTitles[i]);
    for (int i = 10; i <= 23; ++i)
        s << QStringLiteral("setting%1=%2").arg(i).arg(num(d.graphSettingItems[i]));
    for (int i = 1; i <= 6; ++i)
        s << QStringLiteral("colour%1=%2").arg(i).arg(num(d.graphColourItems[i]));
    for (int i = 25; i <= 39; ++i)
        s << QStringLiteral("font%1=%2").arg(i).arg(d.graphFontItems[i]);
    s << QStringLiteral("NS=%1 NP=%2").arg(d.graphNS).arg(d.graphNP);
    s << "YMIN=" + num(d.graphYMIN) << "YMAX=" + num(d.graphYMAX) << "YTI=" + num(d.graphYTI);
    // Lists are compared up to the count in their flag; what lies beyond it is not part of the
    // definition. The flags themselves are compared above, so a lost or added entry is noticed
    // too.
    for (int i = 1; i <= d.graphItemFlags[itemGD]; ++i)
        s << "GD " + num(d.graphGD.at(i));
    for (int i = 1; i <= d.graphItemFlags[itemLA]; ++i)
        s << "LA [" + d.graphLA[size_t(i)] + "]";
    for (int i = 1; i <= d.graphItemFlags[itemLG]; ++i)
        s << "LG [" + d.graphLG[size_t(i)] + "]";
    s << "PTT [" + d.graphPTT + "] " + d.graphPTTF + QString::number(d.graphPTTFS) + QString::number(d.graphPTTFT);
    s << "PBT [" + d.graphPBT + "] " + d.graphPBTF + QString::number(d.graphPBTFS) + QString::number(d.graphPBTFT);
    // The remaining number lists, each with the index of the flag that holds its count.
    const struct {
        const char *key;
        int item;
        const ValueArray *list;
    } lists[] = {{"CD", 40, &d.graphCD}, {"ED", 41, &d.graphED}, {"PD", 45, &d.graphPD}, {"SD", 46, &d.graphSD},
                 {"XD", 47, &d.graphXD}};
    for (const auto &l : lists)
        for (int i = 1; i <= d.graphItemFlags[l.item]; ++i)
            s << QString::fromLatin1(l.key) + " " + num(l.list->at(i));
    s << "SF [" + d.graphSFROMAN + "] [" + d.graphSFMODERN + "] [" + d.graphSFSWISS + "]";
    return s;
}

} // namespace

// What the writer saves loads back as the same definition, and saving that again gives the same
// file: every chart type, fractional numbers, and labels with separators, quotes and blanks.
TEST_F(GraphFileTest, SavedDefinitionsLoadBackTheSame)
{
    const QStringList types = {"NONE", "2DPIE", "3DPIE", "2DBAR", "3DBAR", "GANTT", "LINE", "AREA", "SCATTER", "POLAR", "HLC"};
    const QStringList labels = {"KOVINA \"LIPA\"", "Kovina, d.o.o.", "a;b", "O'Brien", "\"v narekovajih\"",
                                " presledek ", "", "Čevljarstvo Šušteršič, Žalec", "x=y", "\"", "'", "\"\""};
    struct Case {
        QString name;
        std::function<void()> fill;
    };
    // A case only describes how to fill the definition. The filling runs later, after the loop
    // below has emptied and reset it, so the cases do not affect each other.
    std::vector<Case> cases;
    for (const QString &t : types)
        cases.push_back({"GT " + t, [t] { SetGraphItem("GT", t); SetGraphItem("GD", "1,2,3"); }});
    cases.push_back({"fractions", [] {
                         // 2.5 or 0.125 are exact in binary, but -0.001 and 123456.78 are not: the
                         // file must hold enough digits for them to read back as the very same
                         // double.
                         SetGraphItem("YMAX", "2.5");
                         SetGraphItem("YMIN", "-0.75");
                         SetGraphItem("YTI", "0.125");
                         SetGraphItem("GS", "1.5");
                         SetGraphItem("TE", "2.25");
                         SetGraphItem("GD", "1.5,-0.001,123456.78");
                     }});
    cases.push_back({"labels", [&labels] {
                         graph().graphNP = static_cast<int16_t>(labels.size());
                         for (const QString &l : labels) {
                             // The label is put in past the list parser, which would split it at
                             // commas and take its quotes: a plain "x" is appended to raise the
                             // count, then overwritten. n is taken before the append and serves
                             // both lists, as they grow in step.
                             const int n = graph().graphItemFlags[itemLA] + 1;
                             AppendTextList(graph().graphLA, graph().graphNP, itemLA, "x");
                             graph().graphLA[size_t(n)] = l;
                             AppendTextList(graph().graphLG, graph().graphNP, itemLG, "x");
                             graph().graphLG[size_t(n)] = l + "!";
                         }
                     }});
    cases.push_back({"titles", [] {
                         // Each title holds something the reader treats specially when bare: a ";"
                         // that may start a comment, enclosing quotes, or blanks at the ends.
                         SetItemText(graph().graphTitles[itemTT], itemTT, "Prihodki; stroški = 100 %");
                         SetItemText(graph().graphTitles[itemBT], itemBT, "\"Navedek\"");
                         SetItemText(graph().graphTitles[itemLT], itemLT, " Zneski v 1000 EUR ");
                     }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        clearGraphDefinition();
        ResetGraphDefinition();
        c.fill();
        // Taken before the save, so a save that altered the definition in memory would show as
        // well.
        const QStringList before = snapshot(g);
        const QString first = dir.file("prvi.def");
        SaveGraphFile(first);

        clearGraphDefinition();
        ResetGraphDefinition();
        LoadGraphFile(first);
        // Joined into one string, so a failure prints the lines that differ.
        EXPECT_EQ(snapshot(g).join('\n').toStdString(), before.join('\n').toStdString());
        const QString second = dir.file("drugi.def");
        SaveGraphFile(second);
        // Compares the files byte by byte, which also covers the order and layout that snapshot()
        // does not see.
        EXPECT_EQ(dir.read("drugi.def").toStdString(), dir.read("prvi.def").toStdString());
    }
}

// Every item of the definition comes back from the file as it was saved: the settings, colours,
// fonts and lists, titles set but empty, the chart type LOG/LIN, labels and titles holding line
// breaks, print titles whose lines hold what the file's own rules would otherwise take (a ";", a
// leading point or ";", blanks at either end, quotes, empty lines), print-title fonts whose face
// holds "=" and those of empty print titles. A definition holding letters the file's code page
// has none for is refused, naming them and their items, and the file already there stays.
TEST_F(GraphFileTest, EveryItemLoadsBackAsSaved)
{
    // An installed face, so the test does not depend on a particular font; it is an empty string
    // where no font is installed.
    const QString face = QFontDatabase::families().value(0);
    struct Case {
        const char *name;
        std::function<void()> fill;
        // Null for the cases that must save. Otherwise the text that the error has to contain.
        const char *refused = nullptr; // the message of a refused save
    };
    const Case cases[] = {
        {"every keyword",
         [&face] {
             // Set before the lists, whose lengths fit it: 2 x 3 = 6 values for GD and XD, three
             // for CD, ED, PD and LA, two for LG and SD.
             graph().graphNS = 2;
             graph().graphNP = 3;
             const char *items[][2] = {
                 {"BG", "12"},      {"FG", "3"},        {"DS", "MONO"},     {"LS", "COLOR"},  {"PA", "PASTEL"},
                 {"PS", "COLORB"},  {"TT", "Zgoraj"},   {"BT", "Spodaj"},   {"LT", "Levo"},   {"GS", "2"},
                 {"GT", "AREA"},    {"GR", "BOTH"},     {"LE", "2"},        {"LB", "ON"},     {"LN", "1"},
                 {"PL", "1"},       {"TE", "3"},        {"TI", "Y"},        {"YPOS", "1"},    {"YST", "2"},
                 {"FF", "SWISS"},   {"FS", "12"},       {"FT", "BI"},       {"FFTT", "ROMAN"}, {"FSTT", "14"},
                 {"FTTT", "U"},     {"FFBT", "MODERN"}, {"FSBT", "9"},      {"FTBT", "I"},    {"FFLB", "SWISS"},
                 {"FSLB", "7"},     {"FTLB", "UB"},     {"FFLG", "ROMAN"},  {"FSLG", "8"},    {"FTLG", "B"},
                 {"CD", "1,2,3"},   {"ED", "0,1,0"},    {"GD", "1,2,3,4,5,6"}, {"LA", "jan,feb,mar"},
                 {"LG", "A,B"},     {"PD", "4,5,6"},    {"SD", "7,8"},      {"XD", "1.5,2.5,3.5,4.5,5.5,6.5"},
                 {"YMIN", "-10"},   {"YMAX", "90"},     {"YTI", "5"},       {"PTTF", "Arial"}, {"PTTFT", "UBI"},
                 {"PTTFS", "11"},   {"PTT", "Naslov"},  {"PBTF", "Courier"}, {"PBTFT", "N"},  {"PBTFS", "6"},
                 {"PBT", "Noga"},
             };
             for (const auto &i : items)
                 SetGraphItem(i[0], i[1]);
             SetItemNumber(graph().graphSettingItems[19], 19, "1"); // thick lines: no keyword of its own
             for (const char *key : {"SFROMAN", "SFMODERN", "SFSWISS"})
                 SetGraphItem(key, face);
         }},
        {"titles set but empty",
         [] {
             for (const char *key : {"TT", "BT", "LT"})
                 SetGraphItem(key, "");
         }},
        {"chart type LOG/LIN", [] { SetGraphItem("GT", "LOG/LIN"); }},
        {"line breaks in labels and titles",
         [] {
             // The placeholders x, y and z set the count to three; the texts with CR LF, a lone LF
             // and a lone CR then replace them directly.
             graph().graphNP = 3;
             SetGraphItem("LA", "x,y,z");
             graph().graphLA[1] = "Prva\r\ndruga";
             graph().graphLA[2] = "Samo\npomik";
             graph().graphLA[3] = "Samo\rvrnitev";
             SetGraphItem("LG", "x");
             graph().graphLG[1] = "Legenda\r\nv dveh";
             SetItemText(graph().graphTitles[itemTT], itemTT, "Naslov\r\nv dveh vrsticah");
             graph().graphPTT = "Vrstica z\npomikom";
         }},
        {"print title lines",
         [] {
             graph().graphPTT = "a; b\r\n\r\n.TT ni ključ\r\n  zamik\r\nkonec  \r\n\"v narekovajih\"\r\n; ni opomba\r\n"
                                "=x\r\n\"\r\nzadnja";
             // Begins and ends with a line break, so its first and last lines are empty and both
             // must come back.
             graph().graphPBT = "\r\nprazna prva in zadnja\r\n";
         }},
        {"print titles of empty lines", [] { graph().graphPTT = "\r\n"; graph().graphPBT = " "; }},
        {"print-title faces holding =",
         [] {
             // An "=" further along the line would end the key: written bare, ".PTTF Arial=CE"
             // would split into the key "PTTF ARIAL" and the value "CE".
             graph().graphPTTF = "Arial=CE";
             graph().graphPTT = "Naslov";
             graph().graphPBTF = "=Courier = New=";
             graph().graphPBT = "Noga";
         }},
        {"fonts of empty print titles",
         [] {
             // The titles stay empty here, so their fonts must be written even with no text to
             // print.
             graph().graphPTTF = "Times New Roman CE";
             graph().graphPTTFT = 2;
             graph().graphPTTFS = 14;
             graph().graphPBTFT = 0;
         }},
        {"face of an empty print title holding = and blanks", [] { graph().graphPBTF = " a=b "; }},
        {"letters outside the code page",
         [] {
             // "Č" and "Š" exist in Windows-1250 and are not reported. The message collects the
             // others, Ω, 日 and №, in the order of their items.
             SetItemText(graph().graphTitles[itemTT], itemTT, "Čistilni servis Ωmega");
             graph().graphNP = 2;
             SetGraphItem("LA", "jan,日");
             graph().graphPBT = "Šifra №";
         },
         "znakov »Ω日№« (TT, LA, PBT) ni v kodni tabeli Windows-1250"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearGraphDefinition();
        ResetGraphDefinition();
        c.fill();
        const QStringList before = snapshot(g);
        if (c.refused) {
            // An earlier file under the same name, whose bytes must be unchanged after the refused
            // save.
            dir.write("prvi.def", "; prejsnja\r\n");
            const QByteArray kept = dir.read("prvi.def");
            try {
                SaveGraphFile(dir.file("prvi.def"));
                ADD_FAILURE() << "saved";
            } catch (const vb::Error &e) {
                EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refused))) << e.description().toStdString();
            }
            EXPECT_EQ(dir.read("prvi.def"), kept);
            // Nothing was saved, so there is nothing to load back.
            continue;
        }
        SaveGraphFile(dir.file("prvi.def"));
        clearGraphDefinition();
        ResetGraphDefinition();
        LoadGraphFile(dir.file("prvi.def"));
        EXPECT_EQ(snapshot(g).join('\n').toStdString(), before.join('\n').toStdString());
        SaveGraphFile(dir.file("drugi.def"));
        EXPECT_EQ(dir.read("drugi.def").toStdString(), dir.read("prvi.def").toStdString());
    }
}

// Files of the older form still load: a type given by its position in the word list, and single
// numbers written with a decimal comma.
TEST_F(GraphFileTest, OlderFilesStillLoad)
{
    // In ".YMAX 2,5" the comma is a decimal one because the item takes a single number; in a list
    // such as .LA it separates entries. Either kind of quote keeps an entry with a comma whole, so
    // .LG has two entries.
    LoadGraphFile(write("star.def", ".GT 6\r\n.YMAX 2,5\r\n.YMIN 100\r\n.LA jan, feb\r\n.LG 'A, B', \"C\"\r\n"));
    // Counting from 0, LINE is word 6 of the type list (NONE is 0), while the value stored for it
    // is 3. The position must therefore be translated and not stored as read.
    EXPECT_EQ(g.graphSettingItems[itemGT].toDouble(), 3); // "6" is LINE
    EXPECT_DOUBLE_EQ(g.graphYMAX.toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(g.graphYMIN.toDouble(), 100);
    EXPECT_EQ(texts(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"jan", "feb"}));
    EXPECT_EQ(texts(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"A, B", "C"}));
}

TEST_F(GraphFileTest, PushIntoTheOlderControl)
{
    // The two sizes sit on either side of the limit: 60 x 64 = 3840 points set no property at all,
    // 60 x 63 = 3780 are pushed.
    const struct {
        int ns, np;
        bool pushed;
    } sizes[] = {{60, 64, false}, {60, 63, true}};
    for (const auto &s : sizes) {
        ResetGraphDefinition();
        g.graphNS = static_cast<int16_t>(s.ns);
        g.graphNP = static_cast<int16_t>(s.np);
        chart::RecordingPropertySink sink;
        ApplyToGraphControl(sink);
        EXPECT_EQ(!sink.sets.empty(), s.pushed) << s.ns * s.np;
    }

    ResetGraphDefinition();
    // The reset leaves one point per set, so the two data values are one for each set.
    g.graphNS = 2;
    SetGraphItem("GD", "50,150");
    SetGraphItem("YMIN", "100");
    SetGraphItem("LG", "A,B");
    SetGraphItem("TT", "Naslov");
    SetGraphItem("PA", "PASTEL");
    SetGraphItem("FSLG", "12");
    chart::RecordingPropertySink sink;
    // The sink refuses this property, and the push must carry on with the ones after it; Palette
    // is missing from the names expected below.
    sink.refused.insert("Palette");
    ApplyToGraphControl(sink);
    // The order matters as well as the names: AutoInc is set before the data and again after it,
    // and FontUse comes before the FontSize it applies to.
    EXPECT_EQ(sink.names(), QStringList({"NumSets", "AutoInc", "GraphData", "GraphData", "AutoInc", "LegendText",
                                         "LegendText", "GraphTitle", "FontUse", "FontSize", "YAxisMin"}));
    // The lower bound of 100 lifts the first value from 50 to 100; 150 lies above it and is passed
    // on unchanged.
    EXPECT_EQ(sink.valuesOf("GraphData")[0].toDouble(), 100);
    EXPECT_EQ(sink.valuesOf("GraphData")[1].toDouble(), 150);
    EXPECT_EQ(sink.valuesOf("FontUse")[0].toLong(), 3);
}

TEST_F(GraphFileTest, SwitchingFilesAsksToSaveTheUnsavedOne)
{
    const QString other = write("drugi.def", ".TT Drugi\r\n");
    // This file does not exist yet, so finding it after the switch proves that answering Yes saved
    // the old definition.
    g.currentGraphFile = dir.file("prvi.def");
    SetGraphItem("TT", "Prvi");
    // Marked unsaved after the last change, as this is what makes the switch ask.
    g.graphSaved = false;
    ui::TestPrompter prompter;
    prompter.answerYes();
    chart::RecordingPropertySink sink;
    SwitchGraphFile(other, sink);
    EXPECT_EQ(prompter.last().text, "Shrani " + dir.file("prvi.def"));
    EXPECT_EQ(prompter.last().style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_TRUE(QFileInfo::exists(dir.file("prvi.def")));
    EXPECT_EQ(g.currentGraphFile, other);
    EXPECT_EQ(g.graphTitles[itemTT], "Drugi");
    // The first title the control receives is already the new file's, so the push comes after the
    // load.
    EXPECT_EQ(sink.valuesOf("GraphTitle").front().toString(), "Drugi");
}

} // namespace
