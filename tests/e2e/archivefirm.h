// A small installation with the year before the working one in its ledger archive (GKARH.MDB),
// written once for the program, and a few things the tests of the ledger reports do with it.
#pragma once

#include "lib/generator.h"
#include "printwalk.h"
#include "sqlitefile.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace archivefirm {

// The installation's folder; the working year is 2025, the archive holds 2024.
inline const QString &folder()
{
    static testsupport::TempDir dir;
    static const QString path = printwalk::writeFirm(dir.path(), 1500, true);
    return path;
}

// Runs `sql` on the database file `file` of the installation.
inline void exec(const QString &file, const QString &sql)
{
    sqlitefile::File(QDir(folder()).filePath(file)).exec(sql);
}

// The rows of `sql` on the database file `file` of the installation, each as its columns' texts.
inline QList<QStringList> rows(const QString &file, const QString &sql)
{
    return sqlitefile::File(QDir(folder()).filePath(file), false).rows(sql);
}

// A test on the installation, loaded from its settings file as the main window loads it.
class FirmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        printwalk::loadFirm(folder(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
    }
    void TearDown() override { printwalk::closeFirm(); }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", folder()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    testsupport::TempDir out;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

} // namespace archivefirm
