// Gives the headless game libcurl for `realHttp`: linked only into the programs that send
// hits over the network (the runner, the analytics tests), so the others need no libcurl.

#include "engine/curl/CurlHttp.h"
#include "tools/runner/lib/HeadlessGame.h"

namespace {

const bool registered = [] {
    HeadlessGame::setRealHttp([] { return std::make_unique<eng::CurlHttpClient>(); });
    return true;
}();

} // namespace
