// Rich text: reading RTF into a document, writing it back, and inputs that are damaged.
#include "platform/rtf/rtf.h"
#include "support/testsupport.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// A stretch of text that has one character format throughout.
struct TextRun {
    QString text;
    QTextCharFormat format;
};

// Qt keeps text of differing formats in separate fragments, so the number of runs shows where the
// formatting changes inside a paragraph.
std::vector<TextRun> runsOf(const QTextBlock &b)
{
    std::vector<TextRun> out;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

// Gives an empty string when no family is set, so two runs without a font compare as equal.
QString family(const QTextCharFormat &f)
{
    const QStringList l = f.fontFamilies().toStringList();
    return l.isEmpty() ? QString() : l.first();
}

// Qt returns an invalid block for a number out of range, so callers check blockCount first.
QTextBlock block(const QTextDocument &doc, int n)
{
    return doc.findBlockByNumber(n);
}

// A letter as a word processor of the region writes it.
const QByteArray kLetter =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238{\\*\\panose 020b0604020202020204}Arial CE;}"
    "{\\f1\\froman\\fcharset238 Times New Roman CE;}}\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\n"
    "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Dopis}{\\author Nekdo}}\n"
    "{\\header \\pard\\plain Glava strani\\par}\n"
    "\\pard\\qc\\f0\\fs28\\b Spo\\'9atovani \\'8e\\'e8\\b0 !\\par\n"
    "\\pard\\li720\\fi-360\\ri360\\sb120\\sa240\\tx1440\\tqr\\tx5760\\tqc\\tx7200\\f1\\fs20 "
    "Ena\\tab {\\i dve}\\tab {\\cf1 tri}{\\ul  \\uc1\\u268?rta}\\line nova vrsta\\par\n"
    "\\pard\\qj {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} konec {\\*\\neznano {x} y}\\par\n"
    "}";

TEST(RtfRead, TextFormatsAndParagraphs)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(kLetter, doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.complete);
    // At least three, because the \par that ends the last paragraph may open an empty one after
    // it.
    ASSERT_GE(doc.blockCount(), 3);

    const QTextBlock b0 = block(doc, 0);
    // The hex bytes are read as Windows-1250: 9a is š, 8e is Ž and e8 is č. The blank after \b0
    // only ends the control word, so none appears before the exclamation mark.
    EXPECT_EQ(b0.text(), QString::fromUtf8("Spoštovani Žč!"));
    // The mask drops the vertical flags, which would otherwise make the comparison fail for a
    // reason unrelated to \qc.
    EXPECT_EQ(b0.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const auto r0 = runsOf(b0);
    // \b0 comes just before the "!", which therefore makes a second run.
    ASSERT_EQ(r0.size(), 2u);
    EXPECT_EQ(r0[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r0[1].format.fontWeight(), QFont::Normal);
    // The font table's names lay out in the families of our table, never the machine's aliases;
    // the name itself is kept for writing back.
    EXPECT_EQ(family(r0[0].format), "Liberation Sans");
    EXPECT_EQ(r0[0].format.stringProperty(rtf::kFaceNameProperty), "Arial CE");
    EXPECT_EQ(QFontInfo(r0[0].format.font()).family(), "Liberation Sans");
    // \fs counts half points, so \fs28 is 14 points.
    EXPECT_EQ(r0[0].format.fontPointSize(), 14);

    const QTextBlock b1 = block(doc, 1);
    EXPECT_EQ(b1.text(), QString::fromUtf8("Ena\tdve\ttri Črta") + QChar::LineSeparator + "nova vrsta");
    const QTextBlockFormat f1 = b1.blockFormat();
    // Twips are divided by 15, which is 96 units to the inch: 720 becomes 48 and the first-line
    // indent of -360 becomes -24.
    EXPECT_DOUBLE_EQ(f1.leftMargin(), 720 / 15.0);
    EXPECT_DOUBLE_EQ(f1.textIndent(), -360 / 15.0);
    EXPECT_DOUBLE_EQ(f1.rightMargin(), 360 / 15.0);
    EXPECT_DOUBLE_EQ(f1.topMargin(), 120 / 15.0);
    EXPECT_DOUBLE_EQ(f1.bottomMargin(), 240 / 15.0);
    const QList<QTextOption::Tab> tabs = f1.tabPositions();
    // \tqr and \tqc set the kind of the next \tx only, so the stop at 1440, with nothing before
    // it, is a left tab.
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_DOUBLE_EQ(tabs[0].position, 1440 / 15.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 5760 / 15.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(tabs[2].type, QTextOption::CenterTab);
    for (const TextRun &run : runsOf(b1)) {
        // \f1 and \fs20 are set before the inner groups, which inherit them, so every run has to
        // show the same font and size while italic, colour and underline stay inside their own
        // braces.
        EXPECT_EQ(family(run.format), "Liberation Serif") << run.text.toStdString();
        EXPECT_EQ(run.format.stringProperty(rtf::kFaceNameProperty), "Times New Roman CE");
        EXPECT_EQ(run.format.fontPointSize(), 10);
        if (run.text == "dve") {
            EXPECT_TRUE(run.format.fontItalic());
        }
        if (run.text == "tri") {
            EXPECT_EQ(run.format.foreground().color(), QColor(255, 0, 0));
        }
        if (run.text.contains(QString::fromUtf8("Črta"))) {
            EXPECT_TRUE(run.format.fontUnderline());
        }
    }

    const QTextBlock b2 = block(doc, 2);
    // A field gives its result, the 7, and not its PAGE instruction. The starred group with an
    // unknown word vanishes together with the group nested in it.
    EXPECT_EQ(b2.text(), "7 konec ");
    EXPECT_EQ(b2.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_FALSE(doc.toPlainText().contains("Glava")) << "the header is not body text";
    EXPECT_FALSE(doc.toPlainText().contains("Dopis"));
}

TEST(RtfRead, CodePagesAndUnicodeFallbacks)
{
    struct Case {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1\\ansi \\'9a\\'9e\\'e8\\'8a\\'8e\\'c8}", QString::fromUtf8("šžčŠŽČ")},          // default 1250
        {"{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'80}", QString::fromUtf8("é€")},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 A;}}\\f0 \\'9a}", QString::fromUtf8("š")},
        {"{\\rtf1 \\u269\\'63x}", QString::fromUtf8("čx")},                 // one fallback byte dropped
        {"{\\rtf1 \\uc2\\u269 cc x}", QString::fromUtf8("č x")},            // two fallback characters
        {"{\\rtf1 \\uc0\\u269 x}", QString::fromUtf8("čx")},
        {"{\\rtf1 \\u-3913?}", QString(QChar(0xF0B7))},                   // negative: above 32767
        {"{\\rtf1 a\\{b\\}c\\\\d\\~e}", QString("a{b}c\\d") + QChar::Nbsp + "e"},
        {"{\\rtf1 a\\-b\\emdash c}", QString("ab") + QChar(0x2014) + "c"},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc).ok) << c.rtf.constData();
        // The raw text is compared because toPlainText turns a no-break space into an ordinary
        // one, which would hide what \~ gave.
        EXPECT_EQ(doc.toRawText(), c.text) << c.rtf.constData();
    }
}

// Compares what a user would see: text, font, size, weight, italic, underline, colour, tabs and
// horizontal alignment. Margins and indents are not compared, so a true result says nothing about
// them.
bool sameRuns(const QTextDocument &a, const QTextDocument &b)
{
    // Equal counts come first, since the loop uses one index for the blocks of both documents.
    if (a.blockCount() != b.blockCount())
        return false;
    for (int i = 0; i < a.blockCount(); ++i) {
        const auto ra = runsOf(block(a, i));
        const auto rb = runsOf(block(b, i));
        if (ra.size() != rb.size())
            return false;
        for (size_t k = 0; k < ra.size(); ++k) {
            const QTextCharFormat &fa = ra[k].format, &fb = rb[k].format;
            // Colours are compared by value, and a format without a foreground reports black. A
            // run with no colour therefore equals one that is explicitly black.
            if (ra[k].text != rb[k].text || family(fa) != family(fb) || fa.fontPointSize() != fb.fontPointSize()
                || fa.fontWeight() != fb.fontWeight() || fa.fontItalic() != fb.fontItalic()
                || fa.fontUnderline() != fb.fontUnderline()
                || fa.foreground().color().rgb() != fb.foreground().color().rgb())
                return false;
        }
        if (block(a, i).blockFormat().tabPositions() != block(b, i).blockFormat().tabPositions())
            return false;
        if ((block(a, i).blockFormat().alignment() & Qt::AlignHorizontal_Mask)
            != (block(b, i).blockFormat().alignment() & Qt::AlignHorizontal_Mask))
            return false;
    }
    return true;
}

TEST(RtfRoundTrip, ReadWriteReadKeepsTextAndFormats)
{
    QTextDocument first;
    ASSERT_TRUE(rtf::read(kLetter, first).ok);
    const QByteArray written = rtf::write(first);
    QTextDocument second;
    const rtf::ReadResult r = rtf::read(written, second);
    // Complete matters as much as ok here: what the writer produces must also have its braces
    // balanced.
    ASSERT_TRUE(r.ok && r.complete) << written.constData();
    EXPECT_EQ(second.toPlainText(), first.toPlainText());
    EXPECT_TRUE(sameRuns(first, second)) << written.constData();
    // Slovenian letters travel as Windows-1250 bytes, others as \u.
    EXPECT_TRUE(written.contains("\\'9a")) << written.constData();
    EXPECT_TRUE(written.contains("\\ansicpg1250"));
    // The font table keeps the names it was read with.
    EXPECT_TRUE(written.contains("Arial CE;")) << written.constData();
    EXPECT_TRUE(written.contains("Times New Roman CE;")) << written.constData();
    EXPECT_FALSE(written.contains("Liberation")) << written.constData();
}

TEST(RtfRoundTrip, DocumentBuiltInCode)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontFamilies(QStringList{"DejaVu Sans"});
    bold.setFontPointSize(9);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0, 128, 0));
    // Braces and the backslash are RTF's own syntax, so this text survives only if the writer
    // escapes them.
    c.insertText("Naslov {z oklepaji} in \\", bold);
    QTextBlockFormat bf;
    // 250.5 units are 3757.5 twips, which a whole number cannot hold; hence the tolerance of one
    // twip, 1/15 of a unit, in the last check.
    bf.setTabPositions({QTextOption::Tab(100, QTextOption::LeftTab), QTextOption::Tab(250.5, QTextOption::RightTab)});
    c.insertBlock(bf);
    QTextCharFormat plain;
    plain.setFontFamilies(QStringList{"DejaVu Serif"});
    // Ω and ∑ are not in Windows-1250 while đ and Đ are, so one run needs both ways of writing a
    // letter.
    c.insertText(QString::fromUtf8("a\tb\tΩ ∑ đĐ"), plain);
    // Leaves an empty last paragraph, which has to come back as the third block.
    c.insertBlock();

    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf::write(doc), back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    ASSERT_EQ(back.blockCount(), 3);
    const auto r0 = runsOf(block(back, 0));
    ASSERT_EQ(r0.size(), 1u);
    EXPECT_EQ(r0[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r0[0].format.foreground().color(), QColor(0, 128, 0));
    const QList<QTextOption::Tab> tabs = block(back, 1).blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_NEAR(tabs[1].position, 250.5, 1 / 15.0); // kept to the twip
}

// U+FFFC typed as text travels through a write and a read like any other character; an embedded
// picture, which stands in the text as the same character, writes no text.
TEST(RtfRoundTrip, TheObjectReplacementCharacterTypedAsTextIsKept)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QString::fromUtf8("pred ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" za"));
    c.insertBlock();
    QTextImageFormat picture;
    picture.setName(QStringLiteral("slika.png"));
    // The picture's character carries an image format and the typed one does not. That is how the
    // two can be told apart, as their text is the same.
    c.insertImage(picture);
    c.insertText(QStringLiteral("po sliki"));
    const QByteArray written = rtf::write(doc);
    QTextDocument back;
    ASSERT_TRUE(rtf::read(written, back).ok) << written.constData();
    // The picture must leave nothing behind, yet the paragraph around it has to stay, so there are
    // still two blocks.
    ASSERT_EQ(back.blockCount(), 2);
    EXPECT_EQ(block(back, 0).text(), QString::fromUtf8("pred ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" za"))
        << written.constData();
    EXPECT_EQ(block(back, 1).text(), QStringLiteral("po sliki")) << written.constData();
}

// Every run keeps its own bold, italic, underline, font, size and colour through a write and a
// read, whatever the run or the paragraph mark before it carried: a plain black line typed after
// a bold blue signature stays plain and black.
TEST(RtfRoundTrip, EachRunKeepsAllItsProperties)
{
    // One run to type and to find again. The newParagraph flag says whether it starts a paragraph
    // or goes on in the current one.
    struct Run {
        const char *text;
        bool bold, italic, underline;
        const char *family;
        double size;
        QColor colour; // invalid: the default colour
        bool newParagraph;
    };
    // Runs that follow each other within a paragraph differ in at least one property. If two were
    // alike, Qt could join them into one fragment and the count below would no longer match the
    // table.
    const Run runs[] = {
        {"Lep pozdrav,", true, false, false, "DejaVu Sans", 12, QColor(0, 0, 255), false},
        {"Janez Novak, direktor", true, true, false, "DejaVu Sans", 12, QColor(0, 0, 255), true},
        {"navadna vrstica", false, false, false, "DejaVu Sans", 10, QColor(), true},
        {" podčrtano", false, false, true, "DejaVu Serif", 10, QColor(), false},
        {" rdeče ležeče", false, true, false, "DejaVu Serif", 14, QColor(200, 0, 0), false},
        {" spet navadno", false, false, false, "DejaVu Sans", 10, QColor(), false},
        {"krepko", true, false, false, "DejaVu Sans Mono", 8, QColor(), true},
        {"zadnja", false, false, false, "DejaVu Sans", 10, QColor(), true},
    };
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat previous;
    bool first = true;
    for (const Run &r : runs) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{QString::fromLatin1(r.family)});
        f.setFontPointSize(r.size);
        f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(r.italic);
        f.setFontUnderline(r.underline);
        // With no valid colour the property is left unset instead of being set to black, so the
        // run has the document's default.
        if (r.colour.isValid())
            f.setForeground(r.colour);
        if (r.newParagraph && !first)
            c.insertBlock(QTextBlockFormat(), previous); // the new paragraph's mark carries the last run's format
        // Each run gets a complete format, so nothing is inherited from the text before it while
        // the document is built.
        c.insertText(QString::fromUtf8(r.text), f);
        previous = f;
        first = false;
    }
    QTextDocument back;
    const QByteArray written = rtf::write(doc);
    ASSERT_TRUE(rtf::read(written, back).ok);
    std::vector<TextRun> got;
    // Collects the runs of all paragraphs into one list, in the order of the table, so that both
    // can be walked with one index.
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (const TextRun &t : runsOf(b))
            got.push_back(t);
    ASSERT_EQ(got.size(), std::size(runs)) << written.constData();
    for (size_t i = 0; i < got.size(); ++i) {
        const Run &r = runs[i];
        const QTextCharFormat &f = got[i].format;
        SCOPED_TRACE(r.text);
        EXPECT_EQ(got[i].text, QString::fromUtf8(r.text));
        // The threshold accepts any bold weight, not just the exact number that was set.
        EXPECT_EQ(f.fontWeight() >= QFont::DemiBold, r.bold);
        EXPECT_EQ(f.fontItalic(), r.italic);
        EXPECT_EQ(f.fontUnderline(), r.underline);
        EXPECT_EQ(family(f), QString::fromLatin1(r.family));
        EXPECT_DOUBLE_EQ(f.fontPointSize(), r.size);
        // A run counts as coloured only if it has a visible foreground other than black, so a
        // reader may give the default either as no colour or as explicit black.
        const bool coloured = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                              && f.foreground().color() != QColor(Qt::black);
        EXPECT_EQ(coloured, r.colour.isValid());
        if (r.colour.isValid()) {
            EXPECT_EQ(f.foreground().color(), r.colour);
        }
    }
}

// In RTF \titlepg gives the first page a header and footer of its own, so a number placed in
// \footer starts on the page after it.
TEST(RtfWrite, PageNumbersInTheFooterNotOnTheFirstPage)
{
    QTextDocument doc;
    doc.setPlainText("x");
    const QByteArray plain = rtf::write(doc);
    EXPECT_FALSE(plain.contains("\\footer"));
    const QByteArray numbered = rtf::write(doc, {true, true});
    EXPECT_TRUE(numbered.contains("\\titlepg"));
    EXPECT_TRUE(numbered.contains("{\\footer"));
    // A PAGE field, not a fixed digit, so that the program showing the file fills in each page's
    // number.
    EXPECT_TRUE(numbered.contains("\\fldinst PAGE"));
    // The footer is no body text when read back.
    QTextDocument back;
    ASSERT_TRUE(rtf::read(numbered, back).ok);
    EXPECT_EQ(back.toPlainText(), "x");
}

// Three outcomes are told apart. Input that does not begin as RTF is refused; input that stops
// early is ok but not complete and keeps the text read so far; odd but closed input is complete,
// with the parts that make no sense skipped.
TEST(RtfRead, DamagedInputEndsCleanly)
{
    struct Case {
        const char *name;
        // Some inputs need a closer look. In "bin" the three raw bytes after \bin3 are "{}\", so
        // the b that follows is plain text. In "huge uc" the fallback count exceeds what is left,
        // so "bcd" is dropped. "nul bytes" passes its length, 11, because a C string would end at
        // the zero.
        QByteArray rtf;
        bool ok;
        // False when the input ends before the first group is closed. Text after that closing
        // brace, as in "extra closing", is ignored and does not count against it.
        bool complete;
        QString text; // what is read, when ok
    } cases[] = {
        {"empty", "", false, false, ""},
        {"not rtf", "Navadno besedilo", false, false, ""},
        {"html", "<html>{\\rtf1}</html>", false, false, ""},
        {"cut in text", "{\\rtf1 Za\\'e8etek besedila", true, false, QString::fromUtf8("Začetek besedila")},
        {"cut in a group", "{\\rtf1 ab{\\b cd", true, false, "abcd"},
        {"cut after backslash", "{\\rtf1 ab\\", true, false, "ab"},
        {"cut in hex", "{\\rtf1 ab\\'4", true, false, "ab"},
        {"bad hex", "{\\rtf1 a\\'zzb}", true, true, "ab"},
        {"cut in word", "{\\rtf1 ab\\pa", true, false, "ab"},
        {"cut in font table", "{\\rtf1{\\fonttbl{\\f0 Ari", true, false, ""},
        {"extra closing", "{\\rtf1 ab}}}}cd", true, true, "ab"},
        {"huge numbers", "{\\rtf1\\fs999999999999999999999\\li-99999999999 \\cf77 \\f12345 x}", true, true, "x"},
        {"huge uc", "{\\rtf1\\uc2147483647\\u65 bcd}", true, true, "A"},
        {"long word", "{\\rtf1\\" + QByteArray(5000, 'a') + " x}", true, true, "x"},
        {"bin past end", "{\\rtf1 a\\bin999999 xyz}", true, false, "a"},
        {"bin", "{\\rtf1 a\\bin3 {}\\b}", true, true, "ab"},
        {"unknown starred", "{\\rtf1 a{\\*\\xyz {b}{\\c}d}e}", true, true, "ae"},
        {"unknown word", "{\\rtf1 a\\qwerty5 b}", true, true, "ab"},
        {"colour out of table", "{\\rtf1{\\colortbl;\\red1;}\\cf9 a}", true, true, "a"},
        {"deep nesting", "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}", true, true, "x"},
        {"deep unclosed", "{\\rtf1 " + QByteArray(200000, '{') + "x", true, false, "x"},
        {"nul bytes", QByteArray("{\\rtf1 a\0b}", 11), true, true, QString("a") + QChar(0) + "b"},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        // Text from before the read, which shows whether the document was replaced or left alone.
        doc.setPlainText("prejšnje");
        const rtf::ReadResult r = rtf::read(c.rtf, doc);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.complete, c.complete) << c.name;
        // An incomplete read also has to give a reason, even though ok is true.
        if (!r.ok || !r.complete) {
            EXPECT_FALSE(r.error.isEmpty()) << c.name;
        }
        if (c.ok)
            EXPECT_EQ(doc.toPlainText(), c.text) << c.name;
        else
            EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("prejšnje")) << c.name << ": a refused input leaves the document";
    }
}

TEST(RtfRead, RandomBytesNeverHang)
{
    // The seed is fixed, so each run of the test sees the same 300 inputs and a failure can be
    // repeated.
    QRandomGenerator gen(20250512);
    // Mostly characters with a meaning in RTF, so that groups, control words, hex and numbers come
    // up often. About one character in four is drawn from all 256 byte values instead.
    const QByteArray alphabet = "{}\\'*abu0123456789- \r\nxf;";
    for (int n = 0; n < 300; ++n) {
        // Begins with a proper header, so the input is always accepted as RTF. What follows may
        // leave it incomplete, which is why only ok is checked.
        QByteArray s = "{\\rtf1 ";
        const int len = gen.bounded(400);
        for (int i = 0; i < len; ++i)
            s += gen.bounded(4) == 0 ? static_cast<char>(gen.bounded(256)) : alphabet.at(gen.bounded(alphabet.size()));
        QTextDocument doc;
        EXPECT_TRUE(rtf::read(s, doc).ok);
    }
}

TEST(RtfFile, UnwritableFolderLeavesNothing)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    doc.setPlainText("x");
    for (const QString &folder : testsupport::unwritableFolders(dir)) {
        QString error;
        // Failure is reported by the return value together with a message; the checks after it
        // make sure no partial file remains.
        EXPECT_FALSE(rtf::writeFile(folder + "/a.rtf", doc, {}, &error)) << folder.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + "/a.rtf"));
        // A path in this list need not be a directory, and only a directory can be listed. Hidden
        // and system files are included so that a leftover temporary file would show up too.
        if (QFileInfo(folder).isDir()) {
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        }
    }

    QString error;
    // The same document in an ordinary folder must be written, which shows that the failures above
    // came from the folders.
    ASSERT_TRUE(rtf::writeFile(dir.file("b.rtf"), doc, {}, &error));
    QTextDocument back;
    const rtf::ReadResult r = rtf::readFile(dir.file("b.rtf"), back);
    EXPECT_TRUE(r.ok && r.complete);
    EXPECT_EQ(back.toPlainText(), "x");
    // A file that does not exist gives ok false, just like input that is not RTF.
    EXPECT_FALSE(rtf::readFile(dir.file("ni.rtf"), back).ok);
}

} // namespace

// A font chosen by name in an editor lays out in our table's family and is written by its name;
// a family set later over it wins.
TEST(RtfFaces, AChosenNameLaysOutInOurFamilyAndIsWrittenBack)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    rtf::setFace(f, QStringLiteral("Courier New CE"));
    // QFontInfo reports the font Qt really picked, not the one asked for, so this needs the
    // Liberation fonts on the machine.
    EXPECT_EQ(QFontInfo(f.font()).family(), "Liberation Mono");
    EXPECT_EQ(rtf::faceName(f), "Courier New CE");
    c.insertText(QStringLiteral("koda"), f);
    // The copy also takes over the stored name "Courier New CE". Once the family is replaced,
    // faceName must no longer return that name, or the second run would be written in the wrong
    // font.
    QTextCharFormat other = f;
    other.setFontFamilies(QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(rtf::faceName(other), "DejaVu Serif");
    c.insertText(QStringLiteral(" drugo"), other);
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("Courier New CE;")) << written.constData();
    EXPECT_TRUE(written.contains("DejaVu Serif;")) << written.constData();
    // The family used for layout is a local substitute and must not reach the file, where other
    // programs look for the chosen name.
    EXPECT_FALSE(written.contains("Liberation Mono")) << written.constData();
}
