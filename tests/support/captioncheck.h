#pragma once
// The check that a window shows its texts whole: every caption, label, button text, group
// title, combo-box text and column head measured in its control's font against the room the
// control gives it. Header only.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QRegularExpression>
#include <QTableView>

#include <algorithm>
#include <typeinfo>

namespace testsupport {

// A caption as it is drawn: without the mnemonic marks, its widest line.
inline int textWidth(const QFontMetrics &fm, QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

inline bool shown(const QWidget *w)
{
    return w->isVisibleTo(w->window()) && w->width() > 0 && w->height() > 0;
}

inline QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty() && w->parentWidget())
        name = w->parentWidget()->objectName() + QStringLiteral("/?");
    return name + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
}

// The texts of one window that do not fit, as "control: text (needs n px, has m)".
inline QStringList clippedTexts(QWidget *window)
{
    QStringList out;
    const auto report = [&](const QWidget *w, const QString &text, int need, int has) {
        if (need > has)
            out << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                       .arg(describe(w), text.simplified())
                       .arg(need)
                       .arg(has);
    };
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!shown(l) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText
            || Qt::mightBeRichText(l->text()))
            continue;
        const int margin = l->margin() * 2 + std::max(0, l->indent());
        report(l, l->text(), textWidth(l->fontMetrics(), l->text()) + margin, l->contentsRect().width());
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!shown(b) || b->text().isEmpty())
            continue;
        int has = b->width();
        int need = textWidth(b->fontMetrics(), b->text());
        if (auto *p = qobject_cast<QPushButton *>(b); p && QByteArray(typeid(*p).name()).contains("WrapButton")) {
            // A button that breaks its caption into lines (drawn 4 pixels inside its sides): every
            // word fits across it and the lines fit its height.
            const QRect room = p->rect().adjusted(4, 2, -4, -2);
            const QRect wrapped = p->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, p->text());
            for (const QString &word : p->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                report(b, word, p->fontMetrics().horizontalAdvance(word), room.width());
            report(b, p->text() + QStringLiteral(" (vrstice)"), wrapped.height(), p->height());
            continue;
        } else if (auto *p = qobject_cast<QPushButton *>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(p);
            opt.text = p->text();
            opt.icon = p->icon();
            opt.iconSize = p->iconSize();
            has = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
            if (!p->icon().isNull())
                need += p->iconSize().width() + 4;
        } else if (auto *c = qobject_cast<QCheckBox *>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(c);
            opt.text = c->text();
            has = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
        } else if (auto *r = qobject_cast<QRadioButton *>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(r);
            opt.text = r->text();
            has = r->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, r).width();
        } else {
            continue; // tool buttons and the like draw pictures
        }
        report(b, b->text(), need, has);
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!shown(g) || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        report(g, g->title(), label.left() + textWidth(g->fontMetrics(), g->title()), g->width());
    }
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        if (!shown(c) || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // An edit field keeps a margin of 2 pixels at each side and room for the cursor; a text
        // wider than that scrolls ("00%" for "100%").
        const int has = c->isEditable() && c->lineEdit() ? c->lineEdit()->contentsRect().width() - 5 : field.width();
        report(c, c->currentText(), textWidth(c->fontMetrics(), c->currentText()), has);
    }
    for (QTableView *t : window->findChildren<QTableView *>()) {
        if (!shown(t) || !t->model())
            continue;
        QHeaderView *h = t->horizontalHeader();
        if (!h || !shown(h))
            continue;
        const QFontMetrics fm(h->font());
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int col = 0; col < t->model()->columnCount(); ++col) {
            if (h->isSectionHidden(col) || h->sectionSize(col) <= 0)
                continue;
            const QString head = t->model()->headerData(col, Qt::Horizontal).toString();
            if (head.trimmed().isEmpty())
                continue;
            report(h, QStringLiteral("%1 (stolpec %2)").arg(head).arg(col), textWidth(fm, head) + margin,
                   h->sectionSize(col));
        }
    }
    return out;
}

// The dates and numbers in the first `rows` rows of a grid that its columns cut ("12.03.20"):
// texts cut short there change their meaning, unlike names.
inline QStringList clippedCells(QTableView *t, int rows = 10)
{
    QStringList out;
    if (!t || !t->model())
        return out;
    static const QRegularExpression figure(QStringLiteral("^[-+]?[0-9][0-9 .,:/-]*$"));
    const QFontMetrics fm(t->font());
    // The item's text margin on each side (the style's focus frame margin plus one).
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    QAbstractItemModel *m = t->model();
    for (int col = 0; col < m->columnCount(); ++col) {
        if (t->isColumnHidden(col) || t->columnWidth(col) <= 0)
            continue;
        for (int row = 0; row < std::min(rows, m->rowCount()); ++row) {
            const QString text = m->data(m->index(row, col), Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty() || !figure.match(text).hasMatch())
                continue;
            const int need = fm.horizontalAdvance(text) + margin;
            if (need > t->columnWidth(col))
                out << QStringLiteral("%1 column %2 \"%3\": \"%4\" needs %5 px, has %6")
                           .arg(describe(t))
                           .arg(col)
                           .arg(m->headerData(col, Qt::Horizontal).toString(), text)
                           .arg(need)
                           .arg(t->columnWidth(col));
        }
    }
    return out;
}

} // namespace testsupport
