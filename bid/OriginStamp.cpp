/*
 * Builds the three origin marks of a statement sheet from the digits of a business registration
 * number, so separators in the stored number never change a mark; a number with fewer than ten
 * digits gives shorter pieces instead of failing.
 */
#include "bid/OriginStamp.h"

namespace tw::bid {

namespace {

std::string Digits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// Characters `from` (1-based) to `to` of a text, as far as it reaches.
std::string Chars(const std::string& text, std::size_t from, std::size_t to) {
    // A piece past the last digit is empty: "12345" gives "[123-45-]".
    if (from > text.size()) return {};
    return text.substr(from - 1, to - from + 1);
}

} // namespace

std::string RegistrationText(const std::string& coRegNo) {
    const std::string r = Digits(coRegNo);
    return "[" + Chars(r, 1, 3) + "-" + Chars(r, 4, 5) + "-" + Chars(r, 6, 10) + "]";
}

std::string HiddenStamp(const std::string& coRegNo, const std::string& orderOrg) {
    const std::string r = Digits(coRegNo);
    return "_" + Chars(r, 1, 4) + orderOrg + Chars(r, 5, 7) + orderOrg + Chars(r, 8, 10) + "/";
}

std::string ClosingLine(const std::string& coRegNo) {
    return RegistrationText(coRegNo) +
           " *** 반드시 발주기관에서 배포된 프로그램으로 내보낸 엑셀로 작성해야 합니다!!";
}

} // namespace tw::bid
