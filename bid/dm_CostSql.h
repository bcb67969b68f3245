// SQL pieces shared by the cost-row builders.
#pragma once

#include <string>

namespace tw::bid {

// A product cut to a whole number the way the host computes it: SQLite's text form of the
// value, its first 16 characters, read as an integer (so exponent forms keep their leading
// digits only).
inline std::string CutAmount(const std::string& product) {
    return "CAST(SUBSTR(CAST(" + product + " AS TEXT), 1, 16) AS INTEGER)";
}

} // namespace tw::bid
