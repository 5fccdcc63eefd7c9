#include "engine/Services.h"

#include <cstdio>

namespace eng {

// The interface hands the request over to keep; this default only answers it.
void HttpClient::send(HttpRequest request, // NOLINT(performance-unnecessary-value-param)
                      HttpCallback done) {
    // No network here: answer with a failure, still on the engine's thread.
    if (!post_ || !done) return;
    HttpResponse r;
    r.tag = request.tag;
    r.error = "no HTTP client";
    post_([done = std::move(done), r = std::move(r)] { done(r); });
}

void Log::debug(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace eng
