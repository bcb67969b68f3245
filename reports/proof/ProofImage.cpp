#include "reports/proof/ProofImage.h"

#include "reports/engine/Report.h"

#include <algorithm>
#include <array>

namespace tw::reports::proof {
namespace {

// Whether the bytes decode in the named format. A small decode tells as much as a full one
// and keeps a scan of any size within memory.
bool Decodes(const std::string& bytes, const char* format) {
    return !report::DecodeImage(bytes, QSize(64, 64), format).isNull();
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Whether a JPEG runs to its end marker. A cut-off file still decodes (the missing part grey),
// so the marker structure is walked: segments by their lengths, scan data up to the next marker.
bool JpegComplete(std::string_view b) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
    std::size_t pos = 2;
    while (pos + 1 < b.size()) {
        if (at(pos) != 0xFF) return false;
        const unsigned char marker = at(pos + 1);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (pos + 3 >= b.size()) return false;
        const std::size_t length = (std::size_t(at(pos + 2)) << 8) | at(pos + 3);
        if (length < 2 || pos + 2 + length > b.size()) return false;
        pos += 2 + length;
        if (marker != 0xDA) continue;
        // Scan data: a 0xFF is followed by 0x00 (a stuffed byte) or a restart marker; anything
        // else starts the next marker.
        while (pos + 1 < b.size()) {
            if (at(pos) == 0xFF) {
                const unsigned char next = at(pos + 1);
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
                pos += 2;
            } else {
                ++pos;
            }
        }
    }
    return false;
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

const char* ProofPicture::Extension() const {
    return format == ProofFormat::Gif ? ".GIF" : ".JPG";
}

std::size_t FindImageStart(std::string_view bytes) {
    if (bytes.size() < 10) return std::string_view::npos;
    for (std::size_t at = 0; at < 8; ++at) {
        const std::string_view rest = bytes.substr(at);
        if (rest.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3) || rest.substr(0, 3) == "GIF")
            return at;
    }
    return std::string_view::npos;
}

std::optional<std::string> DecodeBase64Lines(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') compact.push_back(c);
    if (compact.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(compact.size() / 4 * 3);
    for (std::size_t at = 0; at < compact.size(); at += 4) {
        std::array<int, 4> v{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(compact[at + k]);
            if (c == '=') {
                // Padding only in the last group, and only at its end.
                if (at + 4 != compact.size() || k < 2) return std::nullopt;
                ++padding;
                v[k] = 0;
            } else {
                if (padding > 0) return std::nullopt;
                v[k] = Base64Value(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        const unsigned triple = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) |
                                (unsigned(v[2]) << 6) | unsigned(v[3]);
        out.push_back(static_cast<char>((triple >> 16) & 0xFF));
        if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
    }
    return out;
}

ProofPicture ReadProof(bool hasRow, std::string_view imageType, std::string_view jpegBytes,
                       std::string_view gifText) {
    ProofPicture picture;
    if (!hasRow) return picture;
    const std::string type = UpperAscii(imageType);
    if (type == "JPG") {
        picture.format = ProofFormat::Jpeg;
        const std::size_t start = FindImageStart(jpegBytes);
        picture.state = ProofState::Invalid;
        if (start == std::string_view::npos) return picture;
        std::string bytes(jpegBytes.substr(start));
        // Loaded as a JPEG: a GIF start under the JPG type or a cut-off file is refused.
        if (!JpegComplete(bytes) || !Decodes(bytes, "JPEG")) return picture;
        picture.bytes = std::move(bytes);
        picture.state = ProofState::Picture;
        return picture;
    }
    if (type == "GIF") {
        picture.format = ProofFormat::Gif;
        picture.state = ProofState::Invalid;
        // Decoded in memory: no temporary file.
        std::optional<std::string> bytes = DecodeBase64Lines(gifText);
        if (!bytes || bytes->empty() || !Decodes(*bytes, "GIF")) return picture;
        picture.bytes = std::move(*bytes);
        picture.state = ProofState::Picture;
        return picture;
    }
    picture.state = ProofState::Unsupported;
    return picture;
}

std::string MessageFor(ProofState state, bool evidenceReport) {
    switch (state) {
    case ProofState::Picture:
        return {};
    case ProofState::Empty:
        return kEmptyProofText;
    case ProofState::Unsupported:
        return kUnsupportedProofText;
    case ProofState::Invalid:
        return evidenceReport ? kInvalidEvidenceText : kInvalidProofText;
    }
    return {};
}

} // namespace tw::reports::proof
