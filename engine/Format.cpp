#include "engine/Format.h"

#include "engine/Engine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

// Whether every conversion in `fmt` is one of those most lines are made of: "%d", "%s",
// "%.0f" and "%%" (no flags, widths or other precisions).
bool onlyCommonConversions(const char* fmt) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == 'd' || *p == 's' || *p == '%') continue;
        if (p[0] == '.' && p[1] == '0' && p[2] == 'f') {
            p += 2;
            continue;
        }
        return false;
    }
    return true;
}

// "%.0f": the number rounded to an integer as printf rounds it (by the rounding mode, ties
// to even), with printf's "-" for any negative number, also one that rounds to 0.
void appendWhole(double d, std::string& out) {
    if (!std::isfinite(d) || std::fabs(d) >= 9e18) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        out += buf;
        return;
    }
    if (std::signbit(d)) out += '-';
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf,
                                 static_cast<unsigned long long>(std::fabs(std::nearbyint(d))));
    out.append(buf, r.ptr);
}

// The text vsnprintf would give for a format of the common conversions alone, without
// going through it (it costs about 2,000 instructions a line, most of a touch's log line).
std::string commonFormat(const char* fmt, va_list ap) {
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            const char* run = p;
            while (p[1] && p[1] != '%')
                ++p;
            out.append(run, p + 1);
            continue;
        }
        ++p;
        if (*p == 'd') {
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, va_arg(ap, int));
            out.append(buf, r.ptr);
        } else if (*p == 's') {
            const char* s = va_arg(ap, const char*);
            out += s ? s : "(null)";
        } else if (*p == '%') {
            out += '%';
        } else {
            appendWhole(va_arg(ap, double), out);
            p += 2;
        }
    }
    return out;
}

} // namespace

std::string vformat(const char* fmt, va_list ap) {
    if (onlyCommonConversions(fmt)) return commonFormat(fmt, ap);
    // Most lines fit a small buffer: format once, and again only when they do not.
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

} // namespace eng
