/*
 * Runs the file, font, colour and printer dialogs through ui::prompter(), using public fields for
 * both input and result. Each Show method builds the starting choice from the fields, asks the
 * user and writes the answer back. A cancelled dialog leaves the fields as they were and throws
 * only when CancelError is set. One dialog can be registered as the main one, and the printer
 * functions are shared by every instance.
 */
#include "core/commondialog.h"

#include "platform/print/systemprinters.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPointer>

namespace core {
namespace {

// Does not own the dialog and becomes null when it is destroyed, so mainDialog() never returns a
// dead one.
QPointer<CommonDialog> g_main;

CommonDialog::PrinterAccess &printerAccess()
{
    static CommonDialog::PrinterAccess access;
    return access;
}

} // namespace

CommonDialog::CommonDialog(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Dialog"));
}

void CommonDialog::setPrinterAccess(PrinterAccess access) { printerAccess() = std::move(access); }

void CommonDialog::cancelled() const
{
    // Callers that set CancelError must be ready to catch this; the Show methods throw it before
    // they write any result.
    throw vb::Error(cdl::Cancel, QStringLiteral("CommonDialog"), QStringLiteral("Izbran je bil gumb Prekliči."));
}

void CommonDialog::fileDialog(bool save)
{
    ui::FileDialogOptions dialogOptions;
    dialogOptions.title = DialogTitle;
    dialogOptions.filter = Filter;
    dialogOptions.initialDir = InitDir.isEmpty() ? QString() : vb::mapWindowsPath(InitDir);
    dialogOptions.fileName = FileName;
    dialogOptions.overwritePrompt = (Flags & cdl::OFNOverwritePrompt) != 0;
    // A save dialog adds the extension before it asks about replacing the file.
    dialogOptions.defaultSuffix = DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt;
    QString chosen = save ? ui::prompter().saveFileName(dialogOptions) : ui::prompter().openFileName(dialogOptions);
    if (chosen.isEmpty()) {
        if (CancelError) cancelled();
        return;
    }
    QFileInfo info(chosen);
    QString ext = DefaultExt;
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    // With the default "txt", "report" becomes "report.txt", while "report." and "report.doc" stay
    // as they are. This applies to opening as well as saving.
    if (!ext.isEmpty() && info.suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.'))) {
        chosen += QLatin1Char('.') + ext;
        // Without this, FileTitle would lack the extension just added.
        info.setFile(chosen);
    }
    FileName = chosen;
    FileTitle = info.fileName();
    // Without OFNNoChangeDir the chosen file's folder becomes the current folder.
    if (!(Flags & cdl::OFNNoChangeDir)) QDir::setCurrent(info.absolutePath());
}

void CommonDialog::ShowOpen() { fileDialog(false); }

void CommonDialog::ShowSave() { fileDialog(true); }

void CommonDialog::ShowFont()
{
    QFont initial(FontName.isEmpty() ? QFont().family() : FontName);
    // A size of zero or less means not set, and the default font's size is kept.
    if (FontSize > 0) initial.setPointSizeF(FontSize);
    initial.setBold(FontBold);
    initial.setItalic(FontItalic);
    initial.setUnderline(FontUnderline);
    initial.setStrikeOut(FontStrikethru);
    const auto chosen = ui::prompter().chooseFont(initial, DialogTitle);
    if (!chosen) {
        if (CancelError) cancelled();
        return;
    }
    FontName = chosen->family();
    FontSize = chosen->pointSizeF();
    FontBold = chosen->bold();
    FontItalic = chosen->italic();
    FontUnderline = chosen->underline();
    FontStrikethru = chosen->strikeOut();
}

void CommonDialog::ShowColor()
{
    // Color holds red in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128,
    // blue 255. The result is packed the same way below.
    const QColor initial(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
    const auto chosen = ui::prompter().chooseColor(initial, DialogTitle);
    if (!chosen) {
        if (CancelError) cancelled();
        return;
    }
    Color = long(chosen->red()) | (long(chosen->green()) << 8) | (long(chosen->blue()) << 16);
}

void CommonDialog::ShowPrinter()
{
    const PrinterAccess &access = printerAccess();
    QStringList systems;
    QString systemDefault;
    // The system is asked only when its answer is needed: no list function is set, or no printer
    // is named and no function tells the current one.
    if (!access.list || (PrinterName.isEmpty() && !access.current))
        zevSystemPrinters(&systems, &systemDefault);
    const QStringList printers = access.list ? access.list() : systems;
    QString current = PrinterName;
    if (current.isEmpty()) current = access.current ? access.current() : systemDefault;
    const QString chosen = ui::prompter().choosePrinter(printers, current, DialogTitle);
    if (chosen.isEmpty()) {
        if (CancelError) cancelled();
        return;
    }
    PrinterName = chosen;
    // Without PrinterDefault the choice stays in PrinterName and the selection function is not
    // called.
    if (PrinterDefault && access.select) access.select(chosen);
}

CommonDialog &mainDialog()
{
    if (g_main) return *g_main;
    // The fallback is created on the first call that finds no registered dialog, and it keeps its
    // fields between calls.
    static CommonDialog own;
    return own;
}

void setMainDialog(CommonDialog *dialog) { g_main = dialog; }

} // namespace core
