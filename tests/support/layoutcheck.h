#pragma once
// The layout check of a printed report: the words of a PDF (pdftotext -bbox) and its drawn
// lines (pdftocairo -svg) read back, and the faults a reader of the paper would see: two texts
// printed over each other or run together, a text crossed by a rule, and anything outside the
// printable area.
//
// What the print surfaces draw is recorded as well (every text with its rectangle, its font and
// the cell it was drawn in): a test program that includes this header records it, and the check
// of a PDF first checks the recorded texts of the document written to that file. The PDF read
// back confirms what the record shows.
// Header only: it needs Qt, the poppler tools and the print surface's layout record.
#include "platform/print/layoutrecord.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace testsupport {

// A box in points from the top left corner of its page.
struct PdfBox {
    int page = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QString text; // empty for a drawn line
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

struct PdfLayout {
    QList<QSizeF> pages; // points
    QList<PdfBox> words;
    QList<PdfBox> rules; // drawn lines (a rule is a box of no or little width or height)
    // The words of page `page` (0-based) joined line by line, for messages.
    QStringList pageWords(int page) const
    {
        QStringList out;
        for (const PdfBox &w : words)
            if (w.page == page)
                out << w.text;
        return out;
    }
};

namespace layoutdetail {

inline double attr(const QString &tag, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"([-0-9.eE]+)\"").arg(name));
    const auto m = re.match(tag);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// An affine matrix as SVG writes it: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    QPointF map(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    Matrix then(const Matrix &o) const // this first, then o
    {
        Matrix r;
        r.a = o.a * a + o.c * b;
        r.b = o.b * a + o.d * b;
        r.c = o.a * c + o.c * d;
        r.d = o.b * c + o.d * d;
        r.e = o.a * e + o.c * f + o.e;
        r.f = o.b * e + o.d * f + o.f;
        return r;
    }
};

inline Matrix parseTransform(const QString &tag)
{
    Matrix m;
    static const QRegularExpression re(QStringLiteral("transform=\"matrix\\(([^)]*)\\)\""));
    const auto hit = re.match(tag);
    if (hit.hasMatch()) {
        const QStringList v = hit.captured(1).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
        if (v.size() == 6) {
            m.a = v[0].toDouble();
            m.b = v[1].toDouble();
            m.c = v[2].toDouble();
            m.d = v[3].toDouble();
            m.e = v[4].toDouble();
            m.f = v[5].toDouble();
        }
    }
    return m;
}

// The straight strokes of an SVG page: each "M x y L x y ..." segment of a stroked path.
inline void readRules(const QString &svgFile, int page, QList<PdfBox> &rules)
{
    QFile f(svgFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString svg = QString::fromUtf8(f.readAll());
    // Groups may carry transforms of their own; cairo writes the page's lines as paths at the top
    // level or inside a clip group without a transform, so a path's own transform is enough here.
    static const QRegularExpression pathRe(QStringLiteral("<path [^>]*>"));
    static const QRegularExpression dRe(QStringLiteral("\\bd=\"([^\"]*)\""));
    static const QRegularExpression tokRe(QStringLiteral("([MLHVZCmlhvzc])|(-?[0-9.]+(?:e-?[0-9]+)?)"));
    for (auto it = pathRe.globalMatch(svg); it.hasNext();) {
        const QString tag = it.next().captured(0);
        if (!tag.contains(QLatin1String("stroke")) || tag.contains(QLatin1String("stroke:none")))
            continue;
        if (tag.contains(QLatin1String("fill-rule")) && !tag.contains(QLatin1String("fill:none")) &&
            !tag.contains(QLatin1String("fill=\"none\"")))
            continue; // a glyph or a filled shape
        const auto dm = dRe.match(tag);
        if (!dm.hasMatch())
            continue;
        const Matrix m = parseTransform(tag);
        QList<double> nums;
        QChar cmd;
        QPointF cur, start;
        auto flush = [&] {
            if (cmd == 'M' && nums.size() >= 2) {
                cur = start = m.map(nums[0], nums[1]);
                for (int i = 2; i + 1 < nums.size(); i += 2) { // implicit L
                    const QPointF p = m.map(nums[i], nums[i + 1]);
                    rules << PdfBox{page, std::min(cur.x(), p.x()), std::min(cur.y(), p.y()), std::max(cur.x(), p.x()),
                                    std::max(cur.y(), p.y()), {}};
                    cur = p;
                }
            } else if (cmd == 'L') {
                for (int i = 0; i + 1 < nums.size(); i += 2) {
                    const QPointF p = m.map(nums[i], nums[i + 1]);
                    rules << PdfBox{page, std::min(cur.x(), p.x()), std::min(cur.y(), p.y()), std::max(cur.x(), p.x()),
                                    std::max(cur.y(), p.y()), {}};
                    cur = p;
                }
            } else if (cmd == 'Z' || cmd == 'z') {
                rules << PdfBox{page, std::min(cur.x(), start.x()), std::min(cur.y(), start.y()),
                                std::max(cur.x(), start.x()), std::max(cur.y(), start.y()), {}};
                cur = start;
            }
            nums.clear();
        };
        for (auto t = tokRe.globalMatch(dm.captured(1)); t.hasNext();) {
            const auto tok = t.next();
            if (!tok.captured(1).isEmpty()) {
                flush();
                cmd = tok.captured(1).at(0);
                if (cmd == 'Z' || cmd == 'z')
                    flush();
            } else {
                nums << tok.captured(2).toDouble();
            }
        }
        flush();
    }
}

} // namespace layoutdetail

// The number of pages of `pdf` (pdfinfo), or 0 when it cannot be read.
inline int pdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The pages a long document is checked on (0-based): the first, the one in the middle and the
// last.
inline QList<int> sampledPages(int count)
{
    QList<int> out;
    for (const int p : {0, count / 2, count - 1})
        if (p >= 0 && p < count && !out.contains(p))
            out << p;
    return out;
}

// Reads the words and the drawn lines of the pages `only` (0-based) of `pdf`, or of every page
// when `only` is empty. The layout keeps the document's page numbers: a page not read is there
// with its size and nothing on it.
inline PdfLayout readPdfLayout(const QString &pdf, const QList<int> &only = {})
{
    PdfLayout out;
    static const QRegularExpression tagRe(QStringLiteral("<(page|word)\\b([^>]*)>([^<]*)"));
    // One run for the whole document, or one per page asked for; `first` is the run's first page.
    auto readWords = [&](int first, const QStringList &range) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-bbox")} + range + QStringList{pdf, QStringLiteral("-")});
        p.waitForFinished(120000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        int page = first - 1;
        for (auto it = tagRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const QString attrs = m.captured(2);
            if (m.captured(1) == QLatin1String("page")) {
                ++page;
                while (out.pages.size() <= page)
                    out.pages << QSizeF();
                out.pages[page] = QSizeF(layoutdetail::attr(attrs, "width"), layoutdetail::attr(attrs, "height"));
                continue;
            }
            PdfBox w;
            w.page = page;
            w.x0 = layoutdetail::attr(attrs, "xMin");
            w.y0 = layoutdetail::attr(attrs, "yMin");
            w.x1 = layoutdetail::attr(attrs, "xMax");
            w.y1 = layoutdetail::attr(attrs, "yMax");
            w.text = m.captured(3)
                         .replace(QLatin1String("&lt;"), QLatin1String("<"))
                         .replace(QLatin1String("&gt;"), QLatin1String(">"))
                         .replace(QLatin1String("&quot;"), QLatin1String("\""))
                         .replace(QLatin1String("&apos;"), QLatin1String("'"))
                         .replace(QLatin1String("&#39;"), QLatin1String("'"))
                         .replace(QLatin1String("&amp;"), QLatin1String("&"));
            out.words << w;
        }
    };
    QList<int> pages = only;
    if (pages.isEmpty()) {
        readWords(0, {});
        for (int i = 0; i < out.pages.size(); ++i)
            pages << i;
    } else {
        for (const int i : pages)
            readWords(i, {QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"), QString::number(i + 1)});
    }
    QTemporaryDir svgDir;
    for (const int i : pages) {
        const QString svg = svgDir.filePath(QStringLiteral("p%1.svg").arg(i + 1));
        QProcess::execute(QStringLiteral("pdftocairo"), {QStringLiteral("-svg"), QStringLiteral("-f"),
                                                         QString::number(i + 1), QStringLiteral("-l"),
                                                         QString::number(i + 1), pdf, svg});
        layoutdetail::readRules(svg, i, out.rules);
    }
    return out;
}

inline double ptToMm(double pt) { return pt * 25.4 / 72.0; }

// The faults of a printed layout, one line each naming the page, the texts and where they stand
// (millimetres from the paper's top left corner). `margin` is the printable area's distance from
// the paper's edge in millimetres.
inline QStringList layoutFaults(const PdfLayout &l, double margin = 5.0)
{
    QStringList faults;
    const double edge = margin * 72.0 / 25.4;
    auto where = [](const PdfBox &b) {
        return QStringLiteral("(%1 mm, %2 mm)").arg(ptToMm(b.x0), 0, 'f', 1).arg(ptToMm(b.y0), 0, 'f', 1);
    };
    auto say = [&](const PdfBox &b, const QString &what) {
        faults << QStringLiteral("page %1: %2 %3").arg(b.page + 1).arg(what, where(b));
    };
    auto pageOf = [&](const PdfBox &b) { return b.page >= 0 && b.page < l.pages.size() ? l.pages[b.page] : QSizeF(); };

    // Outside the printable area.
    for (const PdfBox &w : l.words) {
        const QSizeF s = pageOf(w);
        // A word's box runs from the font's ascent to its descent; the ink of its letters lies
        // within, so a small part of the box may reach into the margin.
        const double slack = 0.15 * w.height();
        if (w.x0 < edge - 0.2 || w.x1 > s.width() - edge + 0.2 || w.y0 + slack < edge ||
            w.y1 - slack > s.height() - edge)
            say(w, QStringLiteral("\"%1\" outside the printable area").arg(w.text));
    }
    for (const PdfBox &r : l.rules) {
        const QSizeF s = pageOf(r);
        if (r.x0 < edge - 0.5 || r.x1 > s.width() - edge + 0.5 || r.y0 < edge - 0.5 || r.y1 > s.height() - edge + 0.5)
            say(r, QStringLiteral("a line to (%1 mm, %2 mm) outside the printable area")
                       .arg(ptToMm(r.x1), 0, 'f', 1)
                       .arg(ptToMm(r.y1), 0, 'f', 1));
    }

    // Texts over each other: their boxes share a good part of a line's height and more than a
    // hair of width.
    QList<PdfBox> words = l.words;
    std::sort(words.begin(), words.end(), [](const PdfBox &a, const PdfBox &b) {
        return a.page != b.page ? a.page < b.page : a.y0 < b.y0;
    });
    for (int i = 0; i < words.size(); ++i) {
        const PdfBox &a = words[i];
        for (int j = i + 1; j < words.size() && words[j].page == a.page && words[j].y0 < a.y1; ++j) {
            const PdfBox &b = words[j];
            const double dy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const double dx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            if (dy > 0.3 * std::min(a.height(), b.height()) && dx > 0.5)
                say(a, QStringLiteral("\"%1\" overlaps \"%2\"").arg(a.text, b.text));
        }
    }
    // Texts run together into one word: an amount followed at once by more digits or letters
    // ("30.246,05633.087,70"), or a word made of two amounts.
    static const QRegularExpression runTogether(QStringLiteral("\\d,\\d\\d[\\d\\p{L}]|\\d\\.\\d\\d\\d,\\d\\d-?\\d"));
    for (const PdfBox &w : l.words)
        if (runTogether.match(w.text).hasMatch())
            say(w, QStringLiteral("\"%1\" runs texts together").arg(w.text));

    // Texts crossed by a rule.
    for (const PdfBox &r : l.rules) {
        const bool vertical = r.width() < 0.5 && r.height() > 0.5;
        const bool horizontal = r.height() < 0.5 && r.width() > 0.5;
        if (!vertical && !horizontal)
            continue;
        for (const PdfBox &w : l.words) {
            if (w.page != r.page)
                continue;
            const double inset = 0.25 * w.height();
            if (vertical && r.x0 > w.x0 + 0.5 && r.x0 < w.x1 - 0.5 && r.y0 < w.y1 - inset && r.y1 > w.y0 + inset)
                say(w, QStringLiteral("\"%1\" crossed by a column rule at %2 mm").arg(w.text).arg(ptToMm(r.x0), 0, 'f', 1));
            else if (horizontal && r.y0 > w.y0 + inset && r.y0 < w.y1 - inset && r.x0 < w.x1 - 0.5 &&
                     r.x1 > w.x0 + 0.5)
                say(w, QStringLiteral("\"%1\" crossed by a rule at %2 mm").arg(w.text).arg(ptToMm(r.y0), 0, 'f', 1));
        }
    }
    return faults;
}

// Switched on as the test program starts: the print surfaces keep the texts they draw.
inline const bool kLayoutRecorded = (print::setLayoutRecording(true), true);

namespace layoutdetail {

// The width of a blank in a font, in twips (the blank of the usual faces is about a quarter of
// an em).
inline double blankTwips(const print::FontSpec &f) { return 0.25 * f.size * 20.0; }

// The part of a text's rectangle that holds ink: without its leading and trailing blanks.
inline QRectF inkRect(const print::LaidText &t)
{
    QRectF r = t.rect;
    const double blank = 0.278 * t.font.size * 20.0;
    qsizetype lead = 0, trail = 0;
    while (lead < t.text.size() && t.text[lead] == QLatin1Char(' '))
        ++lead;
    while (trail < t.text.size() - lead && t.text[t.text.size() - 1 - trail] == QLatin1Char(' '))
        ++trail;
    r.setLeft(r.left() + double(lead) * blank);
    r.setRight(std::max(r.left(), r.right() - double(trail) * blank));
    return r;
}

inline double twipsToMm(double t) { return t * 25.4 / 1440.0; }

} // namespace layoutdetail

// The faults of a recorded document, one line each naming the page, the texts and where they
// stand (millimetres from the paper's top left corner): texts over each other or closer than a
// blank, texts outside the printable area of their page, texts wider than their cell or cut to
// fit it.
inline QStringList recordedLayoutFaults(const print::LaidDocument &d)
{
    using layoutdetail::inkRect;
    using layoutdetail::twipsToMm;
    QStringList faults;
    for (size_t p = 0; p < d.pages.size(); ++p) {
        const print::LaidPage &page = d.pages[p];
        const auto say = [&](const QRectF &r, const QString &what) {
            faults << QStringLiteral("page %1: %2 (%3 mm, %4 mm)")
                          .arg(p + 1)
                          .arg(what)
                          .arg(twipsToMm(r.left()), 0, 'f', 1)
                          .arg(twipsToMm(r.top()), 0, 'f', 1);
        };
        struct Ink {
            QRectF r;
            const print::LaidText *t;
        };
        std::vector<Ink> texts;
        for (const print::LaidText &t : page.texts)
            if (!t.text.trimmed().isEmpty())
                texts.push_back({inkRect(t), &t});
        const QRectF printable = page.setup.printable();
        for (const Ink &i : texts) {
            const QRectF &r = i.r;
            if (r.left() < printable.left() - 10 || r.right() > printable.right() + 10 || r.top() < printable.top() - 10
                || r.bottom() > printable.bottom() + 10)
                say(r, QStringLiteral("\"%1\" outside the printable area").arg(i.t->text.trimmed()));
            if (i.t->cut)
                say(r, QStringLiteral("\"%1\" cut to fit its cell").arg(i.t->text.trimmed()));
            else if (i.t->cell && (r.left() < i.t->cell->left() - 10 || r.right() > i.t->cell->right() + 10))
                say(r, QStringLiteral("\"%1\" wider than its cell (%2 to %3 mm)")
                           .arg(i.t->text.trimmed())
                           .arg(twipsToMm(i.t->cell->left()), 0, 'f', 1)
                           .arg(twipsToMm(i.t->cell->right()), 0, 'f', 1));
        }
        std::sort(texts.begin(), texts.end(), [](const Ink &a, const Ink &b) { return a.r.top() < b.r.top(); });
        for (size_t a = 0; a < texts.size(); ++a) {
            const Ink &x = texts[a];
            for (size_t b = a + 1; b < texts.size() && texts[b].r.top() < x.r.bottom(); ++b) {
                const Ink &y = texts[b];
                const double dy = std::min(x.r.bottom(), y.r.bottom()) - std::max(x.r.top(), y.r.top());
                if (dy <= 0.3 * std::min(x.r.height(), y.r.height()))
                    continue;
                const double gap = std::max(x.r.left(), y.r.left()) - std::min(x.r.right(), y.r.right());
                const double blank = 0.9 * std::min(layoutdetail::blankTwips(x.t->font), layoutdetail::blankTwips(y.t->font));
                if (gap < 0)
                    say(x.r, QStringLiteral("\"%1\" overlaps \"%2\"").arg(x.t->text.trimmed(), y.t->text.trimmed()));
                else if (gap < blank)
                    say(x.r, QStringLiteral("\"%1\" and \"%2\" closer than a blank")
                                 .arg(x.t->text.trimmed(), y.t->text.trimmed()));
            }
        }
    }
    return faults;
}

// The faults of the printed file `pdf`, each line led by `lead` (the report it shows): those of
// the texts recorded as the file was written, then those the PDF read back shows.
inline QStringList pdfLayoutFaults(const QString &pdf, const QString &lead)
{
    QStringList out;
    if (const print::LaidDocument *d = print::laidDocument(pdf))
        for (const QString &f : recordedLayoutFaults(*d))
            out << lead + QStringLiteral(": ") + f;
    for (const QString &f : layoutFaults(readPdfLayout(pdf)))
        out << lead + QStringLiteral(": ") + f;
    return out;
}

// The same for a long document: the recorded texts of every page, and the PDF read back on its
// first, middle and last page.
inline QStringList sampledPdfLayoutFaults(const QString &pdf, const QString &lead)
{
    QStringList out;
    const int pages = pdfPageCount(pdf);
    if (const print::LaidDocument *d = print::laidDocument(pdf)) {
        for (const QString &f : recordedLayoutFaults(*d))
            out << lead + QStringLiteral(": ") + f;
        if (int(d->pages.size()) != pages)
            out << lead + QStringLiteral(": %1 pages recorded, %2 in the PDF").arg(d->pages.size()).arg(pages);
    } else {
        out << lead + QStringLiteral(": no texts were recorded for ") + QFileInfo(pdf).fileName();
    }
    for (const QString &f : layoutFaults(readPdfLayout(pdf, sampledPages(pages))))
        out << lead + QStringLiteral(": ") + f;
    return out;
}

} // namespace testsupport
