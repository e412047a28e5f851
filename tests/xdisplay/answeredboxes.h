#pragma once
// For the real-display tests: each modal box, as it comes, is answered with the next key sequence
// of a list (real keys); its text is kept.
#include "xdisplay/realinput.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace xdisplay {

class AnsweredBoxes {
public:
    explicit AnsweredBoxes(QList<QByteArray> answers) : answers_(std::move(answers))
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == last_ || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            last_ = box;
            texts << box->text();
            const QByteArray keys = texts.size() <= answers_.size() ? answers_[texts.size() - 1] : "Escape";
            xdisplay::keys(keys.constData());
        });
        timer_.start();
    }
    QStringList texts;

private:
    QList<QByteArray> answers_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

} // namespace xdisplay
