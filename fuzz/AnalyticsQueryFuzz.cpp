// The analytics hit's query: whatever the settings and the screen name hold, it has the
// fifteen keys in order, never white space, control bytes, non-ASCII or '#', and each
// value is its setting with only the bytes that cannot stand in a query escaped.

#include "Property.h"

#include "platform/GoogleAnalytics.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bytes that must arrive as %XX: the space and control bytes, DEL and everything non-ASCII, plus
// '&', which would end the value, and '#', which would end the query. '=' and '%' are not in the
// set, so they must come through as they are.
bool mustEscape(unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '&' || c == '#';
}

// True when `sent` is `value` with exactly the bytes that must be escaped as %XX.
bool escapedOnlyAsNeeded(const std::string& value, const std::string& sent) {
    static const char* kHex = "0123456789ABCDEF";
    size_t at = 0;
    for (unsigned char c : value) {
        if (mustEscape(c)) {
            // A space (0x20) must appear as "%20", with upper-case digits taken from the high and
            // low half of the byte. `at` moves only past matched text, so it stays within `sent`
            // and compare() cannot throw; a cut-off escape simply differs.
            if (sent.compare(at, 3, std::string{'%', kHex[c >> 4], kHex[c & 0xF]}) != 0)
                return false;
            at += 3;
        } else {
            if (at >= sent.size() || static_cast<unsigned char>(sent[at]) != c) return false;
            ++at;
        }
    }
    // Bytes left over in `sent` count as a mismatch too.
    return at == sent.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    AnalyticsSettings s;
    s.endpoint = "http://127.0.0.1/collect";
    // Up to 64 arbitrary bytes for each setting, possibly none. The endpoint stays fixed, so the
    // start of the URL is known exactly.
    s.appName = in.ConsumeRandomLengthString(64);
    s.trackingId = in.ConsumeRandomLengthString(64);
    s.appId = in.ConsumeRandomLengthString(64);
    s.appVersion = in.ConsumeRandomLengthString(64);
    const int w = in.ConsumeIntegral<int>(), h = in.ConsumeIntegral<int>();
    // Taken last because it uses up the rest of the input; a string drawn after it would be empty.
    const std::string screen = in.ConsumeRemainingBytesAsString();

    const std::string url = analyticsUrl(s, screen, w, h);
    const std::string head = s.endpoint + "?";
    fuzz::check(url.compare(0, head.size(), head) == 0, "the query follows the endpoint");
    const std::string query = url.substr(head.size());
    for (unsigned char c : query)
        fuzz::check(c > 0x20 && c < 0x7F && c != '#',
                    "the query holds no white space, control byte, non-ASCII or '#'");

    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    // Cuts the query at each '&' and each piece at its first '=', so "an=a=b" gives the key "an"
    // and the value "a=b". A trailing '&' leaves an empty last piece, which fails the check for
    // '='.
    for (;;) {
        size_t amp = query.find('&', at);
        std::string kv = query.substr(at, amp == std::string::npos ? amp : amp - at);
        size_t eq = kv.find('=');
        fuzz::check(eq != std::string::npos, "every pair has a value");
        pairs.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    const char* keys[] = {"v",   "ul", "t",  "sr", "an", "a",  "tid", "aid",
                          "cid", "_u", "av", "_v", "cd", "qt", "z"};
    // Must come before the indexing below, which reads fixed positions up to 14.
    fuzz::check(pairs.size() == 15, "fifteen keys");
    for (size_t i = 0; i < 15; ++i)
        fuzz::check(pairs[i].first == keys[i], "the keys in order");
    // The sizes span the whole int range, so "-1x0" is a valid value here. From here on a value is
    // found by its position, which the key check above has tied to its name.
    fuzz::check(pairs[3].second == std::to_string(w) + "x" + std::to_string(h), "sr is WxH");
    fuzz::check(escapedOnlyAsNeeded(s.appName, pairs[4].second), "an is the app name");
    fuzz::check(escapedOnlyAsNeeded(s.trackingId, pairs[6].second), "tid is the tracking id");
    fuzz::check(escapedOnlyAsNeeded(s.appId, pairs[7].second), "aid is the app id");
    // The two settings are joined with no separator: "ab" and "c" give "abc".
    fuzz::check(escapedOnlyAsNeeded(s.appName + s.trackingId, pairs[8].second),
                "cid is the app name and the tracking id");
    fuzz::check(escapedOnlyAsNeeded(s.appVersion, pairs[10].second), "av is the version");
    fuzz::check(escapedOnlyAsNeeded(screen, pairs[12].second), "cd is the screen name");
    return 0;
}
