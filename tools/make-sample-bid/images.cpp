#include "images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace sample {

Rgb QuadPicture::At(int x, int y) const {
    return quadrant[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

namespace {

void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void Put16Le(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// --- JPEG -------------------------------------------------------------------------------
// Every 8x8 block of the picture is flat, so each block needs only its DC coefficient and an
// end-of-block code. Quantisation is 1 everywhere, which keeps the colours exact up to
// rounding.

// DC difference categories 0 to 11 with the usual luminance code lengths.
constexpr std::array<std::uint8_t, 16> kDcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 12> kDcValues = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The AC table holds only end-of-block, as a one-bit code.
constexpr std::array<std::uint8_t, 16> kAcBits = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 1> kAcValues = {0x00};

struct HuffCode {
    std::uint16_t code = 0;
    int length = 0;
};

// Canonical codes from the counts per length, indexed by symbol.
std::array<HuffCode, 256> CanonicalCodes(const std::array<std::uint8_t, 16>& bits,
                                         const std::uint8_t* values) {
    std::array<HuffCode, 256> codes{};
    std::uint16_t code = 0;
    std::size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < bits[length - 1]; ++i) codes[values[k++]] = {code++, length};
        code = static_cast<std::uint16_t>(code << 1);
    }
    return codes;
}

class JpegBitWriter {
public:
    explicit JpegBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((bits >> i) & 1));
            if (++used_ == 8) Flush();
        }
    }
    // Pads the last byte with one bits.
    void Finish() {
        while (used_ != 0) Put(1, 1);
    }

private:
    void Flush() {
        out_.push_back(acc_);
        if (acc_ == 0xFF) out_.push_back(0x00); // byte stuffing
        acc_ = 0;
        used_ = 0;
    }
    std::vector<std::uint8_t>& out_;
    std::uint8_t acc_ = 0;
    int used_ = 0;
};

void PutHuffmanTable(std::vector<std::uint8_t>& out, int classAndId,
                     const std::array<std::uint8_t, 16>& bits, const std::uint8_t* values,
                     std::size_t count) {
    out.push_back(0xFF);
    out.push_back(0xC4);
    Put16(out, static_cast<int>(2 + 1 + 16 + count));
    out.push_back(static_cast<std::uint8_t>(classAndId));
    out.insert(out.end(), bits.begin(), bits.end());
    out.insert(out.end(), values, values + count);
}

std::array<int, 3> ToYCbCr(Rgb c) {
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double cb = -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 128.0;
    const double cr = 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 128.0;
    auto clamp = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    return {clamp(y), clamp(cb), clamp(cr)};
}

// --- GIF --------------------------------------------------------------------------------
// LZW with a minimum code size of 2: a clear code before every pair of pixels keeps the code
// width at 3 bits, so the stream stays valid without a string table.

class GifBitWriter {
public:
    void Put(unsigned code, int width) {
        for (int i = 0; i < width; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((code >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(1u << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const QuadPicture& picture) {
    if (picture.width % 16 || picture.height % 16 || picture.width <= 0 || picture.height <= 0)
        throw std::invalid_argument("picture sides must be multiples of 16");
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    // APP0: JFIF 1.01, no density unit, no thumbnail.
    out.insert(out.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00,
                           0x01, 0x00, 0x01, 0x00, 0x00});
    // DQT: table 0, 8-bit, all ones.
    out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.insert(out.end(), 64, 0x01);
    // SOF0: 8-bit samples, three components without subsampling, all on table 0.
    out.insert(out.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08});
    Put16(out, picture.height);
    Put16(out, picture.width);
    out.insert(out.end(), {0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00});
    PutHuffmanTable(out, 0x00, kDcBits, kDcValues.data(), kDcValues.size());
    PutHuffmanTable(out, 0x10, kAcBits, kAcValues.data(), kAcValues.size());
    // SOS: three components, DC and AC table 0 each, full spectral range.
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00,
                           0x3F, 0x00});

    const auto dcCodes = CanonicalCodes(kDcBits, kDcValues.data());
    const auto acCodes = CanonicalCodes(kAcBits, kAcValues.data());
    JpegBitWriter bits(out);
    std::array<int, 3> predictor{0, 0, 0};
    for (int by = 0; by < picture.height / 8; ++by) {
        for (int bx = 0; bx < picture.width / 8; ++bx) {
            const auto ycc = ToYCbCr(picture.At(bx * 8, by * 8));
            for (int c = 0; c < 3; ++c) {
                // A flat block of level s has the DC coefficient 8 * (s - 128).
                const int dc = 8 * (ycc[c] - 128);
                const int diff = dc - predictor[c];
                predictor[c] = dc;
                int magnitude = diff < 0 ? -diff : diff;
                int category = 0;
                while (magnitude) {
                    ++category;
                    magnitude >>= 1;
                }
                bits.Put(dcCodes[category].code, dcCodes[category].length);
                if (category) {
                    const int extra = diff >= 0 ? diff : diff + (1 << category) - 1;
                    bits.Put(static_cast<std::uint32_t>(extra), category);
                }
                bits.Put(acCodes[0x00].code, acCodes[0x00].length);
            }
        }
    }
    bits.Finish();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::vector<std::uint8_t> EncodeGif(const QuadPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 0xFFFF ||
        picture.height > 0xFFFF)
        throw std::invalid_argument("bad picture size");
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16Le(out, picture.width);
    Put16Le(out, picture.height);
    // Global colour table of 4 entries, 2 bits of colour resolution.
    out.insert(out.end(), {0x91, 0x00, 0x00});
    for (const Rgb& c : picture.quadrant) out.insert(out.end(), {c.r, c.g, c.b});
    // Image descriptor covering the whole screen, no local table, not interlaced.
    out.push_back(0x2C);
    Put16Le(out, 0);
    Put16Le(out, 0);
    Put16Le(out, picture.width);
    Put16Le(out, picture.height);
    out.push_back(0x00);

    constexpr unsigned kClear = 4;
    constexpr unsigned kEnd = 5;
    constexpr int kWidth = 3;
    out.push_back(2); // minimum code size
    GifBitWriter bits;
    int sinceClear = 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (sinceClear == 2) {
                bits.Put(kClear, kWidth);
                sinceClear = 0;
            }
            bits.Put(static_cast<unsigned>((y >= picture.height / 2 ? 2 : 0) +
                                           (x >= picture.width / 2 ? 1 : 0)),
                     kWidth);
            ++sinceClear;
        }
    }
    bits.Put(kEnd, kWidth);
    const auto& data = bits.Bytes();
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
    out.push_back(0x00); // block terminator
    out.push_back(0x3B); // trailer
    return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes, std::size_t lineLength) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
        plain += kAlphabet[(n >> 18) & 63];
        plain += kAlphabet[(n >> 12) & 63];
        plain += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        plain += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    if (lineLength == 0) return plain;
    std::string lines;
    for (std::size_t pos = 0; pos < plain.size(); pos += lineLength) {
        if (pos) lines += "\r\n";
        lines += plain.substr(pos, lineLength);
    }
    return lines;
}

} // namespace sample
