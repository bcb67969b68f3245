// Proof images: where a stored proof's picture starts, Base64 text in lines, and what a page
// shows for proofs that hold no usable picture.
#include "reports/proof/ProofImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "reports/engine/Fonts.h"

#include <gtest/gtest.h>

namespace tw::reports::proof {
namespace {

// Builds a 40×20 gradient so the JPEG encodes real content. The values x*6 and y*12 stay within 0
// to 255. The progressive flag switches the writer to progressive scans.
std::string JpegBytes(bool progressive = false) {
    QImage picture(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(x * 6, y * 12, 90));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return data.toStdString();
}

// The smallest GIF: one pixel, two colours.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                       "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                       35);

// Base64 of the bytes cut into lines of width characters, each ended by CRLF, including the last.
// The 35 GIF bytes make 48 characters, so width 4 gives 12 lines.
std::string InLines(const std::string& bytes, std::size_t width) {
    const std::string text = QByteArray::fromStdString(bytes).toBase64().toStdString();
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += width)
        lines += text.substr(at, width) + "\r\n";
    return lines;
}

// Offset 7 is the last accepted start of the JPEG, and at 8 or 9 the picture is not found.
TEST(ProofImage, JpegStartsWithinTheFirstEightBytes) {
    const std::string jpeg = JpegBytes();
    ASSERT_GT(jpeg.size(), 100u);
    struct Case {
        std::size_t headerBytes;
        ProofState state;
    };
    for (const Case& c :
         {Case{0, ProofState::Picture}, Case{4, ProofState::Picture}, Case{7, ProofState::Picture},
          Case{8, ProofState::Invalid}, Case{9, ProofState::Invalid}}) {
        SCOPED_TRACE(c.headerBytes);
        // The arguments are whether an image row exists, the type, the stored bytes and the GIF
        // Base64 text, which is empty for JPEG proofs.
        const ProofPicture p = ReadProof(true, "JPG", std::string(c.headerBytes, 'x') + jpeg, "");
        EXPECT_EQ(p.state, c.state);
        if (c.state == ProofState::Picture) {
            EXPECT_EQ(p.bytes, jpeg); // from the start on, the header left behind
            EXPECT_STREQ(p.Extension(), ".JPG");
        }
    }
}

TEST(ProofImage, ProofsWithoutAUsablePictureSayWhy) {
    const std::string jpeg = JpegBytes();
    struct Case {
        const char* what;
        bool hasRow;
        std::string type, bytes, gif;
        ProofState state;
    };
    // The cases accept lower-case type names, trailing zero bytes and progressive JPEG. They
    // reject cut or foreign data, bad Base64 and empty GIF text.
    const Case cases[] = {
        {"no image row", false, "JPG", jpeg, "", ProofState::Empty},
        {"other type", true, "PNG", jpeg, "", ProofState::Unsupported},
        {"type in lower case", true, "jpg", jpeg, "", ProofState::Picture},
        {"bytes after the end", true, "JPG", jpeg + std::string(16, '\0'), "", ProofState::Picture},
        {"progressive JPEG", true, "JPG", JpegBytes(true), "", ProofState::Picture},
        {"shorter than ten bytes", true, "JPG", jpeg.substr(0, 9), "", ProofState::Invalid},
        {"JPEG cut in its header", true, "JPG", jpeg.substr(0, 40), "", ProofState::Invalid},
        {"JPEG cut in its picture", true, "JPG", jpeg.substr(0, jpeg.size() - 20), "",
         ProofState::Invalid},
        {"GIF bytes under the JPG type", true, "JPG", kGif, "", ProofState::Invalid},
        {"Base64 of a wrong length", true, "GIF", "", "R0lGOD", ProofState::Invalid},
        {"Base64 with other characters", true, "GIF", "", "R0lG*DlhAQABAIAA", ProofState::Invalid},
        {"padding inside the text", true, "GIF", "", "R0==R0lG", ProofState::Invalid},
        {"empty GIF text", true, "GIF", "", "", ProofState::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE names the case in any failure of this loop.
        EXPECT_EQ(ReadProof(c.hasRow, c.type, c.bytes, c.gif).state, c.state);
    }
    // Each failed state maps to its own fixed message, and the second argument true picks a
    // different text for Invalid. Picture has an empty message.
    EXPECT_EQ(MessageFor(ProofState::Empty), "비어있는 증빙서류 이미지 입니다.");
    EXPECT_EQ(MessageFor(ProofState::Unsupported), "본 증빙서류는 출력을 지원하지 않습니다.");
    EXPECT_EQ(MessageFor(ProofState::Invalid), "올바르지 않은 이미지 파일입니다.");
    EXPECT_EQ(MessageFor(ProofState::Invalid, true),
              "출력할 수 없는 올바르지 않은 증빙서류 이미지 입니다.");
    EXPECT_EQ(MessageFor(ProofState::Picture), "");
}

TEST(ProofImage, GifFromBase64InLines) {
    // Line widths 4, 8 and 76 all decode to the same bytes.
    for (std::size_t width : {4u, 8u, 76u}) {
        SCOPED_TRACE(width);
        const ProofPicture p = ReadProof(true, "GIF", "", InLines(kGif, width));
        EXPECT_EQ(p.state, ProofState::Picture);
        EXPECT_EQ(p.bytes, kGif);
        EXPECT_STREQ(p.Extension(), ".GIF");
    }
    // One and two padding characters.
    EXPECT_EQ(DecodeBase64Lines("YQ=="), std::optional<std::string>("a"));
    EXPECT_EQ(DecodeBase64Lines("YWI=\n"), std::optional<std::string>("ab"));
    EXPECT_EQ(DecodeBase64Lines("YWJj"), std::optional<std::string>("abc"));
    // Three padding characters in one group are rejected.
    EXPECT_EQ(DecodeBase64Lines("Y==="), std::nullopt);
}

} // namespace
} // namespace tw::reports::proof

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // EnsureGui runs after gtest has taken its flags and before any test.
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
