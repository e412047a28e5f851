// The report printer's preview as tests drive it: opened, each page printed from it to a PDF of
// its own, closed.
#pragma once

#include "platform/ui/scriptedprompter.h"
#include "report/frmotisk.h"
#include "report/zaslon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Presses the report printer's preview button: the run ends done, and the preview it opened
// (none when the run stopped) is returned.
inline report::Zaslon *openPreview(report::frmOTISK *w, const ui::ScriptedPrompter &prompter)
{
    w->Command2->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
    return report::Zaslon::current();
}

// Pages through `z`, prints each page on the chosen printer, answering the save dialog with
// `pdfOf(page)`, and returns what `read` finds in the PDFs, page after page.
inline QStringList printPreviewPages(report::Zaslon *z, ui::ScriptedPrompter &prompter,
                                     const std::function<QString(int page)> &pdfOf,
                                     const std::function<QStringList(const QString &pdf)> &read)
{
    QStringList out;
    for (int page = 1; page <= z->canvas()->pageCount; ++page) {
        z->Strani->setValue(page);
        const QString pdf = pdfOf(page);
        prompter.answerFile(pdf);
        z->Command1->click();
        out << read(pdf);
    }
    return out;
}

// Closes a preview and lets it go.
inline void closePreview(QWidget *z)
{
    z->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport
