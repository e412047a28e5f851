#include "platform/ui/qtprompter.h"

#include "platform/fonts/facenames.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ui {
namespace {

struct ButtonSpec {
    int result;
    const char16_t *caption;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(int style)
{
    const ButtonSpec ok{vbOK, u"V redu", QMessageBox::AcceptRole};
    const ButtonSpec cancel{vbCancel, u"Prekli\u010Di", QMessageBox::RejectRole};
    const ButtonSpec yes{vbYes, u"Da", QMessageBox::YesRole};
    const ButtonSpec no{vbNo, u"Ne", QMessageBox::NoRole};
    const ButtonSpec abort{vbAbort, u"Prekini", QMessageBox::RejectRole};
    const ButtonSpec retry{vbRetry, u"Poskusi znova", QMessageBox::AcceptRole};
    const ButtonSpec ignore{vbIgnore, u"Prezri", QMessageBox::AcceptRole};
    switch (style & 7) {
    case vbOKCancel: return {ok, cancel};
    case vbAbortRetryIgnore: return {abort, retry, ignore};
    case vbYesNoCancel: return {yes, no, cancel};
    case vbYesNo: return {yes, no};
    case vbRetryCancel: return {retry, cancel};
    default: return {ok};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A dialog sizes itself to its content (its layout sets its minimum size); a short text under a
// long title would cut the title on the title bar. A blank item as wide as the title bar needs
// is laid out with the content. Called when the dialog is complete (a message box rebuilds its
// layout whenever its icon or buttons change).
void reserveTitleWidth(QDialog &dlg)
{
    auto *room = new QSpacerItem(titleBarWidth(dlg.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout()))
        grid->addItem(room, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else if (dlg.layout())
        dlg.layout()->addItem(room);
    else
        delete room;
}

QWidget *dialogParent()
{
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

} // namespace

QString displayText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString displayTitle(const QString &title)
{
    if (!title.isEmpty())
        return title;
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("ZEV") : name;
}

int titleBarWidth(const QString &title)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    f.setBold(true);
    if (f.pointSizeF() < 11)
        f.setPointSizeF(11);
    return QFontMetrics(f).horizontalAdvance(title) + 150;
}

int QtPrompter::msgBox(const QString &text, int style, const QString &title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(displayTitle(title));

    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    box.setIcon(iconOf(style));

    const auto specs = buttonsOf(style);
    std::vector<QPushButton *> buttons;
    for (const auto &dialogOptions : specs)
        buttons.push_back(box.addButton(QString::fromUtf16(dialogOptions.caption), dialogOptions.role));
    const size_t def = static_cast<size_t>((style & 0x300) >> 8);
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    // Esc answers Cancel where there is one, OK on a box with OK only, and does nothing else.
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].result == vbCancel || (specs.size() == 1 && specs[i].result == vbOK))
            box.setEscapeButton(buttons[i]);

    reserveTitleWidth(box);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return specs[i].result;
    return specs.size() == 1 ? vbOK : vbCancel;
}

bool QtPrompter::askYesNo(const QString &text, const QString &title, bool defaultNo)
{
    return msgBox(text, vbYesNo | vbQuestion | (defaultNo ? vbDefaultButton2 : 0), title) == vbYes;
}

QString QtPrompter::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(displayTitle(title));
    dlg.setLabelText(displayText(prompt));
    dlg.setTextValue(defaultText);
    dlg.setOkButtonText(QStringLiteral("V redu"));
    dlg.setCancelButtonText(QStringLiteral("Prekli\u010Di"));
    reserveTitleWidth(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.textValue();
}

namespace {

QString startPath(const FileDialogOptions &dialogOptions)
{
    if (dialogOptions.fileName.isEmpty())
        return dialogOptions.initialDir;
    if (dialogOptions.initialDir.isEmpty() || QDir::isAbsolutePath(dialogOptions.fileName))
        return dialogOptions.fileName;
    return QDir(dialogOptions.initialDir).filePath(dialogOptions.fileName);
}

} // namespace

QString QtPrompter::openFileName(const FileDialogOptions &dialogOptions)
{
    return QFileDialog::getOpenFileName(dialogParent(), displayTitle(dialogOptions.title), startPath(dialogOptions),
                                        qtFileFilter(dialogOptions.filter));
}

QString QtPrompter::saveFileName(const FileDialogOptions &dialogOptions)
{
    QFileDialog dlg(dialogParent(), displayTitle(dialogOptions.title), startPath(dialogOptions),
                    qtFileFilter(dialogOptions.filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !dialogOptions.overwritePrompt);
    dlg.setDefaultSuffix(dialogOptions.defaultSuffix);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles().value(0);
}

QFont fontDialogPreset(const QFont &initial)
{
    // The family that prints for the name, and the style of that family's own list that has the
    // font's weight and slant. Without a style name of the list the dialog looks the style up by
    // a name of Qt's catalogue ("Krepko ležeče" when Slovenian is loaded), finds none and
    // selects the first row of the list, which may be "Bold Italic".
    QFont f = fonts::resolved(initial);
    const QString family = f.family();
    QString best;
    int bestDistance = 0;
    for (const QString &style : QFontDatabase::styles(family)) {
        const int distance = std::abs(QFontDatabase::weight(family, style) - int(initial.weight()))
                             + (QFontDatabase::italic(family, style) != initial.italic() ? 10000 : 0);
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    if (!best.isEmpty())
        f.setStyleName(best);
    return f;
}

std::optional<QFont> QtPrompter::chooseFont(const QFont &initial, const QString &title)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, fontDialogPreset(initial), dialogParent(), displayTitle(title));
    if (!ok)
        return std::nullopt;
    // The weight and slant stay; a style name would override a later change of them.
    f.setStyleName(QString());
    return f;
}

std::optional<QColor> QtPrompter::chooseColor(const QColor &initial, const QString &title)
{
    const QColor c = QColorDialog::getColor(initial, dialogParent(), displayTitle(title));
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString QtPrompter::choosePrinter(const QStringList &printers, const QString &current,
                                  const QString &title)
{
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(displayTitle(title.isEmpty() ? QStringLiteral("Tiskalnik") : title));
    dlg.setLabelText(QStringLiteral("Izberite tiskalnik:"));
    dlg.setComboBoxItems(printers);
    dlg.setComboBoxEditable(false);
    if (printers.contains(current))
        dlg.setTextValue(current);
    dlg.setOkButtonText(QStringLiteral("V redu"));
    dlg.setCancelButtonText(QStringLiteral("Prekli\u010Di"));
    reserveTitleWidth(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.textValue();
}

} // namespace ui
