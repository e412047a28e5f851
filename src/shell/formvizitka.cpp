/*
 * Shows a small splash window and starts the program from it. The constructor only builds the
 * controls and starts Timer1; the first tick, which needs the event loop running, creates the main
 * window, loads it and swaps it for the splash. The splash is hidden rather than destroyed, so
 * showAbout can bring the same window back through g_splash.
 */
#include "shell/formvizitka.h"

#include "core/globals.h"
#include "core/registry.h"
#include "shell/akazalo.h"
#include "shell/hooks.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace shell {
namespace {
// QPointer resets itself to null when the widget is destroyed, so instance and showAbout never
// meet a dangling pointer.
QPointer<FormVizitka> g_splash;
}

QString programVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

FormVizitka::FormVizitka(const QString &commandLine, QWidget *parent)
    : QWidget(parent, Qt::Dialog), commandLine_(commandLine)
{
    if (!g_splash) g_splash = this;
    setObjectName(QStringLiteral("FormVizitka"));
    setWindowTitle(QStringLiteral("Vizitka"));
    // Integer division gives 374 by 267 pixels.
    setFixedSize(5610 / 15, 4005 / 15);

    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("ZEV"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont tf = title->font();
    tf.setPointSize(28);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    auto *sub = new QLabel(QStringLiteral("Poslovni informacijski sistem za direktorja"), this);
    sub->setObjectName(QStringLiteral("Label2"));
    sub->setAlignment(Qt::AlignCenter);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    OK = new QPushButton(QStringLiteral("&V redu"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setEnabled(false);
    lay->addStretch();
    lay->addWidget(title);
    lay->addWidget(sub);
    lay->addWidget(Label3);
    lay->addStretch();
    lay->addWidget(OK, 0, Qt::AlignHCenter);

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();

    connect(OK, &QPushButton::clicked, this, [this] { hide(); });
}

// The main window is created without a parent, so Qt would not delete it with the splash. Before
// the first tick main_ is null and the delete does nothing.
FormVizitka::~FormVizitka() { delete main_; }

FormVizitka *FormVizitka::instance() { return g_splash; }

void FormVizitka::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Built anew at each show, so the about box reflects settings that changed after the splash
    // first appeared.
    QString text = programVersion();
    if (core::settings().osXpsp2) text += QStringLiteral(" (XPsp2) ");
    Label3->setText(text);
}

void FormVizitka::Timer1_Timer()
{
    Timer1->setInterval(0);
    // Stopped before the load: the login waits for the user while events are still handled, and a
    // running timer could then start a second load.
    Timer1->stop();
    OK->setEnabled(false);
    if (hooks().firstRun) hooks().firstRun();
    main_ = new AKazalo;
    if (!main_->Form_Load(commandLine_)) return; // the program ended in the login
    OK->setEnabled(true);
    // Shown before the splash hides, so the program is not left without a visible window in
    // between.
    main_->show();
    hide();
}

void FormVizitka::showAbout()
{
    FormVizitka *s = g_splash;
    if (!s) return;
    // On a timer that has already fired this changes nothing; before the first tick it would
    // cancel the start-up.
    s->Timer1->stop();
    s->show();
    s->raise();
    s->activateWindow();
}

} // namespace shell
