#pragma once
// A rich-text box for RTF texts: it loads and gives RTF, tells the formatting of the selection
// (each attribute with "mixed" as an answer of its own) and counts as modified only on an edit
// by the user, never on loading a text or on formatting set by the program.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace communication {

// The formatting of a selection: an empty value means the selection mixes several values.
struct SelectionFormat {
    std::optional<bool> bold;
    std::optional<bool> underline;
    std::optional<QColor> color;
    std::optional<QString> family;
    std::optional<double> size;
};

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // Replaces the content with an RTF text; false (content unchanged) when it is not RTF.
    // The box is then unmodified.
    bool loadRtf(const QByteArray &rtf);
    bool loadFile(const QString &path);
    // The content as RTF: the text as loaded when nobody changed it since.
    QByteArray rtf() const;
    // Empties the box (unmodified).
    void clearText();

    bool userModified() const { return modified_; }
    void setUserModified(bool modified) { modified_ = modified; }

    SelectionFormat selectionFormat() const;

    // Work of the program on the box (formatting at the start, loading): no user edit.
    template <typename F> void quietly(F &&f)
    {
        const bool before = quiet_;
        quiet_ = true;
        f();
        quiet_ = before;
    }

    // Asked once before the first edit of a text that holds embedded objects (pictures,
    // objects of other programs), which the box cannot keep: false undoes the edit.
    std::function<bool()> confirmDropEmbedded;
    bool hasEmbeddedObjects() const { return embedded_; }

Q_SIGNALS:
    void userEdited();

private:
    void onContentsChange(int position, int removed, int added);

    bool quiet_ = false;
    bool modified_ = false;
    bool embedded_ = false;
    bool embeddedConfirmed_ = false;
    QByteArray loaded_;
};

// Whether an RTF text holds embedded objects or pictures.
bool rtfHasEmbeddedObjects(const QByteArray &rtf);

} // namespace communication
