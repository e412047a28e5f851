// Every label of every window of the menu, found in the live widget tree on the demo firm: each
// takes its text as plain text, so that a partner's name, a description or a file name holding
// "<b>" is shown as typed and never as markup.
#include "everywindow.h"
#include "shell/windowregistry.h"

#include "support/demofirm.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QHash>
#include <QLabel>

#include <gtest/gtest.h>

namespace labelswalk {

// A window that works on the row of another opens from that one.
const QHash<QString, QString> kOpener{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

} // namespace labelswalk

TEST(WindowLabels, EveryLabelOfEveryRegisteredWindowShowsItsTextAsPlainText)
{
    windowstest::openFirmWithEveryWindow();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    auto &registry = shell::WindowRegistry::instance();
    const QStringList names = registry.names();
    ASSERT_GT(names.size(), 30);
    QStringList markup;
    int labels = 0;
    for (const QString &name : names) {
        const QString opener = labelswalk::kOpener.value(name);
        if (!opener.isEmpty())
            registry.show(opener);
        if (!registry.show(name))
            continue;
        QApplication::processEvents();
        // Every window now open, the opener's included, with every label it made.
        for (QWidget *open : registry.openWindows())
            for (QLabel *label : open->findChildren<QLabel *>()) {
                ++labels;
                if (label->textFormat() != Qt::PlainText)
                    markup << name + QStringLiteral(" > ") + open->objectName() + QStringLiteral(" > ")
                                  + label->objectName() + QStringLiteral(" \"") + label->text() + QStringLiteral("\"");
            }
        for (QWidget *open : registry.openWindows())
            open->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(labels, 100);
    EXPECT_TRUE(markup.isEmpty()) << markup.join(QLatin1Char('\n')).toStdString();
    testsupport::closeDemoFirm();
}
