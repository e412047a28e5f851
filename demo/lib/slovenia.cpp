/*
 * Holds the fixed Slovenian word lists from which names, addresses and firms can be put together:
 * post offices, first names, surnames, streets, trades and brand words. Each public function
 * builds its list on the first call and afterwards returns a reference to that same list. The post
 * offices are written as a table of pairs, while the plain word lists are written as one long
 * string that split cuts at the bars. The lists match the vector parameter of Rng::pick, which
 * chooses by position, so the order and the length of a list are part of what a given seed
 * produces.
 */
#include "slovenia.h"

#include <QStringList>

namespace demo {

// Codes are written as text beside their place names. The entries are grouped by first digit but
// not strictly sorted, since 1225 stands after 1241, so a lookup has to scan the list and cannot
// use a binary search.
const std::vector<PostOffice> &postOffices()
{
    // A local static is initialised once, on the first call, even when several threads arrive
    // together. The reference handed out stays valid until the program's statics are destroyed, so
    // callers need no copy of their own.
    static const std::vector<PostOffice> list = {
        {"1000", "Ljubljana"}, {"1211", "Ljubljana - Šmartno"}, {"1215", "Medvode"}, {"1217", "Vodice"},
        {"1218", "Komenda"}, {"1230", "Domžale"}, {"1233", "Dob"}, {"1234", "Mengeš"}, {"1235", "Radomlje"},
        {"1236", "Trzin"}, {"1241", "Kamnik"}, {"1225", "Lukovica"}, {"1260", "Ljubljana - Polje"},
        {"1262", "Dol pri Ljubljani"}, {"1270", "Litija"}, {"1275", "Šmartno pri Litiji"}, {"1290", "Grosuplje"},
        {"1291", "Škofljica"}, {"1292", "Ig"}, {"1295", "Ivančna Gorica"}, {"1310", "Ribnica"},
        {"1330", "Kočevje"}, {"1351", "Brezovica pri Ljubljani"}, {"1354", "Horjul"}, {"1355", "Polhov Gradec"},
        {"1357", "Notranje Gorice"}, {"1360", "Vrhnika"}, {"1370", "Logatec"}, {"1373", "Rovte"},
        {"1380", "Cerknica"}, {"1381", "Rakek"}, {"1386", "Stari trg pri Ložu"}, {"1410", "Zagorje ob Savi"},
        {"1411", "Izlake"}, {"1420", "Trbovlje"}, {"1430", "Hrastnik"},
        {"2000", "Maribor"}, {"2204", "Miklavž na Dravskem polju"}, {"2211", "Pesnica pri Mariboru"},
        {"2212", "Šentilj v Slovenskih goricah"}, {"2230", "Lenart v Slovenskih goricah"}, {"2232", "Voličina"},
        {"2241", "Spodnji Duplek"}, {"2250", "Ptuj"}, {"2270", "Ormož"}, {"2272", "Gorišnica"},
        {"2281", "Markovci"}, {"2282", "Cirkulane"}, {"2310", "Slovenska Bistrica"}, {"2311", "Hoče"},
        {"2312", "Orehova vas"}, {"2319", "Poljčane"}, {"2322", "Majšperk"}, {"2323", "Ptujska Gora"},
        {"2327", "Rače"}, {"2341", "Limbuš"}, {"2342", "Ruše"}, {"2344", "Lovrenc na Pohorju"},
        {"2345", "Bistrica ob Dravi"}, {"2351", "Kamnica"}, {"2352", "Selnica ob Dravi"}, {"2360", "Radlje ob Dravi"},
        {"2367", "Vuzenica"}, {"2370", "Dravograd"}, {"2373", "Šentjanž pri Dravogradu"}, {"2380", "Slovenj Gradec"},
        {"2390", "Ravne na Koroškem"}, {"2391", "Prevalje"}, {"2392", "Mežica"}, {"2393", "Črna na Koroškem"},
        {"3000", "Celje"}, {"3202", "Ljubečna"}, {"3204", "Dobrna"}, {"3205", "Vitanje"}, {"3210", "Slovenske Konjice"},
        {"3211", "Škofja vas"}, {"3212", "Vojnik"}, {"3220", "Štore"}, {"3222", "Dramlje"}, {"3230", "Šentjur"},
        {"3231", "Grobelno"}, {"3240", "Šmarje pri Jelšah"}, {"3250", "Rogaška Slatina"}, {"3252", "Rogatec"},
        {"3260", "Kozje"}, {"3261", "Lesično"}, {"3270", "Laško"}, {"3272", "Rimske Toplice"}, {"3301", "Petrovče"},
        {"3302", "Griže"}, {"3303", "Gomilsko"}, {"3305", "Vransko"}, {"3310", "Žalec"},
        {"3311", "Šempeter v Savinjski dolini"}, {"3312", "Prebold"}, {"3313", "Polzela"}, {"3314", "Braslovče"},
        {"3320", "Velenje"}, {"3325", "Šoštanj"}, {"3326", "Topolšica"}, {"3327", "Šmartno ob Paki"},
        {"3330", "Mozirje"}, {"3331", "Nazarje"}, {"3333", "Ljubno ob Savinji"}, {"3334", "Luče"},
        {"3335", "Solčava"}, {"3342", "Gornji Grad"},
        {"4000", "Kranj"}, {"4201", "Zgornja Besnica"}, {"4202", "Naklo"}, {"4204", "Golnik"}, {"4205", "Preddvor"},
        {"4207", "Cerklje na Gorenjskem"}, {"4208", "Šenčur"}, {"4209", "Žabnica"}, {"4211", "Mavčiče"},
        {"4212", "Visoko"}, {"4220", "Škofja Loka"}, {"4223", "Poljane nad Škofjo Loko"}, {"4224", "Gorenja vas"},
        {"4226", "Žiri"}, {"4227", "Selca"}, {"4228", "Železniki"}, {"4240", "Radovljica"}, {"4243", "Brezje"},
        {"4244", "Podnart"}, {"4245", "Kropa"}, {"4246", "Kamna Gorica"}, {"4247", "Zgornje Gorje"},
        {"4248", "Lesce"}, {"4260", "Bled"}, {"4264", "Bohinjska Bistrica"}, {"4270", "Jesenice"},
        {"4273", "Blejska Dobrava"}, {"4274", "Žirovnica"}, {"4275", "Begunje na Gorenjskem"}, {"4280", "Kranjska Gora"},
        {"4281", "Mojstrana"}, {"4282", "Gozd Martuljek"}, {"4290", "Tržič"}, {"4294", "Križe"},
        {"5000", "Nova Gorica"}, {"5210", "Deskle"}, {"5211", "Kojsko"}, {"5212", "Dobrovo v Brdih"}, {"5213", "Kanal"},
        {"5216", "Most na Soči"}, {"5220", "Tolmin"}, {"5222", "Kobarid"}, {"5230", "Bovec"}, {"5250", "Solkan"},
        {"5251", "Grgar"}, {"5261", "Šempas"}, {"5262", "Črniče"}, {"5270", "Ajdovščina"}, {"5271", "Vipava"},
        {"5272", "Podnanos"}, {"5273", "Col"}, {"5280", "Idrija"}, {"5281", "Spodnja Idrija"}, {"5282", "Cerkno"},
        {"5290", "Šempeter pri Gorici"}, {"5291", "Miren"}, {"5292", "Renče"}, {"5294", "Dornberk"},
        {"5295", "Branik"}, {"5297", "Prvačina"},
        {"6000", "Koper - Capodistria"}, {"6210", "Sežana"}, {"6215", "Divača"}, {"6221", "Dutovlje"},
        {"6222", "Štanjel"}, {"6223", "Komen"}, {"6224", "Senožeče"}, {"6230", "Postojna"}, {"6240", "Kozina"},
        {"6250", "Ilirska Bistrica"}, {"6257", "Pivka"}, {"6258", "Prestranek"}, {"6271", "Dekani"},
        {"6276", "Pobegi"}, {"6280", "Ankaran - Ancarano"}, {"6281", "Škofije"}, {"6310", "Izola - Isola"},
        {"6320", "Portorož - Portorose"}, {"6330", "Piran - Pirano"}, {"6333", "Sečovlje - Sicciole"},
        {"8000", "Novo mesto"}, {"8210", "Trebnje"}, {"8216", "Mirna Peč"}, {"8220", "Šmarješke Toplice"},
        {"8222", "Otočec"}, {"8230", "Mokronog"}, {"8232", "Šentrupert"}, {"8233", "Mirna"}, {"8250", "Brežice"},
        {"8251", "Čatež ob Savi"}, {"8257", "Dobova"}, {"8259", "Bizeljsko"}, {"8270", "Krško"},
        {"8273", "Leskovec pri Krškem"}, {"8280", "Brestanica"}, {"8281", "Senovo"}, {"8290", "Sevnica"},
        {"8294", "Boštanj"}, {"8310", "Šentjernej"}, {"8311", "Kostanjevica na Krki"}, {"8330", "Metlika"},
        {"8333", "Semič"}, {"8340", "Črnomelj"}, {"8344", "Vinica"}, {"8350", "Dolenjske Toplice"},
        {"8351", "Straža"}, {"8360", "Žužemberk"}, {"8361", "Dvor"},
        {"9000", "Murska Sobota"}, {"9201", "Puconci"}, {"9202", "Mačkovci"}, {"9203", "Petrovci"},
        {"9204", "Šalovci"}, {"9206", "Križevci"}, {"9220", "Lendava - Lendva"}, {"9221", "Martjanci"},
        {"9222", "Bogojina"}, {"9224", "Turnišče"}, {"9226", "Moravske Toplice"}, {"9231", "Beltinci"},
        {"9232", "Črenšovci"}, {"9240", "Ljutomer"}, {"9241", "Veržej"}, {"9244", "Sveti Jurij ob Ščavnici"},
        {"9250", "Gornja Radgona"}, {"9251", "Tišina"}, {"9252", "Radenci"}, {"9253", "Apače"},
        {"9261", "Cankova"}, {"9264", "Grad"},
    };
    return list;
}

// Turns "Rok|Ana" into the two entries Rok and Ana. Only the bar separates, so spaces inside an
// entry survive. Empty parts are kept: a doubled bar, or one at the very end of a list, would add
// an empty word that could then be picked.
static std::vector<QString> split(const char *words)
{
    std::vector<QString> out;
    // The text is decoded from UTF-8 before it is cut, so letters such as č and ž arrive as single
    // characters. This needs the literals to be UTF-8 in the compiled program as well.
    for (const QString &w : QString::fromUtf8(words).split(QLatin1Char('|')))
        out.push_back(w);
    return out;
}

// Twenty men's names come first, then twenty women's names. Nothing in the returned strings marks
// the difference; only the position does, so a new name put in the middle moves that border.
const std::vector<QString> &firstNames()
{
    // The compiler joins neighbouring literals without anything between them, so the bar that ends
    // each line but the last is needed: without the one after Uroš, the list would hold the single
    // name UrošMatjaž.
    static const std::vector<QString> list = split(
        "Janez|Marko|Andrej|Luka|Peter|Matej|Tomaž|Jože|Anton|Franc|Rok|Žiga|Gregor|Boštjan|Primož|Uroš|"
        "Matjaž|Aleš|Miha|Blaž|Marija|Ana|Maja|Irena|Mojca|Nina|Eva|Mateja|Barbara|Petra|Katarina|Alenka|"
        "Špela|Urška|Tanja|Nataša|Polona|Tjaša|Vesna|Simona");
    // An example with Rng::pick: for the 40 names here the random number 2147483648 gives
    // (2147483648 * 40) >> 32 = 20, which is Marija. With another number of names the same random
    // number can land on a different one.
    return list;
}

// The list has 58 entries, so pairing each with the 40 first names gives at most 40 * 58 = 2320
// different full names. A larger set of people must contain namesakes.
const std::vector<QString> &surnames()
{
    static const std::vector<QString> list = split(
        "Novak|Horvat|Kovačič|Krajnc|Zupančič|Potočnik|Kovač|Mlakar|Kos|Vidmar|Golob|Turk|Božič|Kralj|"
        "Korošec|Zupan|Bizjak|Hribar|Kotnik|Kavčič|Rozman|Kastelic|Oblak|Žagar|Hočevar|Petek|Kolar|Košir|"
        "Koren|Klemenčič|Zajc|Knez|Medved|Zorko|Majcen|Petrič|Pirc|Sever|Hren|Erjavec|Jerič|Kobal|Lesjak|"
        "Babič|Leban|Rupnik|Pavlič|Jereb|Bezjak|Tomažič|Dolenc|Ribič|Janežič|Furlan|Vovk|Jug|Šuštar|Žnidaršič");
    return list;
}

// These are street names without house numbers. Some have no word for a street in them, such as Ob
// potoku or Glavni trg, so code that uses them cannot count on finding "cesta" or "ulica".
const std::vector<QString> &streets()
{
    // Entries of two words need no special care, because split cuts at the bar alone: "Cesta
    // talcev" stays one entry.
    static const std::vector<QString> list = split(
        "Slovenska cesta|Tržaška cesta|Celovška cesta|Dunajska cesta|Cankarjeva ulica|Prešernova ulica|"
        "Gregorčičeva ulica|Trubarjeva cesta|Kidričeva ulica|Partizanska cesta|Ljubljanska cesta|"
        "Mariborska cesta|Industrijska cesta|Obrtna cona|Glavni trg|Šolska ulica|Cesta talcev|"
        "Kolodvorska ulica|Tovarniška cesta|Vrtna ulica|Gorenjska cesta|Savska cesta|Jurčičeva ulica|"
        "Levstikova ulica|Aškerčeva cesta|Prvomajska ulica|Cesta zmage|Poljska pot|Obrtniška ulica|"
        "Kajuhova ulica|Gubčeva ulica|Vodnikova cesta|Kersnikova ulica|Ob potoku|Pod gozdom|Na jasi");
    return list;
}

// Lines of business, 30 in all. Some are two words, such as "Strojna obdelava", and Servis stands
// both alone and within "Čistilni servis", so a search by part of the text can match more than one
// entry.
const std::vector<QString> &trades()
{
    static const std::vector<QString> list = split(
        "Gradbeništvo|Elektro|Kovinarstvo|Mizarstvo|Avtoprevozništvo|Trgovina|Računalništvo|Inženiring|"
        "Gostinstvo|Servis|Montaža|Projektiva|Steklarstvo|Vodovod|Pleskarstvo|Keramika|Tiskarna|Agro|"
        "Energetika|Transport|Logistika|Svetovanje|Čistilni servis|Ključavničarstvo|Avtoservis|Strojna obdelava|"
        "Kleparstvo|Instalacije|Orodjarna|Lesna galanterija");
    return list;
}

// Each of the 30 entries is a single word without spaces. Together with the 30 trades they allow
// 30 * 30 = 900 pairs of one trade and one brand word, so drawing more pairs than that must repeat
// some.
const std::vector<QString> &brandWords()
{
    static const std::vector<QString> list = split(
        "Lipa|Kovis|Alpina|Savinja|Dravit|Pohorje|Sočan|Kras|Triglav|Vitra|Mura|Kolpa|Emona|Jelka|Bor|Javor|"
        "Kresnik|Zora|Sinus|Vektor|Krona|Metalka|Plamen|Iskrica|Delta|Polet|Sidro|Stil|Tehnos|Orion");
    return list;
}

} // namespace demo
