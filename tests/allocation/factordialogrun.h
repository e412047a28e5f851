#pragma once
// "Delitev s faktorji" as the user runs it: the window's entry opens the dialog, which is accepted
// as it opens ("V redu"; with "Mesečni" chosen first when `monthly`) and then closed.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace alloctest {

inline void runFactorDialog(QAction *entry, bool monthly = false)
{
    QTimer::singleShot(0, [monthly] {
        for (QWidget *d : QApplication::topLevelWidgets())
            if (d->objectName() == QLatin1String("delitevVGP") && d->isVisible()) {
                if (monthly)
                    d->findChild<QRadioButton *>(QStringLiteral("Option2"))->click();
                d->findChild<QPushButton *>(QStringLiteral("VGPdelitev_NOVA"))->click();
                d->findChild<QPushButton *>(QStringLiteral("Preklici"))->click();
            }
    });
    entry->trigger();
}

} // namespace alloctest
