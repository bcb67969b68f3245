#pragma once
// Whether a value is one of a set of codes (organisations, judge ways, item kinds).
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tw {

inline bool OneOf(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
inline bool OneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
inline bool OneOf(int value, const std::vector<int>& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
inline bool OneOf(std::string_view value, const std::vector<std::string_view>& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

} // namespace tw
