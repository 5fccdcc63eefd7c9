// A rude analytics server on loopback, for watching the game's frame times against it:
// `rude_server hang` reads each request and never answers; `drip` answers with a body of
// one byte every 50 ms; `error` answers 500; `huge` sends a 50 MB body as fast as it is
// read; `endless` a chunked body that never ends. Prints its URL on the first line and
// serves one connection at a time until its standard input closes.

#include "support/LoopbackHttpServer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    using Mode = testsupport::LoopbackHttpServer::Mode;
    const std::pair<const char*, Mode> modes[] = {{"hang", Mode::Hang},
                                                  {"drip", Mode::Drip},
                                                  {"error", Mode::Error},
                                                  {"huge", Mode::Huge},
                                                  {"endless", Mode::Endless}};
    const std::pair<const char*, Mode>* chosen = nullptr;
    for (const auto& m : modes)
        if (argc == 2 && std::strcmp(argv[1], m.first) == 0) chosen = &m;
    if (!chosen) {
        std::fprintf(stderr, "usage: rude_server hang|drip|error|huge|endless\n");
        return 2;
    }
    // An error page as a real server sends one.
    testsupport::LoopbackHttpServer server(
        chosen->second, "<html><body><h1>500 Internal Server Error</h1></body></html>\n");
    std::printf("%s\n", server.url("/collect").c_str());
    std::fflush(stdout);
    char buf[256];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    std::fprintf(stderr, "rude_server: %d requests\n", server.requests());
    server.stop();
    return 0;
}
