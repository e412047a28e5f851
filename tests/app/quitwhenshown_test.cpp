// The start option that ends the program once its window has been drawn: it ends only after the
// window's own widgets have painted too, and a hidden widget does not keep it waiting.
#include "app/quitwhenshown.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class Marked : public QWidget {
public:
    Marked(const char *mark, QWidget *parent) : QWidget(parent), mark_(mark) { setMinimumSize(40, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::fputs(mark_, stderr);
        std::fflush(stderr);
    }

private:
    const char *mark_;
};

void showAndWait()
{
    QWidget window;
    window.setObjectName(QStringLiteral("probe"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Napis"), &window));
    layout->addWidget(new Marked("[first child painted]", &window));
    auto *box = new QWidget(&window);
    auto *inner = new QVBoxLayout(box);
    inner->addWidget(new Marked("[grandchild painted]", box));
    layout->addWidget(box);
    auto *hidden = new QPushButton(QStringLiteral("Skrit"), &window);
    layout->addWidget(hidden);
    hidden->hide();
    qApp->installEventFilter(new startup::QuitWhenShown(QStringLiteral("probe"), qApp));
    window.show();
    QApplication::exec();
    std::_Exit(5); // not reached when the hook ends the process
}

TEST(QuitWhenShown, EndsOnceTheWindowsWidgetsHavePainted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showAndWait(), testing::ExitedWithCode(0),
                "\\[first child painted\\][^\\n]*\\[grandchild painted\\]|\\[grandchild painted\\][^\\n]*\\[first child painted\\]");
}

} // namespace
