// Formatters for the fields of report forms: how a result-set column's text prints.
#pragma once

#include "base/u_SysLib.h"

#include <string>

namespace tw::reports {

// The number grouped by thousands ("1234.500" -> "1,234.5"); empty when the text is no number.
inline std::string AmountField(const std::string& text) {
    return FormatAmountText(text);
}

// The number as FormatAmountOr prints it, blank for zero.
inline std::string AmountOrBlankField(const std::string& text) {
    return FormatAmountTextOr("", text);
}

} // namespace tw::reports
