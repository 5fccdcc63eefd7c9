#include "engine/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

const std::string kEmptyString;
const Json::Array kEmptyArray;
const Json::Object kEmptyObject;

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF,
// or cut short).
size_t utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

// The bytes a JSON string holds as they are: printable ASCII but the quote and backslash.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Writes `s` as a JSON string. Bytes that are not well-formed UTF-8 (a log line may carry
// anything a server or a file sent) become U+FFFD, so every line stays valid JSON.
void dumpString(const std::string& s, std::string& out) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        // Plain bytes go out a run at a time.
        size_t plain = i;
        while (plain < s.size() && kPlainByte[static_cast<unsigned char>(s[plain])])
            ++plain;
        if (plain > i) {
            out.append(s, i, plain - i);
            i = plain - 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = utf8Length(s, i);
            if (n == 0) {
                out += "\\ufffd";
            } else {
                out.append(s, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Six decimals of a number below 2^52 in magnitude, rounded exactly (ties to even) as
// printf and to_chars round it, trailing zeros dropped, "-" only when not all digits are 0.
// Exact with doubles alone: the fraction times 10^6 is kept as its rounded product p and
// that product's error (fma), both exact. p < 2^20, so its unit in the last place u is at
// most 2^-33, the part of p past its integer is a multiple of u, and the error is at most
// u/2: the exact product is on the same side of a half as p, except when p's part is a
// half itself, where the error's sign decides, and no error is a tie.
void appendSixDecimals(double d, std::string& out) {
    const double a = std::fabs(d);
    double whole = std::floor(a);
    const double scaled = (a - whole) * 64;           // exact, as 64 is a power of two
    const double p = scaled * 15625;                  // 64 * 15625 = 10^6
    const double error = std::fma(scaled, 15625, -p); // exact
    double millionths = std::floor(p);
    const double part = p - millionths; // exact
    const bool odd = static_cast<uint64_t>(millionths) % 2 == 1;
    if (part > 0.5 || (part == 0.5 && (error > 0 || (error == 0 && odd)))) millionths += 1;
    if (millionths == 1e6) {
        whole += 1;
        millionths = 0;
    }
    unsigned rest = static_cast<unsigned>(millionths);
    if (d < 0 && (whole != 0 || rest != 0)) out += '-';
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(whole)).ptr;
    if (rest != 0) {
        *end++ = '.';
        for (unsigned place = 100000; rest != 0; place /= 10) {
            *end++ = static_cast<char>('0' + rest / place);
            rest %= place;
        }
    }
    out.append(buf, end);
}

// Whole numbers below 1e15 print as integers; the others with six decimals, trailing
// zeros (and a bare point) dropped, "-0" as "0": the text printf's "%.0f" and "%.6f"
// gave. Non-finite numbers are not JSON: null.
void dumpNumber(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        out.append(buf, r.ptr);
        return;
    }
    if (std::fabs(d) < 0x1p52) {
        appendSixDecimals(d, out);
        return;
    }
    // Whole numbers from 2^52 on (every double there is one). Room for the largest in
    // fixed notation: 309 digits, sign, point, 6 decimals.
    char buf[320];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // This libc++ has no to_chars for double; printf writes the same digits.
    char* end = buf + std::snprintf(buf, sizeof buf, "%.6f", d);
#else
    char* end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6).ptr;
#endif
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.') --end;
    out.append(buf, end);
}

class Parser {
  public:
    explicit Parser(std::string_view t) : t_(t) {}

    bool parseDocument(Json& out) {
        if (!value(out, 0)) return false;
        skipSpace();
        return i_ == t_.size();
    }

  private:
    static constexpr int kMaxDepth = 200;

    void skipSpace() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    bool literal(std::string_view word) {
        if (t_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    bool value(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        skipSpace();
        if (i_ >= t_.size()) return false;
        char c = t_[i_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out = Json(std::move(s));
            return true;
        }
        if (literal("true")) {
            out = Json(true);
            return true;
        }
        if (literal("false")) {
            out = Json(false);
            return true;
        }
        if (literal("null")) {
            out = Json();
            return true;
        }
        return number(out);
    }

    bool number(Json& out) {
        size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        size_t digits = i_;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
            ++i_;
        if (i_ == digits) return false;
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            size_t frac = i_;
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
                ++i_;
            if (i_ == frac) return false;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            size_t exp = i_;
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
                ++i_;
            if (i_ == exp) return false;
        }
        double d = 0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
        // This libc++ has no from_chars for double; the text was checked above, and the
        // C locale is never changed, so strtod reads it the same way.
        std::string text(t_.data() + start, t_.data() + i_);
        char* end = nullptr;
        d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) return false;
#else
        auto r = std::from_chars(t_.data() + start, t_.data() + i_, d);
        if (r.ec != std::errc()) return false;
#endif
        out = Json(d);
        return true;
    }

    static void appendUtf8(uint32_t cp, std::string& s) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t& cp) {
        if (i_ + 4 > t_.size()) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char h = t_[i_++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= h - '0';
            else if (h >= 'a' && h <= 'f')
                cp |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                cp |= h - 'A' + 10;
            else
                return false;
        }
        return true;
    }

    bool string(std::string& s) {
        ++i_; // opening quote
        while (i_ < t_.size()) {
            char c = t_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                s += c;
                continue;
            }
            if (i_ >= t_.size()) return false;
            char e = t_[i_++];
            switch (e) {
            case '"':
                s += '"';
                break;
            case '\\':
                s += '\\';
                break;
            case '/':
                s += '/';
                break;
            case 'b':
                s += '\b';
                break;
            case 'f':
                s += '\f';
                break;
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            case 'u': {
                uint32_t cp;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    uint32_t lo;
                    if (!literal("\\u") || !hex4(lo) || lo < 0xDC00 || lo >= 0xE000) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return false;
                }
                appendUtf8(cp, s);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool array(Json& out, int depth) {
        ++i_;
        Json::Array items;
        skipSpace();
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            out = Json(std::move(items));
            return true;
        }
        for (;;) {
            Json v;
            if (!value(v, depth + 1)) return false;
            items.push_back(std::move(v));
            skipSpace();
            if (i_ >= t_.size()) return false;
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == ']') {
                ++i_;
                out = Json(std::move(items));
                return true;
            }
            return false;
        }
    }

    bool object(Json& out, int depth) {
        ++i_;
        Json obj = Json::object();
        skipSpace();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
            out = std::move(obj);
            return true;
        }
        for (;;) {
            skipSpace();
            if (i_ >= t_.size() || t_[i_] != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (i_ >= t_.size() || t_[i_] != ':') return false;
            ++i_;
            Json v;
            if (!value(v, depth + 1)) return false;
            obj.set(std::move(key), std::move(v));
            skipSpace();
            if (i_ >= t_.size()) return false;
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == '}') {
                ++i_;
                out = std::move(obj);
                return true;
            }
            return false;
        }
    }

    std::string_view t_;
    size_t i_ = 0;
};

void dumpValue(const Json& j, std::string& out) {
    if (j.isNull()) {
        out += "null";
    } else if (j.isBool()) {
        out += j.boolean() ? "true" : "false";
    } else if (j.isNumber()) {
        dumpNumber(j.number(), out);
    } else if (j.isString()) {
        dumpString(j.string(), out);
    } else if (j.isArray()) {
        out += '[';
        bool first = true;
        for (const Json& v : j.items()) {
            if (!first) out += ',';
            first = false;
            dumpValue(v, out);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : j.members()) {
            if (!first) out += ',';
            first = false;
            dumpString(k, out);
            out += ':';
            dumpValue(v, out);
        }
        out += '}';
    }
}

} // namespace

Json& Json::set(std::string key, Json value) & {
    if (!isObject()) v_ = Object{};
    auto& o = std::get<Object>(v_);
    for (auto& [k, v] : o) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    o.emplace_back(std::move(key), std::move(value));
    return *this;
}

Json& Json::push(Json value) & {
    if (!isArray()) v_ = Array{};
    std::get<Array>(v_).push_back(std::move(value));
    return *this;
}

const Json* Json::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : std::get<Object>(v_))
        if (k == key) return &v;
    return nullptr;
}

const std::string& Json::string() const {
    return isString() ? std::get<std::string>(v_) : kEmptyString;
}
const Json::Array& Json::items() const {
    return isArray() ? std::get<Array>(v_) : kEmptyArray;
}
const Json::Object& Json::members() const {
    return isObject() ? std::get<Object>(v_) : kEmptyObject;
}

Json::Object Json::takeMembers() {
    if (!isObject()) return {};
    return std::exchange(std::get<Object>(v_), {});
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

void Json::dumpTo(std::string& out) const {
    dumpValue(*this, out);
}

Json Json::parse(std::string_view text, bool* ok) {
    Json out;
    Parser p(text);
    bool good = p.parseDocument(out);
    if (ok) *ok = good;
    return good ? out : Json();
}

} // namespace eng
