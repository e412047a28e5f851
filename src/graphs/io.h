#pragma once
// The one graph definition of the program (module IO): every chart is drawn from it. A writer
// resets it, fills it through the keyword language (SetGraphItem) and by writing some members
// directly, then has a window draw it (renderer.h). Item numbers 1..51 index graphItemFlags:
// 0/1 for a single value, the count of entries appended for a list.
//
//   auto &g = graphs::graph();
//   graphs::ResetGraphDefinition();
//   graphs::SetGraphItem("GT", "LINE");
//   graphs::SetGraphItem("LA", "2012/1,2012/2");
//   g.graphNS = 1; g.graphNP = 2; ...
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace graphs {

// A growable array of value slots, positions 0..last. Its storage size is kept apart from
// the count of entries (the item's flag). graphGD may be made a two-index table
// (0..last1, 0..last2) by its writers; reaching a table as a list, or a list as a table,
// raises error 9 as VB does.
class ValueArray {
public:
    ValueArray() = default;
    explicit ValueArray(int last) { resetList(last); }

    bool isTable() const { return table_; }
    // A new empty list with positions 0..last (none when last < 0).
    void resetList(int last);
    // The last position of the list (-1 when it has none); error 9 for a table.
    int lastPosition() const;
    // Extends the list to 0..last, keeping its values (a smaller last changes nothing).
    void extendList(int last);
    vb::Variant &at(int i);
    const vb::Variant &at(int i) const;

    // A new empty table with indexes 0..last1, 0..last2.
    void makeTable(int last1, int last2);
    int last1() const;
    int last2() const;
    // Grows the second index to 0..last2, keeping the values (the only index VB lets grow).
    void extendTable(int last2);
    vb::Variant &at(int i, int j);
    const vb::Variant &at(int i, int j) const;

private:
    void checkList() const;
    void checkTable() const;
    bool table_ = false;
    int rows_ = 0; // table: first index 0..rows_-1
    int cols_ = 0; // table: second index 0..cols_-1
    std::vector<vb::Variant> v_;
};

using TextList = std::vector<QString>; // positions 0..size-1

struct GraphDefinition {
    int16_t graphItemFlags[52] = {};
    vb::Variant graphColourItems[7];   // items 1..6
    QString graphTitles[10];           // items 7..9
    vb::Variant graphSettingItems[24]; // items 10..23 (13 and 14 unused)
    int16_t graphNP = 0;               // item 13
    int16_t graphNS = 0;               // item 14
    int16_t graphFontItems[40] = {};   // items 25..39
    ValueArray graphCD, graphED, graphGD, graphPD, graphSD, graphXD;
    TextList graphLA, graphLG, graphLA2;
    vb::Variant graphYMIN, graphYMAX, graphYTI;
    QString graphPTT, graphPBT;
    QString graphPTTF, graphPBTF;
    int16_t graphPTTFS = 0, graphPBTFS = 0;
    int16_t graphPTTFT = 0, graphPBTFT = 0;
    QString graphSFROMAN, graphSFMODERN, graphSFSWISS;
    bool graphSaved = false;
    QString currentGraphFile;

    // The value of series s at point p (both from 1) by the layout the signs of graphNS and
    // graphNP choose.
    const vb::Variant &value(int s, int p) const;
};

GraphDefinition &graph();
// The definition as the program starts with it (for tests).
void clearGraphDefinition();

// Item numbers of the lists and titles the writers reach directly.
enum Item : int {
    itemTT = 7, itemBT = 8, itemLT = 9, itemGT = 11, itemNP = 13, itemNS = 14,
    itemGD = 42, itemLA = 43, itemLG = 44, itemYMIN = 48, itemLA2 = 51,
};

// Most tokens a number list stores; its count stops there too.
constexpr int kMaxNumberListEntries = 31999;

// The font of both print titles in a reset definition.
struct PrintTitleFont {
    QString face;
    int16_t style = 0;
    int16_t size = 0;
};
PrintTitleFont startPrintTitleFont();

void ResetGraphDefinition();
// Applies one keyword with its value text. A key that is no keyword, and a value that is no
// word of a word item, change nothing. Overflow (error 6) of an integer item, of the room of
// GD and XD, and of a text list past 32767 entries reach the caller.
void SetGraphItem(const QString &key, const QString &value);
void SetItemValue(vb::Variant &slot, int item, const vb::Variant &value);
void SetItemValue(int16_t &slot, int item, const vb::Variant &value);
void SetItemNumber(vb::Variant &slot, int item, const QString &text);
void SetItemNumber(int16_t &slot, int item, const QString &text);
void SetItemText(QString &slot, int item, const QString &text);
void AppendNumberList(ValueArray &list, int room, int item, const QString &text);
void AppendTextList(TextList &list, int room, int item, const QString &text);
// A data file of numbers as one comma-separated list text; a missing file shows
// "MANJKA PODATKOVA DATOTEKA: " with the path and gives the empty text.
QString ReadDataFileAsList(const QString &path);
bool IsFontInstalled(const QString &face);
QString FontStyleLetters(int style);
QString StripQuotes(const QString &text);
QString StripComment(const QString &line);

// The tokens of a list text: "," separates and ";" ends the list outside quotes; apostrophes
// and double quotes open and close quoting and are dropped; inside double quotes an apostrophe
// is kept and two double quotes stand for one; character 1 stands for a double quote; blanks
// after a "," are skipped. At most `limit` tokens are returned (-1: all); `total` receives how
// many the text holds.
std::vector<QString> listTokens(const QString &text, int limit = -1, int *total = nullptr);

// The value text of the chart type word that stores `stored` (a type read as "LINE" is written
// as "LINE", so that it reads back as the same type); the plain number for a code no word has.
QString GraphTypeWord(const vb::Variant &stored);
// A text list entry as written to a definition file, quoted when it would otherwise not read
// back whole (a separator, a quote, surrounding blanks, or no text at all).
QString QuotedListEntry(const QString &entry);
// A single text value (a title) as written to a definition file, so that the comment rule and
// the removal of one pair of quotes give it back unchanged.
QString QuotedTextValue(const QString &value);

} // namespace graphs
