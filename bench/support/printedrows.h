// The rows of a printed document, as the two sides of a printing bench draw them: the texts of
// a page that stand on one line (the same top) are a row, left to right, and the page's number
// begins it. A text is taken without the spaces around it (they only place it), and a text of
// spaces alone, which shows nothing, is left out. The program's side draws through a device that
// passes everything on to the real printer and notes its texts on the way; the bare side notes
// the texts it draws itself. Both only keep the texts while they are timed: making rows of them
// in the timed work slowed the bare painter's page compression after it (the vector registers'
// upper halves left in use), by a third.
#pragma once

#include "measure.h"

#include "platform/print/printdevice.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace benchsupport {

class PrintedRows {
public:
    // A text drawn with its top left corner at `at` on the current page. Only kept here: the rows
    // are made from the texts by rows(), outside the timed work.
    void text(QPointF at, const QString &drawn) { drawn_.push_back({page_, at, drawn}); }
    void newPage() { ++page_; }
    // The lines of the texts noted so far: each line's page and its texts, left to right.
    struct Line {
        long long page = 0;
        QStringList texts;
    };
    std::vector<Line> lines() const
    {
        std::vector<Line> out;
        std::vector<std::pair<double, QString>> line;
        long long page = 0;
        double top = 0;
        const auto endLine = [&] {
            if (line.empty())
                return;
            std::stable_sort(line.begin(), line.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            Line l{page, {}};
            for (const auto &cell : line)
                l.texts << cell.second;
            out.push_back(std::move(l));
            line.clear();
        };
        for (const Drawn &d : drawn_) {
            const QString t = d.text.trimmed();
            if (t.isEmpty())
                continue;
            if (d.page != page || d.at.y() != top)
                endLine();
            page = d.page;
            top = d.at.y();
            line.emplace_back(d.at.x(), t);
        }
        endLine();
        return out;
    }
    // The rows of the texts noted so far: a line a row, its page's number first.
    Rows rows() const
    {
        Rows out;
        for (const Line &l : lines()) {
            out.integer(l.page);
            for (const QString &t : l.texts)
                out.text(t);
            out.endRow();
        }
        return out;
    }

private:
    struct Drawn {
        long long page;
        QPointF at;
        QString text;
    };
    std::vector<Drawn> drawn_;
    long long page_ = 1;
};

// A print device that hands every call on to `inner` and notes the texts drawn and the pages
// begun in `noted`.
class NotingDevice : public print::PrintDevice {
public:
    NotingDevice(std::unique_ptr<print::PrintDevice> inner, PrintedRows &noted) : inner_(std::move(inner)), noted_(noted) {}

    bool hasPages() const override { return inner_->hasPages(); }
    double twipsPerPixel() const override { return inner_->twipsPerPixel(); }
    int maxCopies() const override { return inner_->maxCopies(); }
    void setOutputFileName(const QString &path) override { inner_->setOutputFileName(path); }
    QString outputFileName() const override { return inner_->outputFileName(); }
    void setProposedFileName(const QString &name, const QString &folder) override
    {
        inner_->setProposedFileName(name, folder);
    }
    QString writtenFileName() const override { return inner_->writtenFileName(); }
    void setDocumentName(const QString &name) override { inner_->setDocumentName(name); }
    void beginDocument(const print::PageSetup &page) override { inner_->beginDocument(page); }
    void newPage(const print::PageSetup &page) override
    {
        noted_.newPage();
        inner_->newPage(page);
    }
    void endDocument() override { inner_->endDocument(); }
    void abortDocument() override { inner_->abortDocument(); }
    bool documentKept() const override { return inner_->documentKept(); }
    void resize(QSizeF twips) override { inner_->resize(twips); }
    void clear(const QColor &background) override { inner_->clear(background); }
    bool usesTextWidth() const override { return inner_->usesTextWidth(); }
    void drawText(const print::TextRun &run) override
    {
        noted_.text(run.topLeft, run.text);
        inner_->drawText(run);
    }
    void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) override
    {
        inner_->drawLine(from, to, penWidth, color);
    }
    void drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill) override
    {
        inner_->drawRect(rect, penWidth, color, fill);
    }
    void drawImage(const QRectF &target, const QImage &image, const QString &source) override
    {
        inner_->drawImage(target, image, source);
    }
    void drawRichText(const print::RichTextRun &run) override { inner_->drawRichText(run); }
    void note(const QString &call) override { inner_->note(call); }
    bool recordsCalls() const override { return inner_->recordsCalls(); }

private:
    std::unique_ptr<print::PrintDevice> inner_;
    PrintedRows &noted_;
};

} // namespace benchsupport
