#pragma once
// Screen-view hits to a web analytics service (measurement protocol, one GET per view).

#include "engine/Node.h"
#include "engine/Services.h"

#include <memory>
#include <string>

struct AnalyticsSettings {
    std::string endpoint; // URL ending in "/collect"; empty: hits are logged, not sent
    std::string appName;  // already URL-encoded
    std::string trackingId;
    std::string appId;
    std::string appVersion = "1.1.4";
    // Reads the config file ($HABITS_ANALYTICS_CONFIG, else "analytics.conf" in the data
    // folder, else the built-in defaults), then the environment overrides
    // HABITS_ANALYTICS_ENDPOINT, _APP_NAME, _TRACKING_ID, _APP_ID, _APP_VERSION. Values
    // are trimmed of surrounding white space. A config file over kMaxConfigBytes is not
    // read (logged; the defaults stand).
    static AnalyticsSettings load();
    static constexpr size_t kMaxConfigBytes = 64 * 1024;
};

// The settings every hit uses: read by load() once, when the game starts
// (loadAnalyticsSettings, from the application start), never per screen view; the first
// hit of a game that did not start through it reads them then.
void loadAnalyticsSettings();
const AnalyticsSettings& analyticsSettings();

// A value as it goes into the hit's query. Values are meant to be URL-encoded already and
// pass unchanged; only bytes that cannot stand in a query value at all (control bytes,
// space, non-ASCII, '&' and '#') are percent-encoded, so a stray character in a setting
// can neither split the HTTP request nor add or cut keys of the hit.
std::string analyticsValue(const std::string& value);
// The hit URL for one screen view on a W x H window. An endpoint that is not a plain
// http(s) URL (white space, control bytes, a query or fragment) is refused by
// call_google_analytics with one log line; nothing is sent.
std::string analyticsUrl(const AnalyticsSettings& s, const std::string& screenName, int W, int H);

class GoogleAnalytics : public eng::Node {
  public:
    static std::shared_ptr<GoogleAnalytics> create();
    // Builds and sends one hit; the request keeps this node alive until its answer.
    void call_google_analytics(const char* screenName);
    void onHttpRequestCompleted(const eng::HttpResponse* response);
    const char* typeName() const override { return "GoogleAnalytics"; }
};

// How every reporting screen sends its view: a new node added to `screen` (so the answer
// has a live target that ends with the screen) sends one hit named `screenName`.
void reportScreenView(eng::Node& screen, const char* screenName);

// Tests and the runner may replace the settings used by new hits (null: load()).
void setAnalyticsSettingsForTesting(const AnalyticsSettings* s);
