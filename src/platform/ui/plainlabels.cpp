#include "platform/ui/plainlabels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace ui {

namespace {

class PlainLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every label is polished before it is first shown, whichever window made it and
        // whenever its text is set.
        if (event->type() == QEvent::Polish)
            if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void installPlainLabels(QObject *application)
{
    // Once an application, whichever made it.
    if (!application || application->property("zevPlainLabels").toBool())
        return;
    application->setProperty("zevPlainLabels", true);
    application->installEventFilter(new PlainLabels(application));
}

namespace {
// Every application object of a program that links the rule gets it, the tests' own included.
void installPlainLabelsOnStart()
{
    // Once the application object is whole: filters set while it is being made are not used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { installPlainLabels(QCoreApplication::instance()); }, Qt::QueuedConnection);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPlainLabelsOnStart)

} // namespace ui
