#pragma once
// What the files of the partner entry window share.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"

#include <functional>
#include <memory>

namespace partners::vstranke {

// Runs a step whose error the window passes over.
inline void ignoreErrors(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::Error &) {
    }
}

// A list the window looks codes up in, read whole.
inline std::shared_ptr<db::Recordset> openList(const QString &query, const std::shared_ptr<db::Connection> &cn)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    r->Open(query, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return r;
}

} // namespace partners::vstranke
