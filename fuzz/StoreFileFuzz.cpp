// The settings file parser: whatever it accepts writes back to the same map, and that
// text is the one canonical form (it reads and writes back to itself).

#include "Property.h"

#include "engine/FileStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::StoreMap parsed;
    std::string why;
    if (!eng::parseStoreText(text, parsed, why)) {
        fuzz::check(!why.empty(), "a refused file has a reason");
        return 0;
    }
    const std::string written = eng::storeText(parsed);
    eng::StoreMap again;
    fuzz::check(eng::parseStoreText(written, again, why), "a written store parses");
    fuzz::check(again == parsed, "a store that parses writes back to the same map");
    fuzz::check(eng::storeText(again) == written, "the written form is stable");
    for (const auto& [key, value] : parsed)
        fuzz::check(!value.isBool || value.v == 0 || value.v == 1, "booleans are 0 or 1");
    return 0;
}
