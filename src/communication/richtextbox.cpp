/*
 * Keeps an RTF text beside the live document made from it. Loading and clearing run inside
 * quietly(), so the contentsChange handler ignores them; a change made outside it reaches
 * onContentsChange(), which sets modified_ and emits userEdited. rtf() depends on that flag: it
 * hands back the stored bytes while nothing was edited and writes new RTF from the document
 * afterwards. selectionFormat() only reads the document.
 */
#include "communication/richtextbox.h"

#include "platform/rtf/rtf.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace communication {

bool rtfHasEmbeddedObjects(const QByteArray &rtf)
{
    return rtf.contains("\\object") || rtf.contains("\\pict") || rtf.contains("\\objdata");
}

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    // Pasted or dropped content comes in as plain text, so it brings no formatting or pictures of
    // its own.
    setAcceptRichText(false);
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
}

bool RichTextBox::loadRtf(const QByteArray &rtf)
{
    // The trial read into a throwaway document comes first: a text that fails leaves the box and
    // its stored state untouched.
    QTextDocument probe;
    if (!rtf::read(rtf, probe).ok)
        return false;
    quietly([&] {
        rtf::read(rtf, *document());
        moveCursor(QTextCursor::Start);
    });
    loaded_ = rtf;
    embedded_ = rtfHasEmbeddedObjects(rtf);
    embeddedConfirmed_ = false;
    modified_ = false;
    return true;
}

bool RichTextBox::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return loadRtf(f.readAll());
}

QByteArray RichTextBox::rtf() const
{
    // An empty loaded_ means nothing was loaded or the box was cleared; the RTF then comes from
    // the document even without an edit.
    if (!modified_ && !loaded_.isEmpty())
        return loaded_;
    return rtf::write(*document());
}

void RichTextBox::clearText()
{
    quietly([&] { clear(); });
    loaded_.clear();
    embedded_ = false;
    embeddedConfirmed_ = false;
    modified_ = false;
}

void RichTextBox::onContentsChange(int, int removed, int added)
{
    if (quiet_)
        return;
    // A change of the layout alone (removed == added with the same text) still changes the text's
    // formatting; every change made while not quiet is the user's.
    Q_UNUSED(removed);
    Q_UNUSED(added);
    if (embedded_ && !embeddedConfirmed_) {
        // Set before the callback runs, so a further change during the question does not ask
        // again. Without a callback the edit simply goes through.
        embeddedConfirmed_ = true;
        if (confirmDropEmbedded && !confirmDropEmbedded()) {
            // Back to the stored text once the edit in progress has finished.
            const QByteArray stored = loaded_;
            // The text is captured by value because loadRtf() assigns loaded_. It also clears
            // embeddedConfirmed_, so after a refusal the next edit asks again.
            QTimer::singleShot(0, this, [this, stored] { loadRtf(stored); });
            return;
        }
    }
    modified_ = true;
    Q_EMIT userEdited();
}

SelectionFormat RichTextBox::selectionFormat() const
{
    const QTextCursor c = textCursor();
    SelectionFormat out;
    if (!c.hasSelection()) {
        const QTextCharFormat f = c.charFormat();
        out.bold = f.fontWeight() >= QFont::Bold;
        out.underline = f.fontUnderline();
        out.color = f.foreground().color();
        // The face name kept by the RTF reader wins; the font's own family is used only when there
        // is none.
        out.family = rtf::faceName(f).isEmpty() ? f.font().family() : rtf::faceName(f);
        out.size = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
        return out;
    }
    const int start = c.selectionStart(), end = c.selectionEnd();
    bool first = true;
    bool mixedBold = false, mixedUnder = false, mixedColor = false, mixedFamily = false, mixedSize = false;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // The selection is the half-open range from start to end: for 5 to 10, a fragment at 0
            // of length 5 is skipped, and so is one that starts at 10.
            if (fr.position() + fr.length() <= start || fr.position() >= end)
                continue;
            const QTextCharFormat f = fr.charFormat();
            const bool bold = f.fontWeight() >= QFont::Bold;
            const bool under = f.fontUnderline();
            const QColor color = f.foreground().color();
            const QString family = rtf::faceName(f).isEmpty() ? f.font().family() : rtf::faceName(f);
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
            if (first) {
                out.bold = bold;
                out.underline = under;
                out.color = color;
                out.family = family;
                out.size = size;
                first = false;
                continue;
            }
            // Each fragment is compared with the first one. The values are reset only after the
            // loop, because these lines still dereference them.
            mixedBold |= *out.bold != bold;
            mixedUnder |= *out.underline != under;
            mixedColor |= *out.color != color;
            mixedFamily |= *out.family != family;
            mixedSize |= *out.size != size;
        }
    }
    if (mixedBold)
        out.bold.reset();
    if (mixedUnder)
        out.underline.reset();
    if (mixedColor)
        out.color.reset();
    if (mixedFamily)
        out.family.reset();
    if (mixedSize)
        out.size.reset();
    return out;
}

} // namespace communication
