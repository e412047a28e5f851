#pragma once
// What the agreements of a partner are read by and handed to the report printer with.
#include "platform/vb/variant.h"

#include <QString>

namespace communication {

// The agreements of one partner, in the order of their dates.
QString agreementsQuery(const QString &partnerCode);
// The condition that selects one agreement in the agreement printout (a ready SQL text).
QString agreementCondition(const QString &partnerCode, const vb::Variant &key);

} // namespace communication
