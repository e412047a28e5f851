#pragma once
// A file list control: the names of the files of one folder that match a pattern, sorted
// without regard to letter case. Setting the path or the pattern lists the folder anew.
#include <QListWidget>
#include <QString>

namespace ui {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // The folder listed; a missing folder lists nothing.
    void setPath(const QString &folder);
    QString path() const { return path_; }
    // Wildcards separated by ";" ("*.gsm;*.wav"), matched without regard to letter case; "*.*"
    // or empty lists every file.
    void setPattern(const QString &pattern);
    QString pattern() const { return pattern_; }
    // Lists the folder again.
    void refresh();

    // The name of the file at a row, or the selected one; empty when there is none.
    QString fileName(int row) const;
    QString selectedFileName() const;

Q_SIGNALS:
    // A file name was double-clicked.
    void fileDoubleClicked(const QString &name);

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

} // namespace ui
