#pragma once

#include <QString>

#include <optional>
#include <utility>

// What the core gives back from an operation that can fail: its value, or the error
// that says why, in words fit to show the user (a path, the system's reason). The
// names follow std::expected, which this compiler offers only under C++23.
//
//     Result<TSettings> settings = LoadSettings(path);
//     if (!settings)
//         return Fail(settings.error());
//
// Errors are values inside the core; the window and the command line decide how an
// error is shown (a message box, a line on stderr, an exit code).
struct [[nodiscard]] Unexpected
{
    QString Message;
};

// The error half of a Result: `return Fail(tr("..."));`
inline Unexpected Fail(QString message)
{
    return Unexpected{std::move(message)};
}

template <typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Unexpected error) : m_error(std::move(error.Message)) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }

    // Only when has_value().
    T &value() & { return *m_value; }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    T &operator*() & { return *m_value; }
    const T &operator*() const & { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    T value_or(T fallback) const & { return m_value ? *m_value : std::move(fallback); }

    // Empty when has_value().
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Unexpected error) : m_failed(true), m_error(std::move(error.Message)) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

// A Result<void> that succeeded: `return Ok();`
inline Result<void> Ok()
{
    return {};
}
