/*
 * Keeps a folder and a pattern and rebuilds its rows from the disk in refresh(), which both
 * setters call; the rows are a snapshot until the next call.
 */
#include "platform/ui/filelistbox.h"

#include <QDir>

namespace ui {

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { Q_EMIT fileDoubleClicked(it->text()); });
}

void FileListBox::setPath(const QString &folder)
{
    path_ = folder;
    refresh();
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh()
{
    clear();
    // An empty path would make QDir list the program's current directory.
    if (path_.isEmpty())
        return;
    QStringList filters;
    for (const QString &p : pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString f = p.trimmed();
        // "*.*" becomes "*" because QDir would otherwise leave out names without a dot.
        filters << (f == QLatin1String("*.*") ? QStringLiteral("*") : f);
    }
    if (filters.isEmpty())
        filters << QStringLiteral("*");
    const QDir dir(path_);
    if (!dir.exists())
        return;
    addItems(dir.entryList(filters, QDir::Files | QDir::Hidden,
                           QDir::Name | QDir::IgnoreCase));
}

QString FileListBox::fileName(int row) const
{
    const QListWidgetItem *it = item(row);
    // Without a current row currentRow() is -1, for which item() gives null.
    return it ? it->text() : QString();
}

QString FileListBox::selectedFileName() const
{
    return fileName(currentRow());
}

} // namespace ui
