// The formal Korean reading of a whole number of won, as cover sheets write a total in words
// ("일십이억삼천사백오십육만칠천팔백구십"). Every place is read with its digit, "일" included, and
// a group of four zeros reads as nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tw {

// `digits`: decimal digits without sign or separators (blanks around them are ignored). At most
// six groups of four digits are read; digits beyond the twenty-fourth from the right are
// dropped. "0" and "" read as "".
inline std::string AmountInWords(std::string_view digits) {
    static constexpr std::array<const char*, 10> kDigit = {"",   "일", "이", "삼", "사",
                                                           "오", "육", "칠", "팔", "구"};
    static constexpr std::array<const char*, 4> kPlace = {"", "십", "백", "천"};
    static constexpr std::array<const char*, 6> kGroup = {"", "만", "억", "조", "경", "해"};

    auto trim = [](std::string_view& t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    };
    std::string_view rest = digits;
    std::string result;
    for (std::size_t g = 0; g < kGroup.size(); ++g) {
        trim(rest);
        if (rest.empty()) break;
        const std::size_t cut = rest.size() > 4 ? rest.size() - 4 : 0;
        const std::string_view group = rest.substr(cut);
        rest = rest.substr(0, cut);
        std::string words;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const char c = group[i];
            if (c < '1' || c > '9') continue; // zero (or no digit) adds nothing
            words += kDigit[std::size_t(c - '0')];
            words += kPlace[group.size() - i - 1];
        }
        if (!words.empty()) result = words + kGroup[g] + result;
    }
    return result;
}

} // namespace tw
