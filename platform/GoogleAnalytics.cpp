#include "platform/GoogleAnalytics.h"

#include "engine/Engine.h"
#include "engine/FileStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

std::optional<AnalyticsSettings>& testSettings() {
    static std::optional<AnalyticsSettings> s;
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "key = value" lines; '#' starts a comment line. Bad lines and unknown keys are logged
// and skipped.
void readConfig(const std::string& path, AnalyticsSettings& s) {
    std::ifstream in(path);
    if (!in) {
        eng::logf("Analytics: cannot read config %s; using defaults", path.c_str());
        return;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            eng::logf("Analytics: %s:%d: expected key = value; line skipped", path.c_str(), number);
            continue;
        }
        std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        if (key == "endpoint")
            s.endpoint = value;
        else if (key == "app_name")
            s.appName = value;
        else if (key == "tracking_id")
            s.trackingId = value;
        else if (key == "app_id")
            s.appId = value;
        else if (key == "app_version")
            s.appVersion = value;
        else
            eng::logf("Analytics: %s:%d: unknown key '%s'; skipped", path.c_str(), number,
                      key.c_str());
    }
}

void envOverride(const char* name, std::string& field) {
    if (const char* v = std::getenv(name)) field = v;
}

} // namespace

AnalyticsSettings AnalyticsSettings::load() {
    AnalyticsSettings s;
    s.appName = "Little%20Habits";
    s.trackingId = "UA-00000000-1";
    s.appId = "com.littlehabits.game";
    s.appVersion = "1.1.4";
    if (const char* path = std::getenv("HABITS_ANALYTICS_CONFIG"); path && *path) {
        readConfig(path, s);
    } else {
        std::string dflt = eng::FileStore::dataDir() + "/analytics.conf";
        if (std::ifstream(dflt)) readConfig(dflt, s);
    }
    envOverride("HABITS_ANALYTICS_ENDPOINT", s.endpoint);
    envOverride("HABITS_ANALYTICS_APP_NAME", s.appName);
    envOverride("HABITS_ANALYTICS_TRACKING_ID", s.trackingId);
    envOverride("HABITS_ANALYTICS_APP_ID", s.appId);
    envOverride("HABITS_ANALYTICS_APP_VERSION", s.appVersion);
    return s;
}

std::string analyticsUrl(const AnalyticsSettings& s, const std::string& screenName, int W, int H) {
    std::string url = s.endpoint;
    url += "?v=1";
    url += "&ul=en-us";
    url += "&t=appview";
    url += "&sr=" + std::to_string(W) + "x" + std::to_string(H);
    url += "&an=" + s.appName;
    url += "&a=448166238";
    url += "&tid=" + s.trackingId;
    url += "&aid=" + s.appId;
    url += "&cid=" + s.appName + s.trackingId;
    url += "&_u=.sB";
    url += "&av=" + s.appVersion;
    url += "&_v=ma1b3";
    url += "&cd=" + screenName;
    url += "&qt=2500";
    url += "&z=185";
    return url;
}

void setAnalyticsSettingsForTesting(const AnalyticsSettings* s) {
    if (s)
        testSettings() = *s;
    else
        testSettings().reset();
}

std::shared_ptr<GoogleAnalytics> GoogleAnalytics::create() {
    return std::make_shared<GoogleAnalytics>();
}

void GoogleAnalytics::call_google_analytics(const char* screenName) {
    eng::Size win = eng::director().winSize();
    int W = static_cast<int>(win.width), H = static_cast<int>(win.height);
    AnalyticsSettings s = testSettings() ? *testSettings() : AnalyticsSettings::load();
    std::string url = analyticsUrl(s, screenName ? screenName : "", W, H);
    if (s.endpoint.empty()) {
        eng::logf("Analytics (not sent): %s", url.c_str());
        return;
    }
    // The callback holds the node, so the answer always finds it alive, even after its
    // screen has gone.
    auto self = std::static_pointer_cast<GoogleAnalytics>(weak_from_this().lock());
    if (!self) {
        eng::logf("Analytics: node is not shared; hit dropped");
        return;
    }
    eng::HttpRequest request;
    request.url = std::move(url);
    request.method = "GET";
    request.tag = "POST test1";
    eng::http().send(std::move(request),
                     [self](const eng::HttpResponse& r) { self->onHttpRequestCompleted(&r); });
}

void GoogleAnalytics::onHttpRequestCompleted(const eng::HttpResponse* response) {
    if (!response) return;
    const std::string& tag = response->tag;
    if (!tag.empty()) eng::logf("%s completed", tag.c_str());
    int code = static_cast<int>(response->code);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "HTTP Status Code: %d, tag = %s", code, tag.c_str());
    eng::logf("response code: %d", code);
    eng::logf("response code: %s", buffer);
    if (code == 200) eng::logf("Success. Thank You");
    if (!response->succeeded) {
        eng::logf("response failed");
        eng::logf("error buffer: %s", response->error.c_str());
        return;
    }
    std::fputs("Http Test, dump data: ", stdout);
    std::fwrite(response->body.data(), 1, response->body.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
