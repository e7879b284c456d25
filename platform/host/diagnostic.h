#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quinzelot {

// What is wrong with something given from outside (the command line, a script, a recording):
// where it is, when that is known ("FILE:LINE", or an option), and what is wrong.
struct Diagnostic {
    std::string where;
    std::string problem;

    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// "where: problem", or the problem alone where the place is not known: the line a user sees
// after the program's name.
inline std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.where.empty() ? diagnostic.problem
                                    : diagnostic.where + ": " + diagnostic.problem;
}

// A value read from outside input, or the one diagnostic that says why there is none.
template <typename T>
class Checked {
  public:
    // Implicit, so that a reader returns either a value or a Diagnostic.
    Checked(T value) : m_outcome(std::move(value)) {}
    Checked(Diagnostic diagnostic) : m_outcome(std::move(diagnostic)) {}
    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    const T& value() const& { return std::get<T>(m_outcome); }
    T& value() & { return std::get<T>(m_outcome); }
    // Of a Checked that is going away: moved out, for values that cannot be copied.
    T value() && { return std::get<T>(std::move(m_outcome)); }
    const Diagnostic& diagnostic() const { return std::get<Diagnostic>(m_outcome); }

  private:
    std::variant<T, Diagnostic> m_outcome;
};

}  // namespace quinzelot
