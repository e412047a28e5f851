#pragma once
// The state of the report engine: one record per report printer window, shared by the section
// interpreter, the evaluator and the layout routines. The run driver sets the output, the
// definition and the counters before it calls them; the layout keeps its column table here.
//
// What the engine needs from around it comes through small interfaces, so that a run works
// without any window: the print dialog's choices (DialogChoices), the preview window
// (PreviewCanvas), raw printer output (RawOutput), rich-text blocks (RichTextOutput) and the
// export channel (ExportSink).
#include "report/handover.h"
#include "report/surface.h"
#include "platform/text/textkey.h"
#include "platform/vb/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace report {

// The print dialog's controls the engine reads: the page range ("Od strani", "Do strani"),
// the landscape option "Ležeče" and the "150%" box.
class DialogChoices {
public:
    virtual ~DialogChoices() = default;
    virtual QString Stranod() const = 0;
    virtual QString Strando() const = 0;
    virtual bool Lezece() const = 0;
    virtual bool Check1() const = 0;
};

// Fixed choices, for runs without the dialog (tests, benchmarks, callers that print directly).
class FixedChoices : public DialogChoices {
public:
    QString from = QStringLiteral("1");
    QString to = QStringLiteral("99999");
    bool landscape = false;
    bool enlarged = false;
    QString Stranod() const override { return from; }
    QString Strando() const override { return to; }
    bool Lezece() const override { return landscape; }
    bool Check1() const override { return enlarged; }
};

// The preview window as a run sees it. The run draws on `picture` and hands finished pages over;
// the window shows them. The canvas is shared: a window closed during a run leaves the picture
// alive until the run ends.
struct PreviewCanvas {
    std::shared_ptr<Surface> picture; // Picture1
    int pageCount = 0;                // maximum of the page scroller Strani
    QString label = QStringLiteral("0"); // caption of Label1
    // Called after the page count or the label changed (the window updates its controls).
    std::function<void()> changed;
};

// Raw bytes for text printers driven by escape codes.
class RawOutput {
public:
    virtual ~RawOutput() = default;
    // The characters of `codes` as bytes to the printer (nothing in preview).
    virtual void SendRawBytes(const QString &codes, bool close) = 0;
    // The text as Windows-1250 bytes to the raw print job; `last` ends the job.
    virtual void RawSpoolWrite(const QString &text, bool last) = 0;
};

struct EngineState;

// Rich-text blocks of a section (the "RTF" mode).
class RichTextOutput {
public:
    virtual ~RichTextOutput() = default;
    // Prints the block at the pen, flowing over pages, keeping `zkonec` lines free at the foot.
    virtual void RTFtisk(EngineState &st, const QString &rtf, int zkonec) = 0;
    // Prints the block once into the frame from the pen to the edges maxh (bottom), maxw (right).
    virtual void PrintRTFOKVIR(EngineState &st, const QString &rtf, double maxh, double maxw) = 0;
};

// The export channel of XSEKCIJA: a CSV file or a spreadsheet.
class ExportSink {
public:
    virtual ~ExportSink() = default;
    virtual void writeCsvLine(const QString &line) = 0;
    virtual void addSheet() = 0;
    virtual void writeCell(int row, const QString &text) = 0; // column A
};

// The report's base font.
struct FontSpec {
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

constexpr int kRecordsetSlots = 51;

// Thrown by the run when a text would stand off the paper because of a choice made in the print
// window (the left margin typed, or an orientation other than the definition's): the run ends
// with nothing printed.
struct LayoutRefused {
    enum class Edge { Left, Top, Right, Bottom };
    Edge edge = Edge::Right;
    bool byMargin = true; // the margin typed put it there; else the orientation chosen
};

struct EngineState {
    // --- output ---
    std::shared_ptr<Surface> outputTarget; // the printer, or the preview picture
    QString outputDevice = QStringLiteral("PRINTER"); // "PRINTER" or "ZASLON"
    // The printer of the run: its page size counts also while the output is the preview.
    std::shared_ptr<Surface> printer;
    std::shared_ptr<PreviewCanvas> preview;
    PreviewPage pageCommands;          // entries of the preview page being drawn
    std::shared_ptr<DialogChoices> choices;
    std::shared_ptr<RawOutput> raw;
    std::shared_ptr<RichTextOutput> richText;
    std::shared_ptr<ExportSink> excelApp;
    int excelRow = 0;
    bool csvOutput = false;
    // The printer while a later copy of a run draws its sheets before the page range: the
    // printer holds the earlier copies, and those sheets go to a surface that keeps nothing.
    std::shared_ptr<Surface> heldPrinter;
    // Lets pending window events run (page ends, after each page drawn for the preview).
    std::function<void()> yield;
    // Shows a text in the progress window of the run ("Stran: 3"); unset when none is shown.
    std::function<void(const QString &)> showProgress;

    // --- definition and counters ---
    QString definitionFile;
    int pageNumber = 0;   // the printed page number (#STRAN#)
    int sheetNumber = 1;  // the physical sheet, tested against the page range
    int headerCount = 0;
    bool inHeader = false;
    int bodyCopies = 1;
    int bodyLevel = 0;

    // --- data ---
    std::array<std::shared_ptr<db::Recordset>, kRecordsetSlots> recordsets;
    std::shared_ptr<db::Recordset> groupRecordset;
    bool inGroup = false;
    std::shared_ptr<db::Recordset> companyRecordset;
    // The export: the section a condition of the body printed the current record's line with in
    // place of its columns ("NEPOLJA"); the record's value line is written from its texts.
    QString exportLineSection;
    // The export: while set, the texts the head sections of a record place by position (not at
    // a column) are gathered here: they name whose rows follow (a cost centre, a partner, a
    // document).
    QStringList *exportHeadTexts = nullptr;
    // The sections run while the head texts are gathered (the texts they place at columns are
    // the head's own figures: a document's totals above its lines).
    QStringList exportHeadSections;
    // The export: the value rows written and the cells of them that held something; a request
    // whose rows hold nothing (every item left out) is no export of figures.
    long exportValueRows = 0;
    long exportFilledCells = 0;

    // --- text output ---
    QString codePage;
    bool rawMode = false;
    bool rawXp = false;
    bool rawApi = false;
    FontSpec documentFont;
    bool rtfPrinting = false;
    // Rich text printed character by character with the output's own text calls (fax set-ups).
    bool softRtf = false;
    QString savedFontName;
    double savedFontSize = 0;
    bool savedFontBold = false;
    bool progressHidden = true;

    // --- layout ---
    double widthFactor = 1.0;
    double heightFactor = 1.0;
    int pageEndReserve = 12;
    double separatorTop = 0;
    double rowBottom = 0;
    double textTopY = 0;
    // From a level's column headers to the end of its record loop: a page break inside a
    // rich-text block prints the column headers again.
    bool inItemBody = false;
    // The last page of the dialog's range is done: the run ends without counting as stopped.
    bool rangeEnded = false;
    // The column table of the current column section (index 0 unused).
    std::vector<int> columnWidths;
    std::vector<QString> columnHeaders;
    std::vector<vb::Variant> columnSums;
    std::vector<double> columnLeft, columnRight, columnCenter;
    int columnGap = 0;
    int tableWidth = 0;
    double tableOffsetX = 0;
    // The left margin typed in the print window, in mm (0: none). It moves the page's origin to
    // the right (to the left when below 0).
    double userMarginMm = 0;
    // The print window's orientation is not the definition's: the layout follows the sheet
    // printed.
    bool pageTurned = false;
    QString overflowMode = QStringLiteral("NE");
    // The same, as the cells test it with every text.
    enum class Overflow { None, Font, Cut, Lines, LinesAtBlanks, Wrap } overflow = Overflow::None;
    void setOverflowMode(const QString &mode)
    {
        overflowMode = mode.toUpper();
        overflow = overflowMode == QLatin1String("FONT")   ? Overflow::Font
                   : overflowMode == QLatin1String("DA")   ? Overflow::Cut
                   : overflowMode == QLatin1String("LFC")  ? Overflow::Lines
                   : overflowMode == QLatin1String("LFCB") ? Overflow::LinesAtBlanks
                   : overflowMode == QLatin1String("LF")   ? Overflow::Wrap
                                                           : Overflow::None;
    }
    const QString lineBreak = QStringLiteral("\r\n");

    // --- engine bookkeeping ---
    int sectionDepth = 0;         // nested SEKCIJA / XSEKCIJA calls
    QString checkedDefinition;    // the definition file found sound in this run
    // The keys of the definition read so far in this run, while the run holds the definition
    // in memory (definitionHeld): it does not change until the run ends, and a run reads the
    // same keys for every row. They are kept by the hash of section and key (a look-up then
    // compares whole numbers, and the two names once at the end); a pair of the same hash is
    // read again and takes the place. The sections asked about are kept the same way.
    struct HeldKey {
        QString section, key, value;
    };
    struct HeldSection {
        QString name;
        bool present = false;
    };
    struct HeldKeyLine {
        QString section, key;
        bool present = false;
    };
    bool definitionHeld = false;
    mutable QHash<size_t, HeldKey> definitionValues;
    mutable QHash<size_t, HeldSection> definitionSections;
    mutable QHash<size_t, HeldKeyLine> definitionKeyLines;

    bool toScreen() const { return outputDevice == QLatin1String("ZASLON"); }
    Surface &out() const { return *outputTarget; }
    Surface &printerSurface() const { return printer ? *printer : *outputTarget; }
    const DialogChoices &dialog() const;
    int columnCount() const { return columnWidths.empty() ? 0 : int(columnWidths.size()) - 1; }
    // Back to the state of a window just loaded (the output and services are kept).
    void resetForRun();
};

} // namespace report
