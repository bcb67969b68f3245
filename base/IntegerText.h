// The platform's text-to-integer conversion used on command-line codes and header columns.
#pragma once

#include <stdexcept>
#include <string>

namespace tw {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Leading blanks, an optional sign, decimal digits (or "$"/"0x" and hex digits) and nothing
// else; anything else, or a value outside 32 bits, raises "'%s' is not a valid integer value".
int StrToInt(const std::string& text);

} // namespace tw
