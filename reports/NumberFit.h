// Whether a printed number surely fits its cell, told without measuring it. The statements
// measure every number of every row to shrink the few that are too wide; a number of n
// characters is never wider than n times the widest character it may hold plus n - 1 times the
// largest kerning of a pair of them, and most numbers are narrower than their cell by far.
#pragma once

#include "reports/engine/Fonts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw::reports {

class TNumberWidths {
public:
    // The characters a formatted number holds.
    static constexpr std::string_view kCharacters = "0123456789,.-";

    explicit TNumberWidths(const report::Font& font) : font_(font) {
        for (const char a : kCharacters) {
            const double wa = report::TextWidth(font, std::string_view(&a, 1));
            widest_ = std::max(widest_, wa);
            for (const char b : kCharacters) {
                const char pair[2] = {a, b};
                const double kerning = report::TextWidth(font, std::string_view(pair, 2)) - wa -
                                       report::TextWidth(font, std::string_view(&b, 1));
                kerning_ = std::max(kerning_, kerning);
            }
        }
    }

    const report::Font& Font() const { return font_; }

    // True when the text is made of those characters only and is surely no wider than `width`
    // (mm) in the font; false when it may be wider, or holds anything else.
    bool SurelyFits(std::string_view text, double width) const {
        if (text.size() > kCharacters.size() * 4) return false; // no formatted number is longer
        for (const char c : text)
            if (!((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-')) return false;
        const auto n = static_cast<double>(text.size());
        // The margin covers the rounding of the widths measured in millimetres.
        return n * widest_ + std::max(0.0, n - 1) * kerning_ + 1e-6 <= width;
    }

private:
    report::Font font_;
    double widest_ = 0;  // mm
    double kerning_ = 0; // mm, 0 where no pair is drawn further apart
};

// The widths of a font's number characters, measured once for the process.
inline const TNumberWidths& NumberWidthsOf(const report::Font& font) {
    static std::vector<std::unique_ptr<TNumberWidths>> known;
    for (const auto& w : known)
        if (w->Font() == font) return *w;
    known.push_back(std::make_unique<TNumberWidths>(font));
    return *known.back();
}

} // namespace tw::reports
