#pragma once
// A small JSON value with ordered object keys, for event lines and tree dumps.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class Json {
  public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() : v_(nullptr) {}
    Json(std::nullptr_t) : v_(nullptr) {}
    Json(bool b) : v_(b) {}
    Json(int i) : v_(static_cast<double>(i)) {}
    Json(unsigned i) : v_(static_cast<double>(i)) {}
    Json(long i) : v_(static_cast<double>(i)) {}
    Json(long long i) : v_(static_cast<double>(i)) {}
    Json(unsigned long i) : v_(static_cast<double>(i)) {}
    Json(float d) : v_(static_cast<double>(d)) {}
    Json(double d) : v_(d) {}
    Json(const char* s) : v_(std::string(s)) {}
    Json(std::string s) : v_(std::move(s)) {}
    Json(std::string_view s) : v_(std::string(s)) {}
    Json(Array a) : v_(std::move(a)) {}
    Json(Object o) : v_(std::move(o)) {}
    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    // Object: sets (or replaces) a key, keeping first-insertion order. Returns *this, as
    // an rvalue when called on one, so that a chain on a temporary
    // (`emit("x", Json::object().set(...).set(...))`) moves the result, not copies it.
    Json& set(std::string key, Json value) &;
    Json&& set(std::string key, Json value) && {
        return std::move(set(std::move(key), std::move(value)));
    }
    // Array: appends.
    Json& push(Json value) &;
    Json&& push(Json value) && { return std::move(push(std::move(value))); }
    // Object lookup; null Json if absent or not an object.
    const Json* find(std::string_view key) const;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v_); }
    bool isObject() const { return std::holds_alternative<Object>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    double number() const { return isNumber() ? std::get<double>(v_) : 0; }
    bool boolean() const { return isBool() && std::get<bool>(v_); }
    const std::string& string() const;
    const Array& items() const;
    const Object& members() const;
    // Object: moves the members out, leaving it empty (nothing for other kinds).
    Object takeMembers();

    // Compact one-line text; numbers print as integers when whole, else up to 6 decimals.
    std::string dump() const;
    // The same text appended to `out` (a reused buffer spares an allocation a line).
    void dumpTo(std::string& out) const;
    // Parses JSON text; nullopt-like null Json and `ok` false on error.
    static Json parse(std::string_view text, bool* ok = nullptr);

  private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

} // namespace eng
