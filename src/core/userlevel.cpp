/*
 * Decides what the logged-in user may do and which cost centres they may see. The answers start
 * from user().userLevel and user().costCondition; codesAdmittedBy turns a condition into codes by
 * a query on NALOGI, and the checks, the SQL fragments and the write rule build on that. Codes are
 * not cached: for a limited user each check queries connections().cnTol again, so a new condition
 * or firm counts from the next call. The session write rule is the exception, as it holds a copy
 * until applySessionWriteRule runs again.
 */
#include "core/userlevel.h"

#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/convert.h"
#include "platform/vb/variant.h"

#include <algorithm>

namespace core {

namespace {

// Goes by text order: the empty text and a single blank do not sort after " ", so both count as
// blank.
bool blank(const QString &s) { return !(s > QLatin1String(" ")); }

// Doubling the quotes inside keeps the value one SQL literal: 4'1 becomes '4''1'.
QString literal(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

} // namespace

bool isKnownLevel(const QString &level)
{
    return level.size() == 2 && level.at(0) == QLatin1Char('0') && level.at(1) >= QLatin1Char('0') &&
           level.at(1) <= QLatin1Char('3');
}

QString knownLevel(const QString &stored) { return isKnownLevel(stored) ? stored : kNoRightsLevel; }

// The smaller text is the higher level: "01" against a needed "02" compares below 0 and passes,
// "99" against "03" compares above 0 and fails.
bool levelAllows(const QString &needed) { return user().userLevel.compare(needed) <= 0; }

bool mayBuildStatements() { return levelAllows(QStringLiteral("01")) && !costCentresRestricted(); }

QString costCentreCondition()
{
    // The user's own condition only: the firm's filter restricts nobody.
    const QString &c = user().costCondition;
    return blank(c) ? QString() : c;
}

QString statementListCondition()
{
    // The user's condition and the firm's filter both hold in the list: the firm's filter never
    // replaces the user's, it only narrows the list further.
    QStringList parts;
    for (const QString *c : {&user().costCondition, &settings().dnFilter})
        if (!blank(*c))
            parts << *c;
    // With no part, value(0) gives the empty text; a single part is returned as it stands.
    if (parts.size() < 2)
        return parts.value(0);
    // Each part has its own parentheses, so an "or" inside one cannot reach into the other: "a=1
    // or b=2" with "c=3" gives "(a=1 or b=2) and (c=3)".
    return QLatin1Char('(') + parts.join(QStringLiteral(") and (")) + QLatin1Char(')');
}

bool costCentresRestricted() { return !costCentreCondition().isEmpty(); }

namespace {
// Runs the condition as SQL text and returns the matching codes in order, leaving out Null ones;
// an empty condition admits the whole table. Nothing is caught here, so a condition the database
// rejects reaches the caller as an error.
QStringList codesAdmittedBy(const QString &condition)
{
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT nalog FROM NALOGI WHERE true")
                + (condition.isEmpty() ? QString() : QStringLiteral(" and (") + condition + QStringLiteral(") "))
                + QStringLiteral(" ORDER BY nalog"),
            connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    QStringList codes;
    for (; !rs.EOF(); rs.MoveNext()) {
        const vb::Variant v = rs.Fields(QStringLiteral("nalog")).Value();
        if (!v.isNull())
            codes << vb::CStr(v);
    }
    return codes;
}
} // namespace

std::optional<QStringList> statementListCentres()
{
    const QString c = statementListCondition();
    if (c.isEmpty())
        return std::nullopt;
    return codesAdmittedBy(c);
}

QString nalogiCondition()
{
    const QString c = costCentreCondition();
    return c.isEmpty() ? QString() : QStringLiteral(" and (") + c + QStringLiteral(") ");
}

QStringList userCostCentres() { return codesAdmittedBy(costCentreCondition()); }

std::optional<QStringList> restrictedCostCentres()
{
    if (!costCentresRestricted())
        return std::nullopt;
    return userCostCentres();
}

QString costCentreRestriction(const QString &column)
{
    if (!costCentresRestricted())
        return {};
    const QStringList codes = userCostCentres();
    // An empty list would produce "in ()", which standard SQL does not accept; a condition that is
    // never true gives no rows instead.
    if (codes.isEmpty())
        return QStringLiteral(" and 1=0 ");
    QStringList literals;
    literals.reserve(codes.size());
    for (const QString &c : codes)
        literals << literal(c);
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + literals.join(QLatin1Char(',')) + QStringLiteral(") ");
}

bool costCentreAllowed(const QString &code)
{
    if (!costCentresRestricted())
        return true;
    // Stored codes are trimmed like the given one, so " 41" matches a stored "41 ".
    const QString c = code.trimmed();
    const QStringList codes = userCostCentres();
    return std::any_of(codes.begin(), codes.end(),
                       [&](const QString &own) { return own.trimmed().compare(c, Qt::CaseInsensitive) == 0; });
}

bool costCentrePrefixAllowed(const QString &prefix)
{
    if (!costCentresRestricted())
        return true;
    // A blank prefix begins every code, so it passes as soon as the user has one cost centre;
    // costCentreGroupAllowed refuses it.
    const QString p = prefix.trimmed();
    const QStringList codes = userCostCentres();
    return std::any_of(codes.begin(), codes.end(), [&](const QString &own) { return own.startsWith(p, Qt::CaseInsensitive); });
}

bool costCentreGroupAllowed(const QString &prefix)
{
    if (!costCentresRestricted())
        return true;
    const QString p = prefix.trimmed();
    if (p.isEmpty())
        return false;
    // Every code of the code list beginning with the prefix, the user's or not.
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT nalog FROM NALOGI"), connections().cnTol, db::adOpenStatic, db::adLockReadOnly,
            db::adCmdText);
    QStringList all;
    for (; !rs.EOF(); rs.MoveNext()) {
        const vb::Variant v = rs.Fields(QStringLiteral("nalog")).Value();
        if (!v.isNull())
            all << vb::CStr(v).trimmed();
    }
    const QStringList own = userCostCentres();
    const auto isOwn = [&](const QString &code) {
        return std::any_of(own.begin(), own.end(),
                           [&](const QString &o) { return o.trimmed().compare(code, Qt::CaseInsensitive) == 0; });
    };
    // One foreign code is enough to refuse. With codes 41, 41001 and 42 and a user who has only
    // 41, prefix 41 fails at 41001. The flag stays false when no code begins with the prefix, so
    // an unknown prefix is refused too.
    bool any = false;
    for (const QString &code : all) {
        if (!code.startsWith(p, Qt::CaseInsensitive))
            continue;
        if (!isOwn(code))
            return false;
        any = true;
    }
    return any;
}

QString userCentresCaption()
{
    if (!costCentresRestricted())
        return {};
    return QStringLiteral("Stroškovna mesta uporabnika ") + user().userName.trimmed();
}

void addUserCentresToHeader(std::vector<vb::Variant> &reportParams)
{
    const QString limited = userCentresCaption();
    if (limited.isEmpty() || reportParams.empty())
        return;
    const vb::Variant &h = reportParams[0];
    // CStr raises an error for Null, so a Null or Empty header is replaced by the empty text
    // first. h refers to the element being overwritten, which works because the new value is
    // complete before the assignment.
    reportParams[0] = vb::Variant((h.isNull() || h.isEmpty() ? QString() : vb::CStr(h)) + QStringLiteral("  ") + limited);
}

QString unassignedFiguresRefusal()
{
    return QStringLiteral("Ti podatki ne pripadajo stroškovnim mestom, zato jih uporabnik z omejitvijo stroškovnih mest ne "
                          "more pregledovati v celoti.");
}

bool refuseUnassignedFiguresWindow(const QString &what)
{
    if (!costCentresRestricted())
        return false;
    // arg binds to the second text alone, before the two are joined, so the placeholder has to
    // stay in that one.
    ui::prompter().msgBox(unassignedFiguresRefusal() + QStringLiteral(" %1 lahko pregleda uporabnik brez omejitve "
                                                                       "stroškovnih mest.").arg(what),
                          ui::vbExclamation, QStringLiteral("Opozorilo"));
    return true;
}

QString costCentreRefusal(const QString &code)
{
    return QStringLiteral("Stroškovno mesto %1 ni med stroškovnimi mesti, ki jih smete pregledovati.").arg(code.trimmed());
}

namespace {
QList<db::GuardedTable> &ruleTables()
{
    // Built at first use, so registering tables does not depend on the order in which static
    // objects are initialised.
    static QList<db::GuardedTable> t;
    return t;
}
} // namespace

// Replaces the whole list. A rule already in force keeps its own copy, so new tables count from
// the next applySessionWriteRule.
void setWriteRuleTables(QList<db::GuardedTable> tables) { ruleTables() = std::move(tables); }

const QList<db::GuardedTable> &writeRuleTables() { return ruleTables(); }

void applySessionWriteRule()
{
    if (!costCentresRestricted()) {
        // Also removes the rule that an earlier, limited user may have left.
        db::setSessionWriteRule(std::nullopt);
        return;
    }
    db::SessionWriteRule rule;
    rule.userName = user().userName;
    rule.tables = ruleTables();
    try {
        rule.centres = userCostCentres();
        // The full list is read before the loop starts, so a failure here leaves otherCentres
        // empty while centres is already filled; that is why the handler clears centres.
        for (const QString &code : codesAdmittedBy(QString()))
            if (!rule.centres.contains(code))
                rule.otherCentres << code;
    } catch (const vb::Error &) {
        rule.centres.clear(); // nothing of the user's can be told apart: nothing is written
    }
    db::setSessionWriteRule(std::move(rule));
}

bool acceptCostCentre(const QString &code, bool prefix)
{
    if (blank(code))
        return true;
    try {
        // For a user who has only 41001, the prefix test accepts 41 and the exact test refuses it.
        if (prefix ? costCentrePrefixAllowed(code) : costCentreAllowed(code))
            return true;
    } catch (const vb::Error &e) {
        // The user's condition cannot be read: nothing of theirs can be told apart.
        ui::showErrorBox(e);
        return false;
    }
    ui::prompter().msgBox(costCentreRefusal(code), ui::vbExclamation, QStringLiteral("Opozorilo"));
    return false;
}

} // namespace core
