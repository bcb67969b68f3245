// The marks by which a statement sheet shows that this program wrote it for this bidder: the
// bracketed registration number, the hidden stamp and the closing line. The exports write them
// and the imports of those sheets compare them, so both take them from here.
#pragma once

#include <string>

namespace tw::bid {

// "[" + 3 + "-" + 2 + "-" + 5 digits "]" of the business registration number. The number is
// read by its digits, so "314-81-12345" and "3148112345" give the same text.
std::string RegistrationText(const std::string& coRegNo);

// "_" + digits 1-4 + ordering organisation + digits 5-7 + organisation + digits 8-10 + "/".
std::string HiddenStamp(const std::string& coRegNo, const std::string& orderOrg);

// The line after the last data row: the registration text and the warning.
std::string ClosingLine(const std::string& coRegNo);

// The column of the hidden stamp; its width is 0.
inline constexpr int kStampColumn = 100;

} // namespace tw::bid
