#pragma once
// The result shape for new code that can fail: a value, or the text of why there is none. Shaped like the wire
// codec's decoded result (ok, value, error), without its wire-only parts. [[nodiscard]]: a caller that drops a
// Result drops a failure, and the compiler says so.
//
//   Result<Layout> ReadLayout(std::string_view name) {
//       auto bytes = Files::Read(PathOf(name));
//       if (!bytes) return Failure("UI: no layout '" + std::string(name) + "'");
//       return Parse(*bytes);                          // a Layout, or a Failure from below
//   }
//   auto layout = ReadLayout("title");
//   if (!layout) Log::Error(layout.Error());
//   else Show(*layout);
//
// Result<void> (written Result<>) reports success or failure only. The error text follows the log's form
// ("Subsystem: what failed"), so it can be logged as it is; it never holds a secret.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace plotwave::platform {

// Why an operation failed; converts to a failed Result of any type.
struct Failure {
    explicit Failure(std::string why) : text(std::move(why)) {}
    std::string text;
};

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    Result(Failure failure) : error_(std::move(failure.text)) {}  // NOLINT: so is a failure, the other way

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The value; only when Ok().
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, or `fallback` on failure.
    T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

    // Why it failed; empty when Ok().
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;  // success
    Result(Failure failure) : ok_(false), error_(std::move(failure.text)) {}  // NOLINT: a failure

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& Error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

}  // namespace plotwave::platform
