/*
 * Converts text between UTF-8, UTF-16, Latin-1 and Windows code pages. Code pages go through a
 * short-lived Iconv wrapper whose Convert loop writes a replacement for each sequence the target
 * rejects. UTF-16 and Latin-1 are converted by hand with DecodeUtf8 and AppendUtf8. Cp949Length
 * and CodePageToUtf8 return pure ASCII without opening an iconv descriptor.
 */
#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace tw::codepage {
namespace {

std::size_t Utf8SeqLen(unsigned char c);

// One iconv descriptor per call: conversions are rare and short, and this keeps
// the helpers free of shared state.
class Iconv {
public:
    // iconv_open signals failure with (iconv_t)-1, not null. Throwing here means the destructor
    // never closes a descriptor that failed to open.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw EConversionError(std::string("code page not available: ") + from + " -> " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts, writing `replacement` for each input sequence the target cannot take.
    // An invalid or unconvertible sequence is dropped: one whole UTF-8 sequence when the
    // input is UTF-8, one byte otherwise.
    std::string Convert(std::string_view in, std::string_view replacement, bool utf8Input) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        char buf[4096];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            // iconv advances src and dst as it goes, so dst - buf is this pass's output even when
            // the call stops on an error.
            std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (rc == static_cast<std::size_t>(-1)) {
                // E2BIG only means the buffer is full. Its contents are already appended, so the
                // loop simply refills it.
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
                out.append(replacement);
                // src points at the offending sequence. For UTF-8 input its lead byte gives the
                // sequence's length, so one replacement stands for a whole character rather than
                // for each of its bytes.
                std::size_t n = utf8Input ? Utf8SeqLen(static_cast<unsigned char>(*src)) : 1;
                // This handles a sequence truncated at the end. With E3 82 as the last two bytes,
                // n = 3 is clamped to 2, which empties the input and ends the loop.
                n = std::min(n, srcLeft);
                src += n;
                srcLeft -= n;
                // Null arguments return the descriptor to its initial shift state.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

// The length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
// gives 3 and 11110xxx gives 4. Any other byte gives 1.
std::size_t Utf8SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// For example, U+00E9 gives 0xC0 | (0xE9 >> 6) = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes UTF-8 leniently: malformed bytes become U+FFFD, one byte at a time.
template <typename Sink> void DecodeUtf8(std::string_view s, Sink sink) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = Utf8SeqLen(c);
        char32_t cp;
        // A multibyte sequence is taken only when all its bytes are present, and a single byte
        // only when it is ASCII, so stray continuation bytes fail.
        bool ok = i + n <= s.size() && (n > 1 || c < 0x80);
        if (ok) {
            // The lead byte's payload bits seed the value and each continuation byte adds six
            // more: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
            for (std::size_t k = 1; k < n && ok; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Surrogates and values past U+10FFFF fail, so Utf8ToUtf16 never receives a lone
            // surrogate.
            if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        }
        if (!ok) {
            sink(U'\uFFFD');
            ++i;
        } else {
            sink(cp);
            i += n;
        }
    }
}

// Any code page not listed here, 1252 included, maps to CP1252.
const char* IconvName(int codePage) {
    switch (codePage) {
    case 949: return "CP949";
    case 932: return "CP932";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 437: return "CP437";
    case 850: return "CP850";
    case 10000: return "MACINTOSH";
    default: return "CP1252";
    }
}

} // namespace

std::string Utf8ToCp949(std::string_view utf8) {
    Iconv cv("CP949", "UTF-8");
    return cv.Convert(utf8, "?", true);
}

std::string Cp949ToUtf8(std::string_view cp949) {
    Iconv cv("UTF-8", "CP949");
    return cv.Convert(cp949, "\xEF\xBF\xBD", false);
}

std::size_t Cp949Length(std::string_view utf8) {
    // Characters that CP949 cannot hold count as '?', one byte.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII bytes take one byte each in CP949, so only text with higher bytes needs the real
    // conversion to be counted.
    return ascii ? utf8.size() : Utf8ToCp949(utf8).size();
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
    // These three code pages are read as Latin-1, with byte 0xnn becoming U+00nn. 65001 is already
    // UTF-8.
    if (codePage == 1200 || codePage == 21010 || codePage == 28591) return Latin1ToUtf8(bytes);
    if (codePage == 65001) return std::string(bytes);
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Pure ASCII is copied without opening a descriptor, whatever the code page.
    if (ascii) return std::string(bytes);
    Iconv cv("UTF-8", IconvName(codePage));
    return cv.Convert(bytes, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
    if (codePage == 949) return Utf8ToCp949(utf8);
    Iconv cv(IconvName(codePage), "UTF-8");
    return cv.Convert(utf8, "?", true);
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Bytes pair up little-endian, so 41 00 gives U+0041. An odd final byte is left unread.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return Utf16ToUtf8(units);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    DecodeUtf8(utf8, [&](char32_t cp) {
        // For example, U+1F600 minus 0x10000 is 0xF600, which splits into D800 + 0x3D = D83D and
        // DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

} // namespace tw::codepage
