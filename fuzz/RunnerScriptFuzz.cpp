// The runner's script parser: a script it accepts is made of trimmed commands that parse
// again to the same commands; a script it refuses is refused with the line number.

#include "Property.h"

#include "tools/runner/lib/Runner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Spelled out rather than calling std::isspace, whose result depends on the locale and which is
// undefined for negative char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.num == b.num && a.text == b.text && a.source == b.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // One more than the newlines, so "a\nb" has 2 lines and empty input has 1.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::istringstream in(text);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(in, commands, error)) {
        fuzz::check(error.rfind("script line ", 0) == 0, "a refusal names the line");
        // 12 is the length of "script line ", which the check above has found at the start.
        // Without digits after it atoi gives 0, which fails the range check.
        const int line = std::atoi(error.c_str() + 12);
        fuzz::check(line >= 1 && line <= lines, "the line named is in the script");
        return 0;
    }
    std::string again;
    int last = 0;
    for (const auto& c : commands) {
        // The test for empty comes first because front() and back() below need at least one
        // character.
        fuzz::check(!c.source.empty() && c.source[0] != '#', "no blank or comment command");
        fuzz::check(!isSpace(c.source.front()) && !isSpace(c.source.back()),
                    "commands are trimmed");
        // Strictly rising, so a line yields at most one command.
        fuzz::check(c.line > last && c.line <= lines, "line numbers rise within the script");
        last = c.line;
        again += c.source + "\n";
    }
    std::istringstream in2(again);
    std::vector<ScriptCommand> reparsed;
    fuzz::check(parseScript(in2, reparsed, error), "accepted commands parse again");
    // Equal sizes keep the index into `reparsed` below in range.
    fuzz::check(reparsed.size() == commands.size(), "to as many commands");
    for (size_t i = 0; i < commands.size(); ++i)
        fuzz::check(same(commands[i], reparsed[i]), "to the same commands");
    return 0;
}
