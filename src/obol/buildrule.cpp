/*
 * Returns the cost-centre limit text only when levelAllows("01") holds and mayBuildStatements()
 * does not; every other caller gets kBuiltByLevel01.
 */
#include "obol/buildrule.h"

#include "core/userlevel.h"
#include "obol/kreirajtab.h"

namespace obol {

QString builtByWhom()
{
    if (core::levelAllows(QStringLiteral("01")) && !core::mayBuildStatements())
        return QStringLiteral("Kreira ga lahko le uporabnik s stopnjo 00 ali 01 brez omejitve stroškovnih mest: "
                              "obol zajema vsa stroškovna mesta podjetja.");
    return kBuiltByLevel01;
}

} // namespace obol
