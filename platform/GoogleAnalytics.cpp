#include "platform/GoogleAnalytics.h"

#include "engine/Engine.h"
#include "engine/FileStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace {

// Empty means that no test settings are in force and each hit calls load().
std::optional<AnalyticsSettings>& testSettings() {
    static std::optional<AnalyticsSettings> s;
    return s;
}

// The settings read at the start of the game (game thread only).
std::optional<AnalyticsSettings>& startSettings() {
    static std::optional<AnalyticsSettings> s;
    return s;
}

// The set includes '\r', so a file with Windows line ends reads the same. A string of white space
// alone returns empty before substr could be given npos.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "key = value" lines; '#' starts a comment line. Bad lines and unknown keys are logged
// and skipped.
void readConfig(const std::string& path, AnalyticsSettings& s) {
    // Only a regular file is opened: a pipe or a device could block or never end. Its
    // size is looked at first: a file over the cap is not read at all.
    std::error_code ec;
    std::ifstream in;
    uintmax_t size = 0;
    if (std::filesystem::is_regular_file(path, ec)) {
        size = std::filesystem::file_size(path, ec);
        if (!ec && size > AnalyticsSettings::kMaxConfigBytes) {
            eng::logf("Analytics: config %s is %ju bytes, more than the %zu allowed; using "
                      "defaults",
                      path.c_str(), size, AnalyticsSettings::kMaxConfigBytes);
            return;
        }
        if (!ec) in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        eng::logf("Analytics: cannot read config %s; using defaults", path.c_str());
        return;
    }
    // No more than the cap is read, should the file have grown since.
    std::string text(AnalyticsSettings::kMaxConfigBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(at, eol - at);
        at = eol + 1;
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
                      analyticsValue(key).c_str());
    }
}

// A variable that is set but empty still overrides: an empty HABITS_ANALYTICS_ENDPOINT turns
// sending off even if the config file names an endpoint.
void envOverride(const char* name, std::string& field) {
    if (const char* v = std::getenv(name)) field = trim(v);
}

// Bytes that cannot stand literally in a query value: they would end the request line
// (white space, control bytes), start a new key ('&') or a fragment ('#'), or are not
// URL characters at all (non-ASCII).
bool needsEscape(unsigned char c) {
    // '%' is let through on purpose, since values may arrive already encoded and would otherwise
    // be encoded twice.
    return c <= 0x20 || c >= 0x7F || c == '&' || c == '#';
}

// An endpoint is sent as it is, so it must already be a plain http(s) URL: no query or
// fragment of its own (the hit adds the query), no white space or control bytes.
bool plainHttpUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        std::string_view p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // '?' is tested separately because needsEscape allows it in values, while here it would clash
    // with the "?v=1" that analyticsUrl appends.
    for (char c : url)
        if (needsEscape(static_cast<unsigned char>(c)) || c == '?') return false;
    return true;
}

// A server's body as one log line: its start only, bytes outside printable ASCII as \xNN.
std::string bodyForLog(const std::string& body) {
    // The limit counts bytes of the body, not of the output: an escaped byte takes four
    // characters, so the shown part can reach 4096.
    constexpr size_t kShown = 1024;
    std::string out;
    for (size_t i = 0; i < body.size() && i < kShown; ++i) {
        auto c = static_cast<unsigned char>(body[i]);
        // The backslash is escaped too, so \x0A in the log can only mean a line feed byte, never
        // those four characters in the body.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += static_cast<char>(c);
        else
            out += eng::format("\\x%02X", c);
    }
    if (body.size() > kShown) out += eng::format(" ... (%zu bytes in all)", body.size());
    return out;
}

} // namespace

AnalyticsSettings AnalyticsSettings::load() {
    AnalyticsSettings s;
    // The endpoint stays empty here, so hits are only logged until the file or the environment
    // supplies one. The %20 is already encoded and passes through analyticsValue unchanged.
    s.appName = "Little%20Habits";
    s.trackingId = "UA-00000000-1";
    s.appId = "com.littlehabits.game";
    s.appVersion = "1.1.4";
    // A path given here replaces the default file altogether: if it cannot be read, analytics.conf
    // is not tried.
    if (const char* path = std::getenv("HABITS_ANALYTICS_CONFIG"); path && *path) {
        readConfig(path, s);
    } else {
        std::string dflt = eng::FileStore::dataDir() + "/analytics.conf";
        std::error_code ec;
        // Having no default file is normal, so this check avoids readConfig's log line about it.
        if (std::filesystem::exists(dflt, ec)) readConfig(dflt, s);
    }
    envOverride("HABITS_ANALYTICS_ENDPOINT", s.endpoint);
    envOverride("HABITS_ANALYTICS_APP_NAME", s.appName);
    envOverride("HABITS_ANALYTICS_TRACKING_ID", s.trackingId);
    envOverride("HABITS_ANALYTICS_APP_ID", s.appId);
    envOverride("HABITS_ANALYTICS_APP_VERSION", s.appVersion);
    // The endpoint is left out because it is never encoded; call_google_analytics checks it
    // instead.
    const std::pair<const char*, const std::string*> values[] = {{"app_name", &s.appName},
                                                                 {"tracking_id", &s.trackingId},
                                                                 {"app_id", &s.appId},
                                                                 {"app_version", &s.appVersion}};
    for (const auto& [key, value] : values)
        if (analyticsValue(*value) != *value)
            eng::logf("Analytics: %s has characters that cannot stand in a URL; they are sent "
                      "percent-encoded",
                      key);
    return s;
}

std::string analyticsValue(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        auto c = static_cast<unsigned char>(ch);
        // For example "a b&c" becomes "a%20b%26c": the space is 0x20, whose high half gives '2'
        // and low half '0'.
        if (needsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string analyticsUrl(const AnalyticsSettings& s, const std::string& screenName, int W, int H) {
    std::string url = s.endpoint;
    url += "?v=1";
    url += "&ul=en-us";
    url += "&t=appview";
    url += "&sr=" + std::to_string(W) + "x" + std::to_string(H);
    url += "&an=" + analyticsValue(s.appName);
    url += "&a=448166238";
    url += "&tid=" + analyticsValue(s.trackingId);
    url += "&aid=" + analyticsValue(s.appId);
    // Built from two settings alone, so it is the same on every device that runs with the same
    // settings.
    url += "&cid=" + analyticsValue(s.appName + s.trackingId);
    url += "&_u=.sB";
    url += "&av=" + analyticsValue(s.appVersion);
    url += "&_v=ma1b3";
    url += "&cd=" + analyticsValue(screenName);
    url += "&qt=2500";
    url += "&z=185";
    return url;
}

void loadAnalyticsSettings() {
    startSettings() = AnalyticsSettings::load();
}

const AnalyticsSettings& analyticsSettings() {
    if (testSettings()) return *testSettings();
    if (!startSettings()) loadAnalyticsSettings();
    return *startSettings();
}

// The settings are copied, so the caller's object need not outlive this call.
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
    const AnalyticsSettings& s = analyticsSettings();
    std::string url = analyticsUrl(s, screenName ? screenName : "", W, H);
    if (s.endpoint.empty()) {
        eng::debugf("Analytics (not sent): %s", url.c_str());
        return;
    }
    if (!plainHttpUrl(s.endpoint)) {
        eng::logf("Analytics: endpoint '%s' is not a plain http(s) URL; hit not sent",
                  analyticsValue(s.endpoint).c_str());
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

// The pointer refers to the callback's own argument, so it must not be kept after this returns.
void GoogleAnalytics::onHttpRequestCompleted(const eng::HttpResponse* response) {
    if (!response) return;
    const std::string& tag = response->tag;
    if (!tag.empty()) eng::logf("%s completed", tag.c_str());
    int code = static_cast<int>(response->code);
    // snprintf cuts a long tag to fit and still ends the string; "POST test1" with a three-digit
    // code needs 39 characters.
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
    // Through the log, never standard output (the runner's event stream may be there).
    eng::logf("Http Test, dump data: %s", bodyForLog(response->body).c_str());
}

void reportScreenView(eng::Node& screen, const char* screenName) {
    auto analytics = GoogleAnalytics::create();
    screen.addChild(analytics);
    analytics->call_google_analytics(screenName);
}
