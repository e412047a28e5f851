#pragma once
// The report printer run to a PDF file by the tests of the reports handed to it, and amounts as
// the reports print them.
// Header only: the test programs that include it link the report printer.
#include "platform/ui/scriptedprompter.h"
#include "report/frmotisk.h"
#include "support/pdfprinter.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace testsupport {

// Prints the report shown in the report printer with its definition `file` (the one chosen
// when empty) to the PDF `pdf`, answering the save dialog through `prompter`; a copy is kept
// as `name`.pdf in `keepFolder` under the build folder for looking at.
inline void printShownReportToPdf(ui::ScriptedPrompter &prompter, const QString &file, const QString &pdf,
                                  const QString &name, const QString &keepFolder)
{
    auto *w = report::frmOTISK::instance();
    EXPECT_TRUE(w->isLoaded());
    if (!file.isEmpty()) {
        const int i = int(w->definitionFiles.indexOf(file));
        EXPECT_GE(i, 0) << file.toStdString();
        w->Combotip->setCurrentIndex(i);
        w->Combotip_Click();
    }
    const int pdfIndex = pdfPrinterIndex();
    EXPECT_GE(pdfIndex, 0);
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    prompter.answerFile(pdf);
    w->Commandtisk_Click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(pdf)) << name.toStdString() << " " << w->definitionFiles.join(",").toStdString() << " "
                                    << core::settings().reportsFolder.toStdString() << " "
                                    << prompter.texts().join("|").toStdString();
    const QString keep = buildDir() + "/" + keepFolder;
    QDir().mkpath(keep);
    QFile::remove(keep + "/" + name + ".pdf");
    QFile::copy(pdf, keep + "/" + name + ".pdf");
}

// An amount as the reports print it ("1.234,56").
inline QString money(double v)
{
    QString t = QString::number(std::abs(v), 'f', 2);
    const int dot = int(t.indexOf('.'));
    QString whole = t.left(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, '.');
    return (v < 0 ? "-" : "") + whole + ',' + t.mid(dot + 1);
}

} // namespace testsupport
