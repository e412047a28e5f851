#include "core/globals.h"

#include "core/registry.h"
#include "platform/db/writerule.h"

namespace core {
namespace {
Settings g_settings;
Connections g_connections;
User g_user;
RunState g_run;
} // namespace

Settings &settings() { return g_settings; }
Connections &connections() { return g_connections; }
User &user() { return g_user; }
RunState &runState() { return g_run; }

void resetGlobals()
{
    g_settings = Settings{};
    g_connections = Connections{};
    g_user = User{};
    // The user without a condition writes without the session's rule of a user logged in before.
    db::setSessionWriteRule(std::nullopt);
    g_run = RunState{};
    forgetToldSettings();
}

} // namespace core
