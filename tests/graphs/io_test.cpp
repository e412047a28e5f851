// The graph definition: the keyword language, the reset, the lists and the text routines.
#include "graphs/io.h"

#include "support/testprompter.h"
#include "platform/vb/error.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace graphs;
using testsupport::errorOf;

namespace {

// The tests write keywords through SetGraphItem and read the results back from one shared
// definition, which g refers to throughout. Values go to the settings, titles, fonts or lists, and
// graphItemFlags records beside them that an item was given or, for lists, how many entries it
// has. Since the definition outlives a test, SetUp empties it before each one.
class GraphDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A reset alone leaves stored titles standing, so the clear comes first; otherwise values
        // from an earlier test could show through.
        clearGraphDefinition();
        ResetGraphDefinition();
    }
    GraphDefinition &g = graph();
};

// Positions count from 1. An unset position is written as "<empty>", so that it cannot pass for a
// stored 0.
QStringList numbers(const ValueArray &list, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << (list.at(i).isEmpty() ? QStringLiteral("<empty>") : QString::number(list.at(i).toDouble()));
    return out;
}

// Entry 0 is skipped, so count must stay below the list's size.
QStringList texts(const TextList &list, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << list[static_cast<size_t>(i)];
    return out;
}

// LINE is stored as 3, so a row expecting 3 may mean that the second call changed nothing. The
// flag is 1 in every row because LINE had already set it.
TEST_F(GraphDefinitionTest, KeywordsAndWordValues)
{
    // Each case: a key and value applied after a reset with GT = LINE already given.
    const struct {
        const char *key;
        const char *value;
        int flag11;
        int type; // stored chart type, -1 for empty
    } cases[] = {
        {"gt", "PIE", 1, 3},       // keys compare with case: no keyword, nothing changes
        {"GT", "pie", 1, 14},      // values are upper-cased
        {"GT", " 6", 1, 3},        // digit forms exactly as written
        {"GT", "06", 1, 3},
        {"GT", "12", 1, 3},        // beyond the list
        {"GT", "6", 1, 3},
        {"GT", "3DPIE", 1, 14},
        {"GT", "2", 1, 14},
        {"GT", "NONE", 1, 0},
        {"GT", "4", 1, 0},
        {"GT", "SCATTER", 1, 6},
        {"GT", "10", 1, 16},
        {"GT", "HLC", 1, 2},
        {"GT", "GANTT", 1, 7},
        {"GT", "log/lin", 1, -1},  // set, but no type of its own
        {"GT", "AREA", 1, 4},
    };
    for (const auto &c : cases) {
        ResetGraphDefinition();
        SetGraphItem("GT", "LINE");
        SetGraphItem(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        EXPECT_EQ(g.graphItemFlags[itemGT], c.flag11) << c.key << " " << c.value;
        // The variant may be empty, which toLong alone could not tell from the type 0 that NONE
        // stores; -1 marks it.
        const vb::Variant &t = g.graphSettingItems[itemGT];
        EXPECT_EQ(t.isEmpty() ? -1 : t.toLong(), c.type) << c.key << " " << c.value;
    }
}

TEST_F(GraphDefinitionTest, IntegerItemsRoundHalfToEvenAndOverflowToTheCaller)
{
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    SetGraphItem("NP", "2.5");
    EXPECT_EQ(g.graphNP, 2);
    SetGraphItem("NP", "3.5");
    EXPECT_EQ(g.graphNP, 4);
    SetGraphItem("NS", "-2");
    EXPECT_EQ(g.graphNS, -2);
    EXPECT_EQ(g.graphItemFlags[itemNS], 1);
    SetGraphItem("NP", "2,5"); // no decimal comma: 2
    EXPECT_EQ(g.graphNP, 2);

    // 40000 is above the 16-bit limit of 32767. The error leaves both flag and value at 0, so
    // nothing is half stored.
    EXPECT_EQ(errorOf([] { SetGraphItem("FS", "40000"); }), vb::err::Overflow);
    EXPECT_EQ(g.graphItemFlags[26], 0);
    EXPECT_EQ(g.graphFontItems[26], 0);
    EXPECT_EQ(errorOf([] { SetGraphItem("PTTFS", "-40000"); }), vb::err::Overflow);
    // 8 is the size the reset put there; the failed call did not touch it.
    EXPECT_EQ(g.graphPTTFS, 8);

    // The room of GD is NS × NP as 16-bit numbers.
    g.graphNS = 300;
    g.graphNP = 300;
    // Each factor fits in 16 bits, but 300 × 300 = 90000 does not, so even a single value is
    // refused.
    EXPECT_EQ(errorOf([] { SetGraphItem("GD", "1"); }), vb::err::Overflow);
    EXPECT_EQ(g.graphItemFlags[itemGD], 0);
}

TEST_F(GraphDefinitionTest, NumberAndTextListsAppendTokens)
{
    // Blanks around a token are dropped, and a token that is no number is stored as 0 and still
    // counted.
    SetGraphItem("GD", "1, 2.5,x");
    EXPECT_EQ(g.graphItemFlags[itemGD], 3);
    EXPECT_EQ(numbers(g.graphGD, 3), QStringList({"1", "2.5", "0"}));
    SetGraphItem("GD", "7;8,9"); // ";" ends the list; a further call appends
    EXPECT_EQ(numbers(g.graphGD, 4), QStringList({"1", "2.5", "0", "7"}));

    // A comma inside quotes does not separate, and an unclosed quote runs to the end, so O'Brien,
    // X stays one entry without its quote. An empty token counts at the start or in the middle,
    // but not after a last comma. Character 1 becomes a double quote; its literal is split because
    // the b would otherwise be read as another hex digit.
    const struct {
        const char *value;
        QStringList entries;
    } cases[] = {
        {"A,B;C,D", {"A", "B"}},
        {"'x,y',z", {"x,y", "z"}},
        {",A", {"", "A"}},
        {"A,,B", {"A", "", "B"}},
        {"A,", {"A"}},
        {"", {}},
        {"O'Brien, X", {"OBrien, X"}},
        {"A,   B", {"A", "B"}},
        {"\"\"\"q\"\"\"", {"q"}},
        {"a\x01" "b", {"a\"b"}},
    };
    for (const auto &c : cases) {
        ResetGraphDefinition();
        SetGraphItem("LA", QString::fromUtf8(c.value));
        EXPECT_EQ(g.graphItemFlags[itemLA], c.entries.size()) << c.value;
        EXPECT_EQ(texts(g.graphLA, static_cast<int>(c.entries.size())), c.entries) << c.value;
    }
}

TEST_F(GraphDefinitionTest, ListsGrowInStepsAndKeepTheirRoom)
{
    // NP has to be set before the first entry, because the list takes its room from it.
    g.graphNP = 12;
    SetGraphItem("LA2", "a,b,c");
    EXPECT_EQ(g.graphItemFlags[itemLA2], 3);
    EXPECT_GE(static_cast<int>(g.graphLA2.size()) - 1, 12); // room for NP points
    for (int i = 0; i < 25; ++i)
        SetGraphItem("CD", "5");
    EXPECT_EQ(g.graphItemFlags[40], 25);
    // The 13th value finds the 12 places full and makes room for 23; the 24th makes room for 34.
    EXPECT_EQ(g.graphCD.lastPosition(), 34); // room for NP, then count + 10 when full
    EXPECT_EQ(g.graphCD.at(25).toDouble(), 5);
}

TEST_F(GraphDefinitionTest, NumberListStoresAtMost31999Tokens)
{
    QString many;
    // The remainder by 7 marks the position: entry 31999 must hold 2, while its neighbours hold 1
    // and 3.
    for (int i = 1; i <= 32010; ++i)
        many += QString::number(i % 7) + QLatin1Char(',');
    SetGraphItem("XD", many);
    EXPECT_EQ(g.graphItemFlags[47], kMaxNumberListEntries);
    EXPECT_EQ(g.graphXD.at(kMaxNumberListEntries).toDouble(), 31999 % 7);
    // A full list takes nothing more and raises no error.
    SetGraphItem("XD", "1,2");
    EXPECT_EQ(g.graphItemFlags[47], kMaxNumberListEntries);
}

TEST_F(GraphDefinitionTest, ValuesWrittenWhileGDIsATableAreLostButCounted)
{
    g.graphGD.makeTable(1, 10);
    SetGraphItem("GD", "1,2");
    EXPECT_EQ(g.graphItemFlags[itemGD], 2);
    EXPECT_TRUE(g.graphGD.at(0, 1).isEmpty());
}

TEST_F(GraphDefinitionTest, TextsTitlesAndPrintTitles)
{
    // The quotes protect the semicolon and are then removed.
    SetGraphItem("TT", "\"a;b\"");
    EXPECT_EQ(g.graphTitles[itemTT], "a;b");
    // A lone quote is no pair, so it is kept as the title.
    SetGraphItem("TT", "\"");
    EXPECT_EQ(g.graphTitles[itemTT], "\"");
    SetGraphItem("LT", "");
    EXPECT_EQ(g.graphItemFlags[itemLT], 1); // an empty title is still set

    // A repeated PTT adds a line, whereas a repeated TT replaces the title.
    SetGraphItem("PTT", "Prva");
    SetGraphItem("PTT", "Druga");
    EXPECT_EQ(g.graphPTT, "Prva\r\nDruga");
    SetGraphItem("PTTFT", "ub");
    EXPECT_EQ(g.graphPTTFT, 6);
    // An unknown letter leaves the earlier style in place.
    SetGraphItem("PTTFT", "X");
    EXPECT_EQ(g.graphPTTFT, 6);
    SetGraphItem("FT", "UI");
    EXPECT_EQ(g.graphFontItems[27], 5);
    SetGraphItem("FFLG", "modern");
    EXPECT_EQ(g.graphFontItems[37], 2);
    EXPECT_EQ(g.graphItemFlags[37], 1);

    // This needs DejaVu Sans installed on the machine running the test.
    SetGraphItem("SFSWISS", "DejaVu Sans");
    EXPECT_EQ(g.graphSFSWISS, "DejaVu Sans");
    SetGraphItem("SFSWISS", "dejavu sans"); // not the installed name
    SetGraphItem("SFROMAN", "No Such Face 123");
    EXPECT_EQ(g.graphSFSWISS, "DejaVu Sans");
    EXPECT_TRUE(g.graphSFROMAN.isEmpty());

    // A reset keeps the stored values but clears their flags.
    ResetGraphDefinition();
    EXPECT_EQ(g.graphTitles[itemTT], "\"");
    EXPECT_EQ(g.graphItemFlags[itemTT], 0);
    // The print title is not kept like the other titles: it is emptied, and its font, size and
    // style return to their defaults.
    EXPECT_TRUE(g.graphPTT.isEmpty());
    EXPECT_EQ(g.graphPTTF, "Arial CE");
    EXPECT_EQ(g.graphPTTFS, 8);
    EXPECT_EQ(g.graphPTTFT, 1);
    EXPECT_EQ(g.graphNS, 1);
    EXPECT_EQ(g.graphNP, 1);
    EXPECT_FALSE(g.graphGD.isTable());
    EXPECT_EQ(g.graphGD.lastPosition(), 10);
    // Only the unused entry 0 is left.
    EXPECT_EQ(g.graphLA2.size(), 1u);
    EXPECT_TRUE(g.graphSaved);
}

TEST_F(GraphDefinitionTest, DataFilesOfNumbers)
{
    testsupport::TempDir dir;
    // Line ends separate like commas. Blank lines and comment lines give nothing, and the commas
    // before 4 and after 5 add no entries, unlike a leading comma in a text list.
    const QString path = dir.write("podatki.dat", "1,2 ; c\r\n3\r\n\r\n;cela vrstica\r\n,4\r\n5,\r\n6");
    SetGraphItem("GD", "&" + path);
    EXPECT_EQ(numbers(g.graphGD, g.graphItemFlags[itemGD]), QStringList({"1", "2", "3", "4", "5", "6"}));

    ui::TestPrompter prompter;
    // The answer must be queued before the call that opens the box.
    prompter.answer(ui::vbOK);
    SetGraphItem("GD", "&" + dir.file("manjka.dat"));
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().text, "MANJKA PODATKOVA DATOTEKA: " + dir.file("manjka.dat"));
    EXPECT_EQ(prompter.last().title, "GRAF");
    EXPECT_EQ(prompter.last().style, ui::vbExclamation);
    // The missing file leaves the six numbers already read.
    EXPECT_EQ(g.graphItemFlags[itemGD], 6);
}

TEST(GraphTextRoutines, CommentsQuotesAndStyleLetters)
{
    // The cases fit one rule: only a semicolon after the last quote starts a comment. That is why
    // x;y followed by a quote stays whole.
    const struct {
        const char *line;
        const char *result;
    } comments[] = {
        {"  12, 13 ; opomba", "12, 13"},
        {"; vse", ""},
        {"  ;vse", ""},
        {"\"a;b\" ; c", "\"a;b\""},
        {"\"a;b\";\"c\"", "\"a;b\";\"c\""},
        {"x;y \"", "x;y \""},
        {"brez", "brez"},
    };
    for (const auto &c : comments)
        EXPECT_EQ(StripComment(QString::fromUtf8(c.line)), QString::fromUtf8(c.result)) << c.line;

    // One pair is removed, and only when both ends carry a quote; inner quotes stay.
    EXPECT_EQ(StripQuotes("\"abc\""), "abc");
    EXPECT_EQ(StripQuotes("\"\""), "");
    EXPECT_EQ(StripQuotes("\""), "\"");
    EXPECT_EQ(StripQuotes("\"a\"b\""), "a\"b");
    EXPECT_EQ(StripQuotes("a\""), "a\"");

    const char *letters[] = {"N", "B", "I", "BI", "U", "UI", "UB", "UBI"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FontStyleLetters(i), letters[i]);
}

} // namespace
