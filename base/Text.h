// Small text helpers every layer above uses; texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// Blanks as the platform's trimming sees them: every control character and the space.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The text without the blanks at both ends, as a view into it.
inline std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The text without the blanks at both ends.
inline std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
}

} // namespace tw
