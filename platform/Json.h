// A minimal JSON writer for the transcript: one flat object per line, written in the order the
// fields were added. Texts are UTF-8; every control character is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::json {

// The JSON string literal for a UTF-8 text, quotes included. Invalid UTF-8 becomes U+FFFD so the
// line stays valid JSON whatever bytes a caller passes.
std::string Quote(std::string_view text);

// A flat JSON object built field by field.
class Object {
public:
    Object& Add(std::string_view key, std::string_view value);
    Object& Add(std::string_view key, const char* value) {
        return Add(key, std::string_view(value));
    }
    Object& Add(std::string_view key, const std::string& value) {
        return Add(key, std::string_view(value));
    }
    Object& Add(std::string_view key, std::int64_t value);
    Object& Add(std::string_view key, int value) { return Add(key, std::int64_t{value}); }
    Object& Add(std::string_view key, bool value);
    // The object text, e.g. {"event":"error","message":"x"}.
    std::string Text() const { return body_.empty() ? "{}" : body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_;
};

} // namespace tw::json
