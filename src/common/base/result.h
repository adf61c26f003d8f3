#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tw {

// The outcome of an operation that can fail in normal use (a file not there, a
// refused write): a value, or the text that says why there is none. Failures
// that end the operation for the user travel as PlatformError instead.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    static Result failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Why there is no value; empty on success.
    const std::string& error() const
    {
        static const std::string none;
        return ok() ? none : std::get<1>(m_state);
    }

private:
    template <size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& v) : m_state(index, std::forward<V>(v)) {}
    std::variant<T, std::string> m_state;
};

// The value of a Result<void>: success carries nothing.
struct Done {};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Done) {}
    static Result failure(std::string error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const
    {
        static const std::string none;
        return m_error ? *m_error : none;
    }

private:
    std::optional<std::string> m_error;
};

} // namespace tw
