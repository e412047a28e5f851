#pragma once
// The demo installation: settings files and databases of a plausible Slovenian small firm,
// written into one folder by one call.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace demo {

struct Options {
    QString folder;                 // installation folder; created when missing
    int postings = 30000;           // ledger postings of the working year (about)
    std::uint32_t seed = 1991;      // one seed, one firm
    int year = 0;                   // working year; 0 = the current year
    QDateTime created;              // creation date of the tables; invalid = now
    bool archive = true;            // the previous year in GKARH.MDB, named by ZEV.ini
    bool upgradeFile = false;       // also put ZEV.upg into the folder (the program then offers the upgrade)
    int partners = 0;               // plain partners added to the register (load tests); 0 = none
    int salesLines = 0;             // item lines of sales documents in the stock database (load
                                    // tests); 0 = the ordinary few hundred
    QString settingsFile = QStringLiteral("ZEV.ini"); // the name of the main settings file
    bool replace = false;           // write over the files of the installation that are there
};

struct Summary {
    int postings = 0;               // rows of PROMET in the working year
    int archivePostings = 0;
    int partners = 0;
};

// The files of the installation, relative to its folder: every file that generateInstallation
// writes for `options`.
QStringList installationFileNames(const Options &options);

// Writes the whole installation. A folder that holds any of its files is refused before anything
// is written (vb::Error kFileExists naming the first, nooverwrite.h), unless `options.replace`.
// Throws vb::Error when a file cannot be written.
Summary generateInstallation(const Options &options);

} // namespace demo
