#pragma once
// User levels: "00" (highest) to "03", compared as text by character codes. An action that
// needs level NN is allowed when the user's level is NN or lower.
#include <QString>

namespace core {

// The level given when the users cannot be read: it sorts after every real level, so no
// restricted action is allowed.
inline const QString kNoRightsLevel = QStringLiteral("99");

// True when the current user (core::user().userLevel) may do what needs `needed`.
bool levelAllows(const QString &needed);

} // namespace core
