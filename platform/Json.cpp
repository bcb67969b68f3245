/*
 * Writes JSON text by hand. Quote checks the input one UTF-8 sequence at a time, copying valid
 * multi-byte sequences unchanged and escaping single bytes where JSON needs it. Object appends
 * "key":value pairs to a body string, and Text closes it. The opening brace is written with the
 * first key, so an object with no fields has an empty body until Text turns it into {}.
 */
#include "platform/Json.h"

namespace tw::json {

namespace {

// Length of the valid UTF-8 sequence at the start of s, or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
    // s must not be empty; Quote only calls this while text remains.
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    unsigned min = 0;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid.
    if (s.size() < len) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // For E2 82 AC this gives cp 0x20AC, which is at least 0x800, so the length is 3.
    unsigned cp = b0 & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not valid UTF-8.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return len;
}

} // namespace

std::string Quote(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        const std::size_t len = Utf8SequenceLength(text);
        // Only one bad byte is replaced and skipped, so decoding picks up again at the next byte.
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
            continue;
        }
        if (len > 1) {
            out.append(text.substr(0, len));
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        text.remove_prefix(len);
    }
    out += '"';
    return out;
}

void Object::Key(std::string_view key) {
    // Every field after the first is preceded by a comma.
    body_ += body_.empty() ? "{" : ",";
    body_ += Quote(key);
    body_ += ':';
}

Object& Object::Add(std::string_view key, std::string_view value) {
    Key(key);
    body_ += Quote(value);
    return *this;
}

Object& Object::Add(std::string_view key, std::int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

Object& Object::Add(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

} // namespace tw::json
