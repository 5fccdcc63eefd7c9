#pragma once
// printf-style formatting for the log helpers and eng::format (declared in Engine.h).

#include <cstdarg>
#include <string>

namespace eng {

// The text vsnprintf gives for `fmt` and `ap`; lines of "%d", "%s", "%.0f" and "%%"
// alone are written without it.
std::string vformat(const char* fmt, va_list ap);

} // namespace eng
