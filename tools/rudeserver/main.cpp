// A rude analytics server on loopback, for watching the game's frame times against it:
// `rude_server hang` reads each request and never answers; `rude_server drip` answers
// with a body of one byte every 50 ms. Prints its URL on the first line and serves one
// connection at a time until its standard input closes.

#include "support/LoopbackHttpServer.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using Mode = testsupport::LoopbackHttpServer::Mode;
    std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "hang" && mode != "drip") {
        std::fprintf(stderr, "usage: rude_server hang|drip\n");
        return 2;
    }
    testsupport::LoopbackHttpServer server(mode == "hang" ? Mode::Hang : Mode::Drip);
    std::printf("%s\n", server.url("/collect").c_str());
    std::fflush(stdout);
    char buf[256];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    std::fprintf(stderr, "rude_server: %d requests\n", server.requests());
    server.stop();
    return 0;
}
