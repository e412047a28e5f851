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
    QString folder;        // installation folder (absolute)
    QString firmName;
    int year = 0;
    QString archiveFile;   // file name of the archive year, empty for none
    QString archiveOwnFile; // the own database of the archive year's firm section
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>/<file>;Persist Security Info=False"
QString jetConnection(const QString &folder, const QString &file);
// "Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>/<file>"
QString shapeConnection(const QString &folder, const QString &file);

QList<IniSection> zevIni(const SettingsInput &in);
QList<IniSection> obolIni();
QList<IniSection> gkIni(const SettingsInput &in);

} // namespace demo
