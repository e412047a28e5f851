// The upgrade dialog belongs to the program's main window (or the splash before it exists), so
// that it gets no task-bar entry of its own.
#include "shell/frmupg.h"
#include "shell/modal.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

QWidget *ownerWhenShown()
{
    QWidget *owner = reinterpret_cast<QWidget *>(1);
    const shell::ModalRunner before = shell::setModalRunner([&](QDialog &d) {
        owner = d.parentWidget();
        return 0;
    });
    shell::showFRMupg(QStringLiteral("ZEV.upg"));
    shell::setModalRunner(before);
    return owner;
}

TEST(FrmUpgOwner, MainWindowElseSplash)
{
    QWidget splash;
    splash.setObjectName("FormVizitka");
    EXPECT_EQ(ownerWhenShown(), &splash);
    {
        QWidget main;
        main.setObjectName("AKazalo");
        EXPECT_EQ(ownerWhenShown(), &main);
    }
    splash.setObjectName("x");
    EXPECT_EQ(ownerWhenShown(), nullptr);
}

} // namespace
