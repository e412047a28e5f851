#pragma once
// Which column of which database holds the codes of which code list, declared once. The rename of
// a cost centre, the check that a code is in use before a list's window deletes or changes it, and
// the partner list's deletes read this catalogue and nothing else: a column counts because it is
// named here, never because its values happen to look like codes.
//
// A list's columns are of two roles: a reference (a posting, a document, a plan row that names
// the code: the code is not deleted or changed in its list while one names it, or the change is
// carried into it), and a dependent row (a row that belongs to the coded thing itself, such as a
// partner's phone numbers: it lies in the list's own database and goes with the code when the
// user agrees). Columns whose values look like a list's codes but hold something else are named
// as look-alikes, each with why.
//
// Besides equal codes in columns, a code is referred to in three more ways, each named here with
// every member: a prefix reference (a column whose value stands for the code and every code of
// the list that begins with it: an indicator's centre or account), a condition (a text in SQL
// over the list's table that names codes: a user's limit of cost centres, the firm's filter), and
// a settings key (a key of every firm section of the settings file that holds a code of the list).
#include <QList>
#include <QString>

namespace codelists {

// The kinds of database of a firm's settings section.
enum class CatalogueDb {
    CodeLists,      // tolsif: TOLSIF.MDB
    Partners,       // partner: PARTNER.MDB
    Ledger,         // gk and GKARH: GK.MDB and the archive year's ledger
    Sales,          // gax: the sales and stock database
    BL,             // bl: the BL program's database
    Own,            // ZEV: the program's own database of an OBOL variant (ZEV.MDB, ZEV1.MDB ...)
    SmallInventory, // POTREZ: the small inventory
};

// The name of a database kind as the user is told ("šifranti", "partnerji", ...).
QString catalogueDbName(CatalogueDb db);

enum class CodeRole { Reference, Dependent };

struct CatalogueColumn {
    CatalogueDb db;
    QString table;   // a name ending in "*" stands for every table whose name begins so (Obol_*)
    QString column;
    CodeRole role = CodeRole::Reference;
    // For the own database: the OBOL variant whose own database holds the column ("" the base
    // variant, "1".."3"), or "*" for every own database.
    QString variant = QStringLiteral("*");
    // A prefix reference: the value stands for the code and every code of the list that begins
    // with it, so the code heads a group its rows read (KAZALNIKI.STRM '1' adds 11, 11001 ...).
    bool prefix = false;
};

struct CatalogueList {
    QString table;   // the list's table, as its window names it (NALOGI, OBOLVSP1, PARTNER)
    QString key;     // its code column
    CatalogueDb db;  // the database that holds it
    QList<CatalogueColumn> columns;
    // A code that heads a group: the codes of the list that begin with it are read with it as one
    // (a summary centre's rows, a statement's group line of kinds), so it is in use while they are
    // there. 0: the list has no groups; -1: every code heads the codes that begin with it; n: a
    // code of n characters does.
    int groupHead = 0;
    QString groupName; // as the user is told: "skupina vrst"
};

struct LookAlike {
    CatalogueDb db;
    QString table, column;
    QString why;
};

// A key of a firm section of the settings file (every section whose database of the list is the
// one in force) that holds one code of the list.
struct SettingsKey {
    QString list; // the list's table; a name ending in "*" stands for every list whose table begins so
    QString file; // the settings file, by its name (ZEV.ini)
    QString key;
    QString why;
};

// A text in SQL over the list's table (a WHERE condition) that may name codes of the list: a
// column of a table, or a settings key of every firm section (`table` empty, `column` the key).
struct ConditionReference {
    QString list;
    CatalogueDb db;
    QString table, column;
    QString why;
};

// Every code list whose codes a window of this program changes or deletes.
const QList<CatalogueList> &codeListCatalogue();
// Columns that are no list's reference although their values may be codes of one.
const QList<LookAlike> &lookAlikes();

// The settings keys that hold codes of a list, each named with its file.
const QList<SettingsKey> &settingsKeys();
// The settings keys of the list kept in `table`.
QList<SettingsKey> settingsKeysOf(const QString &table);
// The conditions over a list's table.
const QList<ConditionReference> &conditionReferences();

// Whether `code` of the list can head a group (see CatalogueList::groupHead).
bool mayHeadGroup(const CatalogueList &list, const QString &code);

// The list kept in `table` (compared without regard to letter case), or nullptr.
const CatalogueList *catalogueList(const QString &table);

// True when `table` is the catalogue column's table (a name ending in "*" matches every table
// whose name begins with the rest).
bool catalogueTableMatches(const QString &pattern, const QString &table);

// The OBOL variant of an own database file by its name: "ZEV1.MDB" -> "1"; "" for any other.
QString ownVariantOfFile(const QString &fileName);

} // namespace codelists
