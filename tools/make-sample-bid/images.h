// Small real images for proof documents, built byte by byte: a baseline JPEG and a GIF89a of
// the same four-colour picture, and the Base64 text form in which bid databases keep GIFs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

struct Rgb {
    std::uint8_t r, g, b;
};

// A picture of four flat quadrants; sides are multiples of 16.
struct QuadPicture {
    int width = 16;
    int height = 16;
    Rgb quadrant[4]; // top left, top right, bottom left, bottom right
    Rgb At(int x, int y) const;
};

std::vector<std::uint8_t> EncodeJpeg(const QuadPicture& picture);
std::vector<std::uint8_t> EncodeGif(const QuadPicture& picture);

// Base64 (RFC 4648 alphabet, "=" padding), broken into lines of lineLength characters with
// CR LF between them; lineLength 0 gives one line.
std::string Base64(const std::vector<std::uint8_t>& bytes, std::size_t lineLength);

} // namespace sample
