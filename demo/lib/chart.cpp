// The chart of accounts after the Slovenian framework chart, and the kinds of revenue and
// expense of the four OBOL variants with the accounts classed into them.
#include "model.h"

namespace demo {

namespace {

// Holds the demo firm's chart and kinds as constant tables, turns them into a Firm, and writes
// that Firm to SQLite. buildChart has to run first: it classes every account in four variants,
// deriving the codes of variants 1 and 2 from the account's base kind through the cross-reference
// columns of kKinds, and fills accounts, accountIndex and the four kinds lists. writeChart and
// writeKinds only read the Firm, so on a Firm not yet built they write no rows. The variant number
// ties it all together: obol[v] of an account is a code from kinds[v], and goes to the column and
// table with the same suffix.
struct ChartRow {
    // The length of the code is its level, and the code here tests for exactly 4 characters to
    // recognise an analytic account. It must not be empty, since buildChart reads its first
    // character as the class, and it must be unique, since it is the key of accountIndex.
    const char *konto;
    // These literals hold Slovenian letters and are read with QString::fromUtf8, so the source has
    // to be kept and compiled as UTF-8.
    const char *naziv;
    // Must be a code found in kKinds, or "" for an account left unclassed, such as 4900. Nothing
    // checks this: a mistyped kind would still go into variants 0 and 3 as it stands, while the
    // lookups for variants 1 and 2 would find nothing.
    const char *kind;   // kind of the base variant for analytic accounts of classes 4, 5 and 7
};

// Classes (1 character), groups (2), synthetic accounts (3) and analytic accounts (4).
const ChartRow kChart[] = {
    {"0", "DOLGOROČNA SREDSTVA", ""},
    {"00", "Neopredmetena sredstva in dolgoročne AČR", ""},
    {"003", "Dolgoročne premoženjske pravice", ""},
    {"0030", "Računalniški programi", ""},
    {"0031", "Licence", ""},
    {"008", "Popravek vrednosti neopredmetenih sredstev", ""},
    {"0080", "Popravek vrednosti računalniških programov", ""},
    {"02", "Nepremičnine", ""},
    {"020", "Zemljišča", ""},
    {"0200", "Zemljišče pod poslovno stavbo", ""},
    {"021", "Zgradbe", ""},
    {"0210", "Poslovna stavba", ""},
    {"0211", "Proizvodna hala", ""},
    {"03", "Popravek vrednosti nepremičnin", ""},
    {"031", "Popravek vrednosti zgradb", ""},
    {"0310", "Popravek vrednosti poslovne stavbe", ""},
    {"0311", "Popravek vrednosti proizvodne hale", ""},
    {"04", "Oprema in druga opredmetena osnovna sredstva", ""},
    {"040", "Oprema", ""},
    {"0400", "Proizvodna oprema", ""},
    {"0401", "Računalniška oprema", ""},
    {"0402", "Pisarniško pohištvo", ""},
    {"0403", "Tovorna vozila", ""},
    {"0404", "Osebna vozila", ""},
    {"041", "Drobni inventar", ""},
    {"0410", "Drobni inventar v uporabi", ""},
    {"05", "Popravek vrednosti opreme", ""},
    {"050", "Popravek vrednosti opreme", ""},
    {"0500", "Popravek vrednosti proizvodne opreme", ""},
    {"0501", "Popravek vrednosti računalniške opreme", ""},
    {"0502", "Popravek vrednosti pohištva", ""},
    {"0503", "Popravek vrednosti tovornih vozil", ""},
    {"0504", "Popravek vrednosti osebnih vozil", ""},
    {"06", "Dolgoročne finančne naložbe", ""},
    {"060", "Delnice in deleži v družbah v skupini", ""},
    {"0600", "Deleži v odvisnih družbah", ""},
    {"08", "Dolgoročne poslovne terjatve", ""},
    {"080", "Dolgoročno dani predujmi", ""},
    {"0800", "Dolgoročno dani predujmi za opremo", ""},
    {"09", "Odložene terjatve za davek", ""},
    {"090", "Odložene terjatve za davek", ""},
    {"0900", "Odložene terjatve za davek", ""},

    {"1", "KRATKOROČNA SREDSTVA, RAZEN ZALOG", ""},
    {"10", "Denarna sredstva v blagajni", ""},
    {"100", "Denarna sredstva v blagajni", ""},
    {"1000", "Glavna blagajna", ""},
    {"1001", "Blagajna prodajalne", ""},
    {"11", "Dobroimetje pri bankah", ""},
    {"110", "Denarna sredstva na računih", ""},
    {"1100", "Transakcijski račun 1", ""},
    {"1101", "Transakcijski račun 2", ""},
    {"1102", "Devizni račun", ""},
    {"12", "Kratkoročne terjatve do kupcev", ""},
    {"120", "Kratkoročne terjatve do kupcev v državi", ""},
    {"1200", "Kupci v državi", ""},
    {"121", "Kratkoročne terjatve do kupcev v tujini", ""},
    {"1210", "Kupci v tujini", ""},
    {"125", "Dvomljive in sporne terjatve", ""},
    {"1250", "Dvomljive terjatve do kupcev", ""},
    {"13", "Kratkoročni predujmi in varščine", ""},
    {"130", "Kratkoročno dani predujmi", ""},
    {"1300", "Dani predujmi dobaviteljem", ""},
    {"15", "Kratkoročne finančne naložbe", ""},
    {"150", "Kratkoročni depoziti", ""},
    {"1500", "Depoziti pri bankah", ""},
    {"16", "Kratkoročne terjatve iz poslovanja do drugih", ""},
    {"160", "Terjatve za vstopni DDV", ""},
    {"1600", "Vstopni DDV 22 %", ""},
    {"1601", "Vstopni DDV 9,5 %", ""},
    {"165", "Druge kratkoročne terjatve", ""},
    {"1650", "Terjatve do zaposlencev", ""},
    {"1651", "Terjatve za refundacije", ""},
    {"19", "Kratkoročne aktivne časovne razmejitve", ""},
    {"190", "Kratkoročno odloženi stroški", ""},
    {"1900", "Vnaprej plačani stroški", ""},

    {"2", "KRATKOROČNE OBVEZNOSTI", ""},
    {"22", "Kratkoročne obveznosti do dobaviteljev", ""},
    {"220", "Kratkoročne obveznosti do dobaviteljev v državi", ""},
    {"2200", "Dobavitelji v državi", ""},
    {"221", "Kratkoročne obveznosti do dobaviteljev v tujini", ""},
    {"2210", "Dobavitelji v tujini", ""},
    {"23", "Kratkoročne obveznosti za prejete predujme", ""},
    {"230", "Prejeti predujmi", ""},
    {"2300", "Prejeti predujmi kupcev", ""},
    {"25", "Kratkoročne obveznosti do zaposlencev", ""},
    {"250", "Obveznosti za čiste plače", ""},
    {"2500", "Obveznosti za čiste plače", ""},
    {"253", "Obveznosti za povračila stroškov", ""},
    {"2530", "Obveznosti za prehrano in prevoz", ""},
    {"26", "Kratkoročne obveznosti do državnih institucij", ""},
    {"260", "Obveznosti za obračunani DDV", ""},
    {"2600", "Obračunani DDV 22 %", ""},
    {"2601", "Obračunani DDV 9,5 %", ""},
    {"261", "Obveznosti za plačilo DDV", ""},
    {"2610", "Obveznost za DDV po obračunu", ""},
    {"262", "Obveznosti za prispevke", ""},
    {"2620", "Prispevki iz plač", ""},
    {"2621", "Prispevki na plače", ""},
    {"263", "Obveznosti za davke iz plač", ""},
    {"2630", "Akontacija dohodnine", ""},
    {"27", "Kratkoročne finančne obveznosti", ""},
    {"275", "Kratkoročna posojila bank", ""},
    {"2750", "Kratkoročni kredit banke", ""},
    {"29", "Kratkoročne pasivne časovne razmejitve", ""},
    {"290", "Vnaprej vračunani stroški", ""},
    {"2900", "Vračunani stroški", ""},

    {"3", "ZALOGE SUROVIN IN MATERIALA", ""},
    {"30", "Obračun nabave surovin in materiala", ""},
    {"300", "Obračun nabave materiala", ""},
    {"3000", "Obračun nabave materiala", ""},
    {"31", "Zaloge surovin in materiala", ""},
    {"310", "Surovine in material na zalogi", ""},
    {"3100", "Material v skladišču", ""},
    {"3101", "Pomožni material v skladišču", ""},
    {"35", "Zaloge drobnega inventarja", ""},
    {"350", "Drobni inventar na zalogi", ""},
    {"3500", "Drobni inventar v skladišču", ""},

    {"4", "STROŠKI", ""},
    {"40", "Stroški materiala", ""},
    {"400", "Stroški materiala", ""},
    {"4000", "Stroški porabljenega materiala", ""},
    {"4001", "Stroški pomožnega materiala", "201"},
    {"4002", "Stroški zaščitnih sredstev", "201"},
    {"402", "Stroški energije", ""},
    {"4020", "Električna energija", "202"},
    {"4021", "Gorivo", "202"},
    {"4022", "Ogrevanje", "202"},
    {"4023", "Voda", "202"},
    {"404", "Odpis drobnega inventarja", ""},
    {"4040", "Odpis drobnega inventarja", "203"},
    {"406", "Stroški pisarniškega materiala in literature", ""},
    {"4060", "Pisarniški material", "203"},
    {"4061", "Strokovna literatura", "203"},
    {"409", "Drugi stroški materiala", ""},
    {"4090", "Drugi stroški materiala", "203"},
    {"41", "Stroški storitev", ""},
    {"410", "Stroški storitev pri ustvarjanju proizvodov", ""},
    {"4100", "Storitve podizvajalcev", "305"},
    {"4101", "Kooperacija", "305"},
    {"411", "Stroški transportnih storitev", ""},
    {"4110", "Prevozne storitve", "301"},
    {"4111", "Poštne in kurirske storitve", "301"},
    {"412", "Stroški storitev vzdrževanja", ""},
    {"4120", "Vzdrževanje opreme", "302"},
    {"4121", "Vzdrževanje zgradb", "302"},
    {"4122", "Vzdrževanje vozil", "302"},
    {"413", "Najemnine", ""},
    {"4130", "Najemnina poslovnih prostorov", "303"},
    {"4131", "Najem opreme in vozil", "303"},
    {"414", "Povračila stroškov zaposlencem v zvezi z delom", ""},
    {"4140", "Dnevnice in potni stroški", "306"},
    {"415", "Stroški plačilnega prometa in zavarovanj", ""},
    {"4150", "Stroški plačilnega prometa", "306"},
    {"4151", "Zavarovalne premije", "306"},
    {"416", "Stroški intelektualnih in osebnih storitev", ""},
    {"4160", "Računovodske in revizijske storitve", "304"},
    {"4161", "Odvetniške in svetovalne storitve", "304"},
    {"4162", "Izobraževanje zaposlenih", "304"},
    {"417", "Stroški sejmov, reklame in reprezentance", ""},
    {"4170", "Reklama in sejmi", "306"},
    {"4171", "Reprezentanca", "306"},
    {"418", "Stroški storitev fizičnih oseb", ""},
    {"4180", "Podjemne in avtorske pogodbe", "304"},
    {"419", "Stroški drugih storitev", ""},
    {"4190", "Telefon in internet", "306"},
    {"4191", "Komunalne storitve", "306"},
    {"4192", "Varovanje in čiščenje", "306"},
    {"43", "Amortizacija", ""},
    {"430", "Amortizacija neopredmetenih sredstev", ""},
    {"4300", "Amortizacija računalniških programov", "501"},
    {"431", "Amortizacija zgradb", ""},
    {"4310", "Amortizacija zgradb", "501"},
    {"432", "Amortizacija opreme", ""},
    {"4320", "Amortizacija proizvodne opreme", "501"},
    {"4321", "Amortizacija računalniške opreme", "501"},
    {"4322", "Amortizacija vozil", "501"},
    {"47", "Stroški dela", ""},
    {"470", "Stroški plač", ""},
    {"4700", "Plače zaposlenih", "401"},
    {"471", "Nadomestila plač", ""},
    {"4710", "Nadomestila plač", "401"},
    {"473", "Regres za letni dopust", ""},
    {"4730", "Regres za letni dopust", "403"},
    {"474", "Stroški prispevkov za socialno varnost", ""},
    {"4740", "Prispevki delodajalca", "402"},
    {"475", "Drugi stroški dela", ""},
    {"4750", "Prehrana med delom", "403"},
    {"4751", "Prevoz na delo", "403"},
    {"48", "Drugi stroški", ""},
    {"480", "Dajatve, ki niso odvisne od stroškov dela", ""},
    {"4800", "Nadomestilo za uporabo stavbnega zemljišča", "502"},
    {"481", "Izdatki za varstvo okolja", ""},
    {"4810", "Okoljske dajatve", "502"},
    {"485", "Drugi stroški", ""},
    {"4850", "Članarine in drugi stroški", "502"},
    {"49", "Razporejanje stroškov", ""},
    {"490", "Prenos stroškov", ""},
    {"4900", "Prenos stroškov na zaloge", ""},

    {"5", "INTERNI OBRAČUNI", ""},
    {"50", "Interni obračun storitev", ""},
    {"500", "Interni obračun storitev", ""},
    {"5000", "Interne storitve - prihodki", "701"},
    {"5001", "Interne storitve - odhodki", "702"},

    {"6", "ZALOGE PROIZVODOV, STORITEV IN BLAGA", ""},
    {"60", "Nedokončana proizvodnja in storitve", ""},
    {"600", "Nedokončana proizvodnja", ""},
    {"6000", "Nedokončana proizvodnja", ""},
    {"63", "Proizvodi", ""},
    {"630", "Proizvodi v skladišču", ""},
    {"6300", "Proizvodi v skladišču", ""},
    {"65", "Zaloge blaga", ""},
    {"650", "Blago v skladišču", ""},
    {"6500", "Blago v skladišču", ""},
    {"66", "Blago v prodajalni", ""},
    {"660", "Blago v prodajalni", ""},
    {"6600", "Blago v prodajalni", ""},

    {"7", "ODHODKI IN PRIHODKI", ""},
    {"70", "Vrednost prodanih zalog", ""},
    {"702", "Nabavna vrednost prodanega blaga", ""},
    {"7020", "Nabavna vrednost prodanega blaga", "204"},
    {"74", "Finančni odhodki", ""},
    {"742", "Finančni odhodki iz finančnih obveznosti", ""},
    {"7420", "Obresti od posojil bank", "503"},
    {"743", "Finančni odhodki iz poslovnih obveznosti", ""},
    {"7430", "Zamudne obresti dobaviteljem", "503"},
    {"75", "Drugi odhodki", ""},
    {"750", "Drugi odhodki", ""},
    {"7500", "Denarne kazni in odškodnine", "504"},
    {"7501", "Drugi izredni odhodki", "504"},
    {"76", "Prihodki od prodaje", ""},
    {"760", "Prihodki od prodaje na domačem trgu", ""},
    {"7600", "Prihodki od prodaje proizvodov", "101"},
    {"7601", "Prihodki od prodaje storitev", "102"},
    {"761", "Prihodki od prodaje na trgu EU", ""},
    {"7610", "Prihodki od prodaje proizvodov v EU", "101"},
    {"762", "Prihodki od prodaje blaga", ""},
    {"7620", "Prihodki od prodaje blaga", "103"},
    {"768", "Drugi poslovni prihodki", ""},
    {"7680", "Drugi poslovni prihodki", "104"},
    {"77", "Finančni prihodki", ""},
    {"777", "Finančni prihodki iz poslovnih terjatev", ""},
    {"7770", "Prejete zamudne obresti", "105"},
    {"78", "Drugi prihodki", ""},
    {"781", "Drugi prihodki", ""},
    {"7810", "Prejete odškodnine", "106"},
    {"7811", "Drugi izredni prihodki", "106"},

    {"8", "POSLOVNI IZID", ""},
    {"80", "Izid", ""},
    {"800", "Poslovni izid pred obdavčitvijo", ""},
    {"8000", "Poslovni izid pred obdavčitvijo", ""},
    {"81", "Davek iz dobička", ""},
    {"810", "Davek iz dobička", ""},
    {"8100", "Davek iz dobička", ""},

    {"9", "KAPITAL, DOLGOROČNE OBVEZNOSTI IN REZERVACIJE", ""},
    {"90", "Vpoklicani kapital", ""},
    {"900", "Osnovni kapital", ""},
    {"9000", "Osnovni kapital", ""},
    {"92", "Rezerve iz dobička", ""},
    {"920", "Zakonske rezerve", ""},
    {"9200", "Zakonske rezerve", ""},
    {"93", "Preneseni čisti poslovni izid", ""},
    {"930", "Preneseni čisti dobiček", ""},
    {"9300", "Preneseni čisti dobiček", ""},
    {"935", "Čisti poslovni izid poslovnega leta", ""},
    {"9350", "Čisti dobiček poslovnega leta", ""},
    {"94", "Rezervacije", ""},
    {"940", "Rezervacije za jubilejne nagrade in odpravnine", ""},
    {"9400", "Rezervacije za odpravnine", ""},
    {"96", "Dolgoročne finančne obveznosti", ""},
    {"960", "Dolgoročna posojila bank", ""},
    {"9600", "Dolgoročni kredit banke", ""},
    {"99", "Izvenbilančni konti", ""},
    {"990", "Izvenbilančni konti - aktiva", ""},
    {"9900", "Prejete bančne garancije", ""},
    {"991", "Izvenbilančni konti - pasiva", ""},
    {"9910", "Obveznosti iz bančnih garancij", ""},
};

// One row layout serves the three kind tables. The first five fields are copied into the firm's
// kinds; variant1 and variant2 serve buildChart as a cross-reference, are read from kKinds alone
// and stay empty in kKinds1 and kKinds2.
struct KindRow {
    // Codes are text, and as text a heading sorts just before the kinds it heads: "106" < "20" <
    // "201". A new kind of the base variant needs a code that starts with its heading's two
    // characters to keep that order.
    const char *vsp;
    const char *opis;
    // "P" on revenues and "O" on expenses. A heading has one letter even when its kinds are mixed:
    // 60 is "O" but heads 601 "P" and 602 "O". The letter also becomes the first character of
    // dosvsp.
    const char *po;
    // "V" marks a heading, a digit the stage, "P" the wages, and "R", "S" and "K" the allocation
    // kinds. It is empty on the base variant's internal kinds 701 and 702, whose counterparts in
    // variant 2, 0800 and 8000, have the stages 1 and 4. The "P" here is unrelated to the "P" of
    // po: kind 401 has po "O" and tip "P".
    const char *tip;
    // In these tables "+" stands on revenues and "-" on expenses, and both on kinds of TIP 1 only.
    // TIP 1 does not imply a mark, though: 105 and 106 have none.
    const char *izbran;
    // Has to be a code of kKinds1. It is empty for the headings, for the sector and key kinds 603
    // to 606 and for the internal kinds 701 and 702, so accounts 5000 and 5001 have no kind in
    // variant 1.
    const char *variant1;  // the kind of variant 1 that this one is counted in
    // Has to be a code of kKinds2. Several base kinds may share one: 201 and 204 both go to 1000,
    // 503 and 504 both to 6000. Code 9000 is not reached from here, as buildChart gives it to
    // single accounts.
    const char *variant2;  // the kind of the municipal-utility variant 2
};

// Base variant: headings "V" whose code is the first two characters of the kinds they head. The
// stage codes (TIP 1 to 3) group the revenues with the costs they answer for, in code order as
// the statement walks the kinds: stage 1 holds the revenues and the costs of material, goods,
// services and labour (wages keep their TIP "P", which counts in the stage before them), so the
// statement closes it with "REZULTAT I" below those costs; stage 2 depreciation and other costs,
// closed by "POSLOVNI IZID IZ POSLOVANJA"; stage 3 financial and other expenses, and the
// allocation and internal kinds after them, closed by "CELOTNI POSLOVNI IZID".
const KindRow kKinds[] = {
    {"10", "PRIHODKI", "P", "V", "", "", ""},
    {"101", "Prihodki od prodaje proizvodov", "P", "1", "+", "P1", "0110"},
    {"102", "Prihodki od prodaje storitev", "P", "1", "+", "P1", "0110"},
    {"103", "Prihodki od prodaje blaga", "P", "1", "+", "P1", "0120"},
    {"104", "Drugi poslovni prihodki", "P", "1", "+", "P1", "0130"},
    {"105", "Finančni prihodki", "P", "1", "", "P2", "0140"},
    {"106", "Drugi prihodki", "P", "1", "", "P2", "0140"},
    {"20", "STROŠKI MATERIALA IN BLAGA", "O", "V", "", "", ""},
    {"201", "Stroški materiala", "O", "1", "-", "O1", "1000"},
    {"202", "Stroški energije", "O", "1", "-", "O1", "1100"},
    {"203", "Drobni inventar in pisarniški material", "O", "1", "-", "O1", "3100"},
    {"204", "Nabavna vrednost prodanega blaga", "O", "1", "-", "O1", "1000"},
    {"30", "STROŠKI STORITEV", "O", "V", "", "", ""},
    {"301", "Transportne storitve", "O", "1", "-", "O2", "2000"},
    {"302", "Storitve vzdrževanja", "O", "1", "-", "O2", "2100"},
    {"303", "Najemnine", "O", "1", "-", "O2", "2200"},
    {"304", "Intelektualne in osebne storitve", "O", "1", "-", "O2", "2300"},
    {"305", "Storitve podizvajalcev", "O", "1", "-", "O2", "2400"},
    {"306", "Druge storitve", "O", "1", "-", "O2", "2900"},
    {"40", "STROŠKI DELA", "O", "V", "", "", ""},
    {"401", "Plače in nadomestila", "O", "P", "", "O3", "4000"},
    {"402", "Prispevki delodajalca", "O", "P", "", "O3", "4100"},
    {"403", "Drugi stroški dela", "O", "P", "", "O3", "4600"},
    {"50", "AMORTIZACIJA IN DRUGI ODHODKI", "O", "V", "", "", ""},
    {"501", "Amortizacija", "O", "2", "", "O4", "5000"},
    {"502", "Drugi stroški", "O", "2", "", "O4", "5100"},
    {"503", "Finančni odhodki", "O", "3", "", "O4", "6000"},
    {"504", "Drugi odhodki", "O", "3", "", "O4", "6000"},
    {"60", "DELITEV REŽIJE", "O", "V", "", "", ""},
    {"601", "Režijski prihodki", "P", "R", "", "R1", "0900"},
    {"602", "Režijski odhodki", "O", "R", "", "R2", "9900"},
    {"603", "Sektorski prihodki", "P", "S", "", "", ""},
    {"604", "Sektorski odhodki", "O", "S", "", "", ""},
    {"605", "Prihodki po ključih", "P", "K", "", "", ""},
    {"606", "Odhodki po ključih", "O", "K", "", "", ""},
    {"70", "INTERNI PROMET", "P", "V", "", "", ""},
    {"701", "INTERNI PRIHODKI", "P", "", "", "", "0800"},
    {"702", "INTERNI ODHODKI", "O", "", "", "", "8000"},
};

// Variant 1: a short statement of a few lines, staged as the base variant. Like the base variant
// and variant 2 it carries, besides the allocation kinds of type R, those of the key (K) and
// sector (S) stages of the utility's runs, so that the KOMUNALA entry allocates with any variant.
const KindRow kKinds1[] = {
    {"P1", "Prihodki iz poslovanja", "P", "1", "+", "", ""},
    {"P2", "Finančni in drugi prihodki", "P", "1", "", "", ""},
    {"O1", "Stroški materiala in blaga", "O", "1", "-", "", ""},
    {"O2", "Stroški storitev", "O", "1", "-", "", ""},
    {"O3", "Stroški dela", "O", "P", "", "", ""},
    {"O4", "Amortizacija in drugi odhodki", "O", "2", "", "", ""},
    {"R1", "Režijski prihodki", "P", "R", "", "", ""},
    {"R2", "Režijski odhodki", "O", "R", "", "", ""},
    {"KP", "Prihodki po ključih", "P", "K", "", "", ""},
    {"KO", "Odhodki po ključih", "O", "K", "", "", ""},
    {"SP", "Sektorski prihodki", "P", "S", "", "", ""},
    {"SO", "Sektorski odhodki", "O", "S", "", "", ""},
};

// Variant 2, of a municipal utility: four-digit kinds in the order of the sections of its
// statement (TIP 1 revenue and direct costs, 2 labour and depreciation, 3 other costs, 4 internal
// costs and those of administration and selling), with the codes the fixed-layout report sums
// (1000 ... 9000).
const KindRow kKinds2[] = {
    {"01", "PRIHODKI", "P", "V", "", "", ""},
    {"0110", "Prihodki od komunalnih storitev", "P", "1", "+", "", ""},
    {"0120", "Prihodki od prodaje blaga", "P", "1", "+", "", ""},
    {"0130", "Drugi poslovni prihodki", "P", "1", "+", "", ""},
    {"0140", "Finančni in drugi prihodki", "P", "1", "", "", ""},
    {"0800", "INTERNI PRIHODKI", "P", "1", "", "", ""},
    {"0900", "Režijski prihodki", "P", "R", "", "", ""},
    {"0910", "Prihodki po ključih", "P", "K", "", "", ""},
    {"0920", "Sektorski prihodki", "P", "S", "", "", ""},
    {"1000", "Stroški materiala in blaga", "O", "1", "-", "", ""},
    {"1100", "Stroški energije", "O", "1", "-", "", ""},
    {"2000", "Transportne storitve", "O", "1", "-", "", ""},
    {"2100", "Storitve vzdrževanja", "O", "1", "-", "", ""},
    {"2200", "Najemnine", "O", "1", "-", "", ""},
    {"2300", "Intelektualne in osebne storitve", "O", "1", "-", "", ""},
    {"2400", "Storitve podizvajalcev", "O", "1", "-", "", ""},
    {"2900", "Druge storitve", "O", "1", "-", "", ""},
    {"3100", "Drobni inventar in pisarniški material", "O", "1", "-", "", ""},
    {"4000", "Plače in nadomestila", "O", "2", "", "", ""},
    {"4100", "Prispevki delodajalca", "O", "2", "", "", ""},
    {"4600", "Drugi stroški dela", "O", "2", "", "", ""},
    {"5000", "Amortizacija", "O", "2", "", "", ""},
    {"5100", "Drugi stroški", "O", "2", "", "", ""},
    {"6000", "Finančni in drugi odhodki", "O", "3", "", "", ""},
    {"8000", "INTERNI ODHODKI", "O", "4", "", "", ""},
    {"9000", "Stroški uprave in prodaje", "O", "4", "", "", ""},
    {"9900", "Režijski odhodki", "O", "R", "", "", ""},
    {"9950", "Odhodki po ključih", "O", "K", "", "", ""},
    {"9960", "Sektorski odhodki", "O", "S", "", "", ""},
};

} // namespace

// Appends to the firm without clearing it, so it is meant for a Firm whose accounts and kinds are
// still empty; a second call would double both lists and leave accountIndex pointing at the second
// copies. The cross-reference maps come first because classing the accounts depends on them, while
// the kinds lists are filled last and independently of the accounts.
void buildChart(Firm &firm)
{
    // From a base kind to its kind in variants 1 and 2, so that the chart needs to name one kind
    // per account. For example "202" leads to "O1" and "1100".
    QHash<QString, QString> toVariant1, toVariant2;
    for (const KindRow &k : kKinds) {
        toVariant1.insert(QString::fromUtf8(k.vsp), QString::fromUtf8(k.variant1));
        toVariant2.insert(QString::fromUtf8(k.vsp), QString::fromUtf8(k.variant2));
    }

    // The order of kChart becomes the order of firm.accounts, and so of the rows written to KONTI.
    // Classes, groups and synthetic accounts go through the same steps as the analytic ones and
    // end up with empty kinds and both flags false.
    for (const ChartRow &r : kChart) {
        Account a;
        a.konto = QString::fromUtf8(r.konto);
        a.naziv = QString::fromUtf8(r.naziv);
        const QString kind = QString::fromUtf8(r.kind);
        // The index is the variant number: 0 the base variant, 1 the short statement, 2 the
        // utility, 3 a second copy of the base variant.
        a.obol[0] = kind;
        // An account without a kind looks up "", which is no key of the map, and gets a default
        // QString instead of an error. The same holds for variant 2 below.
        a.obol[1] = toVariant1.value(kind);
        // The utility counts its advisers, advertising and entertainment as administration and selling.
        static const QStringList administration = {"4160", "4161", "4170", "4171"};
        // The exception goes by account, not by kind, because the kinds concerned also cover other
        // accounts. Account 4160 has base kind 304, which would lead to 2300, but gets 9000; 4162
        // has the same base kind and stays at 2300. Likewise 4170 leaves 2900 for 9000 while 4190,
        // also of kind 306, remains there.
        a.obol[2] = administration.contains(a.konto) ? QStringLiteral("9000") : toVariant2.value(kind);
        // Variant 3 has the same kinds as the base variant, so the base code is valid there
        // without a mapping.
        a.obol[3] = kind;
        // The length test keeps the group 12 and the synthetic account 120 out, which begin with
        // the same digits. The flag is set on 1200, 1210, 1250, 2200 and 2210, and writeChart
        // relies on its meaning either a 12 or a 22 account.
        a.saldakonti = a.konto.size() == 4 && (a.konto.startsWith(QLatin1String("12")) || a.konto.startsWith(QLatin1String("22")));
        const QChar cls = a.konto.at(0);
        // True for analytic accounts of classes 4, 5 and 7, whether or not they have a kind: 4900
        // has none and still takes a cost centre.
        a.costCentre = a.konto.size() == 4 && (cls == QLatin1Char('4') || cls == QLatin1Char('5') || cls == QLatin1Char('7'));
        // Has to come before the push_back: the size at this moment is the position the account is
        // about to take. The positions hold as long as firm.accounts is neither sorted nor has
        // rows removed from its middle.
        firm.accountIndex.insert(a.konto, int(firm.accounts.size()));
        firm.accounts.push_back(a);
    }

    // Copies a table row into a Kind and derives dosvsp from it: side and code joined, so 202
    // becomes "O202" and 101 becomes "P101", while a heading gets a null string. The two
    // cross-reference columns are not carried over.
    auto add = [](std::vector<Kind> &out, const KindRow &k) {
        Kind kind;
        kind.vsp = QString::fromUtf8(k.vsp);
        kind.opis = QString::fromUtf8(k.opis);
        kind.po = QString::fromUtf8(k.po);
        kind.tip = QString::fromUtf8(k.tip);
        kind.izbran = QString::fromUtf8(k.izbran);
        // The old DOS statement numbered the kinds with a letter of the side.
        kind.dosvsp = kind.tip == QLatin1String("V") ? QString() : kind.po + kind.vsp;
        out.push_back(kind);
    };
    // Variants 0 and 3 get separate copies of the same rows, so a later change to one list would
    // not show in the other.
    for (const KindRow &k : kKinds) {
        add(firm.kinds[0], k);
        add(firm.kinds[3], k);
    }
    // Has to contain the codes that kKinds names in variant1, or accounts would be classed into a
    // kind with no row in the variant's table.
    for (const KindRow &k : kKinds1)
        add(firm.kinds[1], k);
    // Besides the codes named in variant2 this list has to contain 9000, which the accounts of
    // administration and selling are given directly.
    for (const KindRow &k : kKinds2)
        add(firm.kinds[2], k);
}

// Writes one KONTI row per account, in the order of firm.accounts. The flags apply to analytic
// accounts; for the higher levels those columns get an empty text, which is kept distinct from the
// NULL of columns that were never set.
void writeChart(SqliteFile &tolsif, const Firm &firm)
{
    // The values below are given without names and must follow this order, 18 to a row. A value
    // added, dropped or moved there needs the same change in this list.
    Insert ins(tolsif, QStringLiteral("KONTI"),
               {"Konto", "Naziv", "Stran", "Saldakonti", "devizni", "strmnalog", "vnosval", "vnosstevrac",
                "stevdokkljuc", "stevdokveza", "OBOL", "OBOL1", "OBOL2", "OBOL3", "rez1", "rez2", "rez3", "izbran"});
    for (const Account &a : firm.accounts) {
        // The level is not stored in Account, so it is worked out again from the length of the
        // code, by the same test as in buildChart.
        const bool analytic = a.konto.size() == 4;
        // The yes and no of the flag columns. The "D" in the side columns further down is a
        // different thing, the credit side, and is therefore written out there rather than taken
        // from this constant.
        const QString yes = QStringLiteral("D"), no = QStringLiteral("N");
        ins.text(a.konto).text(a.naziv);
        // Not a yes or no column: analytic accounts get "O" and the higher levels "N", where the
        // flags after it have "D" or "N" and an empty text for the higher levels.
        ins.text(analytic ? QStringLiteral("O") : no);
        // Three outcomes: 1200 gives "D", 1000 gives "N" and the synthetic account 120 an empty
        // text.
        ins.text(analytic ? (a.saldakonti ? yes : no) : QString(""));
        // The foreign-currency account and the customers and suppliers abroad. They are listed by
        // code, as nothing in Account tells them apart, so a further account of this sort in
        // kChart has to be added here too.
        ins.text(analytic ? (a.konto == QLatin1String("1102") || a.konto == QLatin1String("1210") ||
                                     a.konto == QLatin1String("2210") ? yes : no)
                          : QString(""));
        // For example 7600 gives "D", 1200 gives "N" and 760 an empty text.
        ins.text(analytic ? (a.costCentre ? yes : no) : QString(""));
        // Receivables are entered on the debit side, payables on the credit side.
        ins.text(a.saldakonti ? (a.konto.startsWith(QLatin1String("12")) ? QStringLiteral("B") : QStringLiteral("D")) : QString(""));
        // Tests for 22 where the line above tests for 12, yet gives the same letter: "B" for 1200
        // and "D" for 2200 in both columns. They agree because saldakonti is set on accounts
        // beginning with 12 or 22 and no others; a third group would get "D" above and "B" here.
        ins.text(a.saldakonti ? (a.konto.startsWith(QLatin1String("22")) ? QStringLiteral("D") : QStringLiteral("B")) : QString(""));
        // This column and the next do not depend on the side: receivables and payables alike get
        // "B" here and "D" there.
        ins.text(a.saldakonti ? QStringLiteral("B") : QString(""));
        ins.text(a.saldakonti ? QStringLiteral("D") : QString(""));
        // Fills OBOL, OBOL1, OBOL2 and OBOL3 in turn, so obol must have exactly four entries, or
        // the columns after them would shift.
        for (const QString &o : a.obol)
            ins.text(o);
        // Keeps the places of rez1, rez2 and rez3, so that the mark after them lands in izbran.
        ins.null().null().null();
        // The graphs' selection of accounts: a few chosen, one not chosen, the rest never set.
        static const QHash<QString, QString> graphMarks = {{"4020", "1+"}, {"4021", "1+"}, {"4100", "1+"},
                                                           {"4120", "1+"}, {"7600", "1+"}, {"4022", "1-"}};
        // Asked first so that an account without a mark gets an explicit NULL, a state of its own
        // beside "1+" and "1-": 4020 is chosen, 4022 is not, and 4023 was never set.
        if (graphMarks.contains(a.konto))
            ins.text(graphMarks.value(a.konto));
        else
            ins.null();
        // Ends the row, so it must follow the eighteenth value; every branch above gives exactly
        // one value per column to keep that count.
        ins.row();
    }
}

// Writes the four kinds lists, each into a table of its own. The rows go in as the list has them,
// but SQL promises no order on reading, so a reader that needs the code order has to sort by vsp.
void writeKinds(SqliteFile &gk, const Firm &firm)
{
    // The bound matches the four variants that buildChart fills, and the four OBOL columns of
    // KONTI.
    for (int v = 0; v < 4; ++v) {
        // The base table has no number: OBOLVSP, then OBOLVSP1 to OBOLVSP3. The suffixes are those
        // of the OBOL columns in KONTI, so a code in OBOL2 is looked up in OBOLVSP2.
        const QString table = v == 0 ? QStringLiteral("OBOLVSP") : QStringLiteral("OBOLVSP%1").arg(v);
        // Made anew in each pass because the table differs, with the columns in the order in which
        // the values are chained below.
        Insert ins(gk, table, {"vsp", "Opis", "PO", "TIP", "dosvsp", "izbran"});
        for (const Kind &k : firm.kinds[v])
            ins.text(k.vsp).text(k.opis).text(k.po).text(k.tip).text(k.dosvsp).text(k.izbran).row();
    }
}

} // namespace demo
