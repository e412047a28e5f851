/*
 * Turns a VB run-time error number into the Slovenian message the user reads and throws both as
 * one exception, so a caller gives only the number and, where there is one, the engine's own
 * message.
 */
#include "platform/vb/error.h"

namespace vb {

QString errorDescription(long number)
{
    switch (number) {
    case 3: return QStringLiteral("Vrnitev brez GoSub");
    case 5: return QStringLiteral("Neveljaven klic procedure ali argument");
    case 6: return QStringLiteral("Prekoračitev");
    case 7: return QStringLiteral("Zmanjkalo je pomnilnika");
    case 9: return QStringLiteral("Indeks je zunaj obsega");
    case 11: return QStringLiteral("Deljenje z nič");
    case 13: return QStringLiteral("Neujemanje tipov");
    case 14: return QStringLiteral("Zmanjkalo je prostora za nize");
    case 52: return QStringLiteral("Napačno ime ali številka datoteke");
    case 53: return QStringLiteral("Datoteke ni mogoče najti");
    case 55: return QStringLiteral("Datoteka je že odprta");
    case 58: return QStringLiteral("Datoteka že obstaja");
    case 62: return QStringLiteral("Branje prek konca datoteke");
    case 70: return QStringLiteral("Dostop je zavrnjen");
    case 75: return QStringLiteral("Napaka pri dostopu do poti ali datoteke");
    case 76: return QStringLiteral("Poti ni mogoče najti");
    case 91: return QStringLiteral("Objektna spremenljivka ali spremenljivka bloka With ni nastavljena");
    case 93: return QStringLiteral("Neveljaven niz vzorca");
    case 94: return QStringLiteral("Neveljavna uporaba vrednosti Null");
    // Numbers without a case, such as 380 for a refused value, end here with the general text.
    default: return QStringLiteral("Napaka, ki jo je določila aplikacija ali objekt");
    }
}

void raise(long number, const QString &detail)
{
    // The detail stays a separate field and is not joined to the description: what() returns the
    // description alone, so code that wants the engine's message must read detail().
    throw Error(number, QStringLiteral("ZEV"), errorDescription(number), detail);
}

} // namespace vb
