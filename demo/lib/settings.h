#pragma once
// The settings files of an installation: ZEV.ini, OBOL.ini, GK.ini and the first-run marker
// GKprvic.ini, written in Windows-1250 with CRLF line ends.
#include <QList>
#include <QPair>
#include <QString>

namespace demo {

struct IniSection {
    QString name;
    QList<QPair<QString, QString>> keys;
};

// The text of an INI file with CRLF line ends.
QString iniText(const QList<IniSection> &sections);
void writeIniFile(const QString &path, const QList<IniSection> &sections);

struct SettingsInput {
    QString firmName;
    int year = 0;
    QString archiveFile;   // file name of the archive year, empty for none
    QString archiveOwnFile; // the own database of the archive year's firm section
};

// The settings name the installation's files relative to the program folder, as "\<file>" (the
// program maps a path from the root as it maps a drive path of a Windows installation onto the
// program folder), so that a copied or moved installation opens its own databases.
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\<file>;Persist Security Info=False"
QString jetConnection(const QString &file);
// "Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\<file>"
QString shapeConnection(const QString &file);

QList<IniSection> zevIni(const SettingsInput &in);
QList<IniSection> obolIni();
QList<IniSection> gkIni(const SettingsInput &in);

} // namespace demo
