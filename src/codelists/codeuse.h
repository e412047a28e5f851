#pragma once
// Where a code of a code list is carried by rows of other tables, in any of the firm's
// databases: the columns the code-list catalogue (codecatalogue.h) names for the list, in every
// database of the settings that can hold them (and those of the firms sharing the list's
// database), and nothing else. A code that rows carry is neither deleted nor changed in its list,
// so that no posting, document or other row is left with a code that no longer exists. The
// list's own dependent rows (a partner's phones) are no such use: they go with the code.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Connection;
}

namespace codelists {

struct CodeUse {
    QString database; // as the user is told ("glavna knjiga", "partnerji", ...)
    QString table, column;
    long rows = 0;
    bool dependent = false; // a row of the coded thing itself (a partner's phone)
    bool prefix = false;    // a prefix reference: the rows read the code and the codes below it
    bool settings = false;  // a key of the settings file: `database` the file, `table` the section
    // The codes of the list the code heads as their group (CatalogueList::groupHead): `rows` is
    // their number, `table` the list's table and `column` the code heading them.
    QStringList members;
};

// The codes of the list kept in `table` (on `cn`, the connection the list is read on) that `code`
// heads as their group, in order; none when the list's codes head no groups. Throws vb::Error
// when the list cannot be read.
QStringList groupMembers(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &code);

// The uses of `code` of the list kept in `table` of the database `list` is opened on (`field`,
// its code column, is the catalogue's): the rows of other tables that name the code, and with
// `dependents` also the list's own dependent rows. A table the catalogue has no list for has no
// uses. The keys of the settings file that hold the code are uses as well (see settingsKeys()), and
// so are the codes the code heads as their group (groupMembers()), the first of the uses.
// Only the databases the catalogue names columns of the list in are read. With `notChecked`, a
// database whose file is not there (an optional program's database not installed, a share
// offline) is left out and named in it, as "BL (/firma/BL.MDB)"; without it, it throws.
// Throws vb::Error when a database cannot be read.
QList<CodeUse> codeUses(const std::shared_ptr<db::Connection> &list, const QString &table, const QString &field,
                        const QString &code, bool dependents = false, QStringList *notChecked = nullptr);

// Every code of the list kept in `table` that a row of any database names (with `dependents`,
// also the codes that have dependent rows), as stored (blanks around it dropped). Throws
// vb::Error when a database cannot be read; nothing is then known.
QSet<QString> codesInUse(const QString &table, bool dependents);

// The uses of each of `codes` of the list kept in `table` (compared without regard to letter case
// and blanks around them), read in one pass over every column: code as given -> its uses, for the
// codes that have any; with `dependents` also the list's own dependent rows. Throws vb::Error when
// a database cannot be read.
QHash<QString, QList<CodeUse>> usesOfCodes(const QString &table, const QSet<QString> &codes, bool dependents = false);

// The conditions of the catalogue (conditionReferences()) over the list kept in `table` that name
// `code` as a literal ('21002', or '21002%' for the centres below it): a user's limit of cost
// centres, the firm's filter in a settings key. Throws vb::Error when the code lists cannot be
// read.
QList<CodeUse> conditionUses(const QString &table, const QString &code);

// The uses one a line: "glavna knjiga: PROMET.idepa (vrstic: 24)"; a settings key
// "nastavitve ZEV.ini: [FIRMA1] REZSTRM".
QString usesText(const QList<CodeUse> &uses);

} // namespace codelists
