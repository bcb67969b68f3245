#pragma once
// Proof images of an evidence database: how a stored proof becomes the picture on its page (or
// the message shown instead), shared by the reason-paper documents, the evidence reports, the
// proof pages and the job that saves the proofs as files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw::reports::proof {

inline constexpr const char* kEmptyProofText = "비어있는 증빙서류 이미지 입니다.";
inline constexpr const char* kUnsupportedProofText = "본 증빙서류는 출력을 지원하지 않습니다.";
inline constexpr const char* kInvalidProofText = "올바르지 않은 이미지 파일입니다.";
// The evidence report words the invalid case its own way.
inline constexpr const char* kInvalidEvidenceText =
    "출력할 수 없는 올바르지 않은 증빙서류 이미지 입니다.";

enum class ProofState {
    Picture,     // `bytes` hold a decodable image
    Empty,       // no image row
    Unsupported, // a type other than JPG or GIF
    Invalid,     // too short, no image start, bad Base64, or bytes that do not decode
};

enum class ProofFormat { Jpeg, Gif };

struct ProofPicture {
    ProofState state = ProofState::Empty;
    ProofFormat format = ProofFormat::Jpeg;
    std::string bytes;             // the encoded image from its first byte on
    const char* Extension() const; // ".JPG" or ".GIF"
};

// What one `Bid_Proof` row shows. `hasRow` is false when the proof has no image row; `imageType`
// is `BP_ImageType`, `jpegBytes` `BP_Image`, `gifText` `BP_ImageGIF`.
ProofPicture ReadProof(bool hasRow, std::string_view imageType, std::string_view jpegBytes,
                       std::string_view gifText);

// The message a page shows for a state other than Picture (empty for Picture).
std::string MessageFor(ProofState state, bool evidenceReport = false);

// Position of a JPEG start (FF D8 FF) or the text "GIF" at one of the first eight bytes, or npos.
// Fewer than ten bytes never hold an image.
std::size_t FindImageStart(std::string_view bytes);

// Base64 (RFC 4648 alphabet, "=" padding) with its line breaks removed; nothing for a text whose
// length is not a multiple of four or that holds other characters.
std::optional<std::string> DecodeBase64Lines(std::string_view text);

} // namespace tw::reports::proof
