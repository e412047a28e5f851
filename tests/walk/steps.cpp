// The walk's steps: drawn from a seed as users mix them, written in words and read back.
#include "walk_p.h"

#include <QRegularExpression>

#include <iterator>
#include <random>

namespace walk {

namespace {

// The position of a name is the value of its Leave: encode indexes this array with int(leave) and
// decode casts the matching index back. Reordering the names changes what lines already written
// mean, and a new name also needs the loop bound of 4 in leaveOf raised. The arrays below work the
// same way with their own fields.
const char *const kLeaveNames[] = {"Zapri", "Close", "Escape", "Kept"};
// Indexed by Step::kind of an allocation. A cumulative one draws any of the four, a period one
// only the first two.
const char *const kKindNames[] = {"default", "keys", "factors", "komunala-year"};
const char *const kCellNames[] = {"Enter", "Down", "Escape", "Open"};
// Entry 0 stands for During::None: encode writes no during field for it, and decode starts its
// search at 1.
const char *const kDuringNames[] = {"", "click", "again", "close", "other"};
const char *const kRowOpNames[] = {"change", "add", "delete"};
const char *const kGraphNames[] = {"months", "centres", "accounts", "kinds"};
const char *const kSideNames[] = {"costs", "revenues", "both"};
// These names serve as field names, not values: a list sorted on column 2 is written as " sort=2".
// Entry 0 is Arrange::None, for which nothing is written.
const char *const kArrangeNames[] = {"", "sort", "filter"};

// Descriptions as users type them: letters of the language, digits, a comma and a dot.
const char *const kDescriptions[] = {"Čistilni servis", "Prodaja 2", "Uprava Žalec", "Šola, vrtec.", "Opis 7"};

// The windows a walk opens and leaves: the statement windows, the code lists and editors, the
// report requests of the menu (the modem dialer, which needs a device, is left out).
const QStringList &openableWindows()
{
    // Built on the first call and shared afterwards. generate picks from it by drawn index, so
    // adding, removing or moving a name changes which windows an existing seed opens.
    static const QStringList names = {
        QStringLiteral("ZevObol"),         QStringLiteral("RukObol"),        QStringLiteral("sifobol"),
        QStringLiteral("sifPLAN"),         QStringLiteral("sifKAZALNIK"),    QStringLiteral("Vobdobje"),
        QStringLiteral("sifDELITEV"),      QStringLiteral("sifposte"),       QStringLiteral("sifkonti"),
        QStringLiteral("sifVSP"),          QStringLiteral("sifNAL"),         QStringLiteral("sifuporabniki"),
        QStringLiteral("sifzaloge"),       QStringLiteral("Vmaticni"),       QStringLiteral("sifStranke"),
        QStringLiteral("sifskupine"),      QStringLiteral("Dogovori"),       QStringLiteral("FRMGRAF"),
        QStringLiteral("Izpis_odprtih"),   QStringLiteral("Izpis_salodprtih"), QStringLiteral("Izpis_salprometa"),
        QStringLiteral("Izpis_bilobrazcev"), QStringLiteral("Izpis_rekapIZD"), QStringLiteral("Izpis_fkn"),
        QStringLiteral("sifKUPZ"),         QStringLiteral("sifdobZ"),
    };
    return names;
}

// Returns the value written after "name=", up to the next whitespace. A missing field and an empty
// one both come back empty, so callers can't tell them apart, and a value holding spaces is cut at
// the first one.
QString field(const QString &line, const QString &name)
{
    // The name must follow the line's start or a space, so it can't match the tail of a longer
    // name. It goes into the pattern unescaped and must hold no regular expression characters. The
    // first match wins, which is why fields written ahead of a free text can't be overridden by
    // words inside it.
    const QRegularExpression re(QStringLiteral("(?:^| )") + name + QStringLiteral("=(\\S*)"));
    const auto m = re.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A date as a user types it: mostly right, now and then with a slip.
QString typed(const QDate &d, std::mt19937 &rng)
{
    // One draw decides the form: each of the three slips comes up once in twenty, the right form
    // in the other seventeen. For 5 March 2024 the slips would be "05.03.202", ".03.2024" and
    // "05,03,2024".
    const int roll = std::uniform_int_distribution<int>(0, 19)(rng);
    if (roll == 0) // a year a digit short
        return d.toString(QStringLiteral("dd.MM.")) + QString::number(d.year()).left(3);
    if (roll == 1) // a month without its day
        return d.toString(QStringLiteral(".MM.yyyy"));
    if (roll == 2) // a decimal comma
        return d.toString(QStringLiteral("dd,MM,yyyy"));
    return dmy(d);
}

// Days of the working year as users ask for them: a whole month, a part of one, a quarter, from
// a day within a month to the end of a later one.
std::pair<QDate, QDate> days(std::mt19937 &rng)
{
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const int m = pick(1, 12);
    const QDate first(kWalkYear, m, 1), last(kWalkYear, m, first.daysInMonth());
    // Six equally likely outcomes, two of which give the whole month. In each of them the first
    // day returned lies before the second.
    switch (pick(0, 5)) {
    case 0:
    case 1: return {first, last};
    // Starts on the 2nd to the 15th, so even February leaves days before its end.
    case 2: return {first.addDays(pick(1, 14)), last};
    // Ends on the 10th at the earliest and on the day before the month's last at the latest: with
    // 31 days the offset is 9 to 29, which gives the 10th to the 30th.
    case 3: return {first, first.addDays(pick(9, first.daysInMonth() - 2))};
    case 4: {
        // The integer division finds the first month of the quarter: for August, (8 - 1) / 3 * 3 +
        // 1 is 7, so the days run from 1 July to 30 September.
        const int q = (m - 1) / 3 * 3 + 1;
        const QDate a(kWalkYear, q, 1);
        return {a, a.addMonths(3).addDays(-1)};
    }
    default: { // from a day within a month to the end of a later one
        // The draw may return m itself, and then the days end with the month they start in.
        const QDate to(kWalkYear, pick(m, 12), 1);
        return {first.addDays(pick(1, 14)), to.addDays(to.daysInMonth() - 1)};
    }
    }
}

} // namespace

// Writes the step as one line: a verb, then name=value fields separated by single spaces. decode
// looks the fields up by these names, so a name or verb changed here must change there too. Apart
// from the text of Edit and Row, which stands last, a value must hold no space, or field would cut
// it short.
QString Step::encode() const
{
    const QString w = cumulative ? QStringLiteral("cumulative") : QStringLiteral("period");
    // The during field rides along with leave, so it lands in whichever line includes l, but
    // decode reads it back only for build and allocate.
    const QString l = QLatin1String(kLeaveNames[int(leave)]) +
                      (during == During::None ? QString() : QStringLiteral(" during=") + QLatin1String(kDuringNames[int(during)]));
    // A list sorted or filtered before its row is looked for (before the text, which is last).
    const QString arranged = arrange == Arrange::None
                                 ? QString()
                                 : QStringLiteral(" %1=%2").arg(QLatin1String(kArrangeNames[int(arrange)])).arg(arrangeColumn);
    switch (act) {
    case Act::Login: return QStringLiteral("login user=") + user;
    case Act::Build:
        // Passing several strings to one arg call fills their places in a single pass, so a
        // percent sign and digit inside a value isn't taken for a place still to be filled. The
        // two optional fields carry their own leading space and vanish when unset.
        return QStringLiteral("build window=%1 od=%2 dd=%3 leave=%4").arg(w, od, dd, l) +
               (exported ? QStringLiteral(" export=xlsx") : QString()) + (printed ? QStringLiteral(" print=pdf") : QString());
    case Act::Allocate:
        return QStringLiteral("allocate window=%1 od=%2 dd=%3 kind=%4 answer=%5 leave=%6")
            .arg(w, od, dd, QLatin1String(kKindNames[kind]), yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l);
    case Act::Open: return QStringLiteral("open name=%1 leave=%2").arg(window, l);
    case Act::Entry: return QStringLiteral("entry name=") + (komunala ? QStringLiteral("KOMUNALA") : QStringLiteral("base"));
    // The arranged part brings its own leading space, so %7 follows %6 directly and a list that
    // isn't arranged leaves no gap. The text goes in with the last arg call, after which nothing
    // more is replaced, so its content stays as it is.
    case Act::Edit:
        // The text last: a description may hold spaces.
        return QStringLiteral("edit list=%1 row=%2 col=%3 cell=%4 answer=%5 leave=%6%7 text=%8")
            .arg(window)
            .arg(row)
            .arg(column == 0 ? QStringLiteral("code") : QStringLiteral("text"), QLatin1String(kCellNames[int(cell)]),
                 yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l, arranged, text);
    // A posting reuses the general members: od holds its date, row the centre, kindRow the kind
    // and text the amount. decode maps them back the same way.
    case Act::Post:
        return QStringLiteral("post date=%1 centre=%2 kind=%3 amount=%4 cell=%5 answer=%6 leave=%7")
            .arg(od)
            .arg(row)
            .arg(kindRow)
            .arg(text, QLatin1String(kCellNames[int(cell)]), yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l);
    case Act::Forms:
        return QStringLiteral("forms form=%1 od=%2 dd=%3 leave=%4").arg(kind ? QStringLiteral("IPI") : QStringLiteral("BS"), od, dd, l);
    case Act::Indicators: return QStringLiteral("indicators od=%1 dd=%2 leave=%3").arg(od, dd, l);
    // Here kind picks the grouping, 0 to 3, and column the side, 0 to 2. Neither index is checked,
    // so other values would read past the arrays.
    case Act::Graph:
        return QStringLiteral("graph by=%1 side=%2 od=%3 dd=%4 leave=%5")
            .arg(QLatin1String(kGraphNames[kind]), QLatin1String(kSideNames[column]), od, dd, l);
    case Act::Row:
        // The text last: it may hold spaces.
        return QStringLiteral("row list=%1 op=%2 row=%3 kind=%4 cell=%5 answer=%6 leave=%7%8 text=%9")
            .arg(window, QLatin1String(kRowOpNames[int(op)]))
            .arg(row)
            .arg(kindRow)
            .arg(QLatin1String(kCellNames[int(cell)]), yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l, arranged, text);
    // For an import, row is the number of rows and not a position in the list.
    case Act::Import:
        return QStringLiteral("import list=%1 rows=%2 answer=%3 leave=%4")
            .arg(window)
            .arg(row)
            .arg(yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l);
    case Act::Delete:
        return QStringLiteral("delete list=%1 row=%2 answer=%3 leave=%4%5")
            .arg(window)
            .arg(row)
            .arg(yes ? QStringLiteral("Da") : QStringLiteral("Ne"), l, arranged);
    }
    // Each case above returns, so this is reached only by an act without a case; decode would
    // refuse the resulting empty line.
    return {};
}

// Reads back a line written by encode. Only an unknown verb gives nullopt: a missing or malformed
// number becomes 0, a missing string becomes empty, and an unknown kind, side, operation or cell
// name leaves the member as Step initialises it.
std::optional<Step> Step::decode(const QString &line)
{
    Step s;
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    // An absent or unknown name falls back to Close, which is what login and entry lines get,
    // since encode writes no leave for them.
    auto leaveOf = [](const QString &t) {
        for (int i = 0; i < 4; ++i)
            if (t == QLatin1String(kLeaveNames[i]))
                return Leave(i);
        return Leave::Close;
    };
    if (verb == QLatin1String("login")) {
        s.act = Act::Login;
        s.user = field(line, QStringLiteral("user"));
    } else if (verb == QLatin1String("build") || verb == QLatin1String("allocate")) {
        s.act = verb == QLatin1String("build") ? Act::Build : Act::Allocate;
        s.cumulative = field(line, QStringLiteral("window")) == QLatin1String("cumulative");
        s.od = field(line, QStringLiteral("od"));
        s.dd = field(line, QStringLiteral("dd"));
        const QString k = field(line, QStringLiteral("kind"));
        for (int i = 0; i < 4; ++i)
            if (k == QLatin1String(kKindNames[i]))
                s.kind = i;
        s.exported = field(line, QStringLiteral("export")) == QLatin1String("xlsx");
        s.printed = field(line, QStringLiteral("print")) == QLatin1String("pdf");
        const QString d = field(line, QStringLiteral("during"));
        // Starts at 1, so a line without the field leaves during as it was initialised.
        for (int i = 1; i < 5; ++i)
            if (d == QLatin1String(kDuringNames[i]))
                s.during = During(i);
    } else if (verb == QLatin1String("open")) {
        s.act = Act::Open;
        s.window = field(line, QStringLiteral("name"));
    } else if (verb == QLatin1String("entry")) {
        s.act = Act::Entry;
        s.komunala = field(line, QStringLiteral("name")) == QLatin1String("KOMUNALA");
    } else if (verb == QLatin1String("post")) {
        s.act = Act::Post;
        s.od = field(line, QStringLiteral("date"));
        s.row = field(line, QStringLiteral("centre")).toInt();
        s.kindRow = field(line, QStringLiteral("kind")).toInt();
        s.text = field(line, QStringLiteral("amount"));
    } else if (verb == QLatin1String("forms")) {
        s.act = Act::Forms;
        s.kind = field(line, QStringLiteral("form")) == QLatin1String("IPI") ? 1 : 0;
        s.od = field(line, QStringLiteral("od"));
        s.dd = field(line, QStringLiteral("dd"));
    } else if (verb == QLatin1String("indicators")) {
        s.act = Act::Indicators;
        s.od = field(line, QStringLiteral("od"));
        s.dd = field(line, QStringLiteral("dd"));
    } else if (verb == QLatin1String("graph")) {
        s.act = Act::Graph;
        for (int i = 0; i < 4; ++i)
            if (field(line, QStringLiteral("by")) == QLatin1String(kGraphNames[i]))
                s.kind = i;
        for (int i = 0; i < 3; ++i)
            if (field(line, QStringLiteral("side")) == QLatin1String(kSideNames[i]))
                s.column = i;
        s.od = field(line, QStringLiteral("od"));
        s.dd = field(line, QStringLiteral("dd"));
    } else if (verb == QLatin1String("row")) {
        s.act = Act::Row;
        s.window = field(line, QStringLiteral("list"));
        const QString op = field(line, QStringLiteral("op"));
        for (int i = 0; i < 3; ++i)
            if (op == QLatin1String(kRowOpNames[i]))
                s.op = RowOp(i);
        s.row = field(line, QStringLiteral("row")).toInt();
        s.kindRow = field(line, QStringLiteral("kind")).toInt();
        // The first " text=" is the real marker, because no field before it may hold a space.
        // Everything after its 6 characters is taken as it stands; field would shorten "Prodaja 2"
        // to "Prodaja".
        const int at = line.indexOf(QStringLiteral(" text="));
        if (at >= 0)
            s.text = line.mid(at + 6);
    } else if (verb == QLatin1String("import")) {
        s.act = Act::Import;
        s.window = field(line, QStringLiteral("list"));
        s.row = field(line, QStringLiteral("rows")).toInt();
    } else if (verb == QLatin1String("edit") || verb == QLatin1String("delete")) {
        s.act = verb == QLatin1String("edit") ? Act::Edit : Act::Delete;
        s.window = field(line, QStringLiteral("list"));
        s.row = field(line, QStringLiteral("row")).toInt();
        // A delete line has neither col nor text, so its column becomes 0 and its text stays as
        // initialised.
        s.column = field(line, QStringLiteral("col")) == QLatin1String("text") ? 1 : 0;
        const int at = line.indexOf(QStringLiteral(" text="));
        if (at >= 0)
            s.text = line.mid(at + 6);
    } else {
        return std::nullopt;
    }
    // How a list is arranged first: read before the text, which may hold anything.
    if (s.act == Act::Edit || s.act == Act::Delete || s.act == Act::Row) {
        // Without this cut, a description such as "a sort=2" would be taken for an arrangement
        // whenever the list has none of its own.
        const int at = line.indexOf(QStringLiteral(" text="));
        const QString head = at >= 0 ? line.left(at) : line;
        for (int i = 1; i < 3; ++i) {
            const QString c = field(head, QLatin1String(kArrangeNames[i]));
            // An empty value counts as not arranged. Should a line name both, filter wins, as it
            // is looked up last.
            if (!c.isEmpty()) {
                s.arrange = Arrange(i);
                s.arrangeColumn = c.toInt();
            }
        }
    }
    // What every kind of step may have: how its window and cell are left, how it answers.
    s.leave = leaveOf(field(line, QStringLiteral("leave")));
    // Anything but "Ne" counts as yes, including a line without an answer.
    s.yes = field(line, QStringLiteral("answer")) != QLatin1String("Ne");
    const QString c = field(line, QStringLiteral("cell"));
    for (int i = 0; i < 4; ++i)
        if (c == QLatin1String(kCellNames[i]))
            s.cell = CellLeave(i);
    return s;
}

// Draws the steps of one session; the same seed and count give the same steps. Every draw comes
// from one sequence, so adding, dropping or moving a pick shifts all that follows it. The standard
// leaves the algorithm of uniform_int_distribution to the library, so another standard library may
// turn the same seed into other steps. The opening login is added whatever the count, so a count
// of 0 or less still gives one step.
std::vector<Step> generate(std::uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    // Both ends are included, hence the size minus one in the picks from lists. Those lists must
    // not be empty, as the range 0 to -1 is not allowed.
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<Step> out;
    // Every session starts with a login.
    Step first;
    first.act = Act::Login;
    first.user = QString::fromLatin1(walkUsers()[size_t(pick(0, int(walkUsers().size()) - 1))].name);
    out.push_back(first);
    while (int(out.size()) < count) {
        Step s;
        // The limits below are running totals out of 100: a build takes 8 to 37 and so comes up 30
        // times in a hundred, an allocation 38 to 61 and so 24 times. Widening one branch takes
        // its share from a neighbour.
        const int roll = pick(0, 99);
        s.leave = Leave(pick(0, 3));
        if (roll < 8) {
            s.act = Act::Login;
            s.user = QString::fromLatin1(walkUsers()[size_t(pick(0, int(walkUsers().size()) - 1))].name);
        } else if (roll < 38) {
            s.act = Act::Build;
        } else if (roll < 62) {
            s.act = Act::Allocate;
            s.yes = pick(0, 2) != 0;
        } else if (roll < 72) {
            s.act = Act::Edit;
            s.window = QString::fromLatin1(codeLists()[size_t(pick(0, int(codeLists().size()) - 1))].window);
            s.row = pick(0, 999);
            s.column = pick(0, 1);
            // The new code runs from Q1 to Q9; otherwise the text is one of the descriptions, some
            // of which hold spaces and letters beyond Latin-1, hence fromUtf8.
            s.text = s.column == 0 ? QStringLiteral("Q%1").arg(pick(1, 9))
                                   : QString::fromUtf8(kDescriptions[pick(0, int(std::size(kDescriptions)) - 1)]);
            s.cell = CellLeave(pick(0, 3));
            s.yes = pick(0, 2) != 0;
            if (s.leave == Leave::Kept) // a window still open holds an unwritten row: the step leaves it
                s.leave = Leave::Zapri;
        } else if (roll < 80) {
            s.act = Act::Post;
            // Stopping at day 28 keeps the date valid in every month.
            const QDate d(kWalkYear, pick(1, 12), pick(1, 28));
            s.od = typed(d, rng);
            s.row = pick(0, 999);
            s.kindRow = pick(0, 999);
            // The second part is padded to two digits with a zero: 1234 and 5 give "1234,05".
            s.text = QStringLiteral("%1,%2").arg(pick(1, 99999)).arg(pick(0, 99), 2, 10, QLatin1Char('0'));
            // One posting in three is abandoned with Escape; the others leave the cell with Down.
            s.cell = pick(0, 2) == 0 ? CellLeave::Escape : CellLeave::Down;
            s.yes = pick(0, 2) != 0;
            if (s.leave == Leave::Kept)
                s.leave = Leave::Zapri;
        } else if (roll < 82) {
            s.act = Act::Delete;
            s.window = QString::fromLatin1(codeLists()[size_t(pick(0, int(codeLists().size()) - 1))].window);
            s.row = pick(0, 999);
            s.yes = pick(0, 2) != 0;
        } else if (roll < 87) {
            s.act = Act::Open;
            s.window = openableWindows()[pick(0, int(openableWindows().size()) - 1)];
        } else if (roll < 90) {
            // A row of the plan or of the indicators' definitions: an amount or a description
            // typed over, a new row, or one deleted.
            s.act = Act::Row;
            s.window = QString::fromLatin1(rowEditors()[size_t(pick(0, int(rowEditors().size()) - 1))].window);
            s.op = RowOp(pick(0, 2));
            s.row = pick(0, 999);
            s.kindRow = pick(0, 999);
            // The plan takes an amount, the other editors a description in capitals, such as "OPIS
            // 7".
            s.text = s.window == QLatin1String("sifPLAN")
                         ? QStringLiteral("%1,%2").arg(pick(1, 99999)).arg(pick(0, 99), 2, 10, QLatin1Char('0'))
                         : QString::fromUtf8(kDescriptions[pick(0, int(std::size(kDescriptions)) - 1)]).toUpper();
            s.cell = CellLeave(pick(0, 3));
            s.yes = pick(0, 2) != 0;
            if (s.leave == Leave::Kept)
                s.leave = Leave::Zapri;
        } else if (roll < 93) {
            s.act = Act::Graph;
            s.kind = pick(0, 3);
            s.column = pick(0, 2);
            const auto [a, b] = days(rng);
            s.od = typed(a, rng);
            s.dd = typed(b, rng);
        } else if (roll < 96) {
            // The indicators or a balance form, computed for typed days and printed.
            s.act = pick(0, 1) ? Act::Indicators : Act::Forms;
            // Drawn for the indicators as well, though encode writes it only for a form, where 0
            // is BS and 1 is IPI.
            s.kind = pick(0, 1);
            const auto [a, b] = days(rng);
            s.od = typed(a, rng);
            s.dd = typed(b, rng);
        } else if (roll < 98) {
            s.act = Act::Import;
            s.window = QStringLiteral("sifPLAN");
            s.row = pick(0, 9999);
            s.yes = pick(0, 2) != 0;
        } else {
            s.act = Act::Entry;
            s.komunala = pick(0, 1) == 1;
        }
        // What building and allocating share is drawn here, after the branches, so both take these
        // numbers in the same order.
        if (s.act == Act::Build || s.act == Act::Allocate) {
            s.cumulative = pick(0, 1) == 0;
            s.kind = s.cumulative ? pick(0, 3) : pick(0, 1);
            const auto [a, b] = days(rng);
            s.od = typed(a, rng);
            s.dd = typed(b, rng);
            // The pick comes last in the condition and is made only for a cumulative build. Moving
            // it forward would use up a number for other steps too and change the rest of the
            // walk.
            s.exported = s.act == Act::Build && s.cumulative && pick(0, 3) == 0;
            // One step in four has something happen during its run; the inner draw starts at 1
            // because 0 is During::None.
            s.during = pick(0, 3) == 0 ? During(pick(1, 4)) : During::None;
            s.printed = s.act == Act::Build && s.cumulative && pick(0, 4) == 0;
        }
        out.push_back(s);
    }
    // Lists sorted or filtered before their row is looked for, drawn apart from the steps: a seed
    // walks the same steps it walked before the walk arranged lists.
    std::mt19937 arranging(seed ^ 0x50f7f11eu);
    for (Step &s : out) {
        if (s.act != Act::Edit && s.act != Act::Delete && s.act != Act::Row)
            continue;
        // Of six outcomes two sort, one filters and three leave the list alone.
        const int roll = std::uniform_int_distribution<int>(0, 5)(arranging);
        s.arrange = roll < 2 ? Arrange::Sort : roll == 2 ? Arrange::Filter : Arrange::None;
        // Drawn even for a list left alone, so the draws a step makes here don't depend on its
        // roll. encode writes the column only when the list is arranged.
        s.arrangeColumn = std::uniform_int_distribution<int>(0, 3)(arranging);
    }
    return out;
}

} // namespace walk
