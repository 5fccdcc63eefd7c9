// The event stream: one JSON line per event.
#include "tools/runner/lib/Runner.h"

#include <ostream>

void JsonLineSink::event(const eng::Json& ev) {
    line_.clear();
    ev.dumpTo(line_);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    out_.flush();
}
