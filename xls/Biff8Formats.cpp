// Records of fonts, number formats, cell formats, styles and the palette.
#include "xls/Biff8Records.h"

namespace tw::xls::biff8 {

// One font; collection index 4 is never written.
void WriteFont(TBiffBuffer& b, const TXFont& font, bool unicode) {
    static constexpr std::uint8_t kUnderline[] = {0x00, 0x01, 0x02, 0x21, 0x22};
    const TEncodedText name = EncodeText(font.Name, unicode, 255);
    // Bit 0 repeats the bold weight for readers that look only at the option word.
    std::uint16_t options = font.Style.Has(xfsBold) ? 0x0001 : 0;
    if (font.Style.Has(xfsItalic)) options |= 0x0002;
    if (font.Style.Has(xfsStrikeOut)) options |= 0x0008;
    const std::int32_t twips = font.Size * 20;
    b.Begin(biff::kFont);
    b.U16(static_cast<std::uint16_t>(twips < 0 ? 0 : twips > 0xFFFF ? 0xFFFF : twips));
    b.U16(options);
    b.U16(font.Color);
    b.U16(font.Style.Has(xfsBold) ? 700 : 400);
    b.U16(font.SubSuperScript);
    b.U8(font.Underline <= xulDoubleAccount ? kUnderline[font.Underline] : 0);
    b.U8(0);
    b.U8(font.Charset);
    b.U8(0);
    b.U8(static_cast<std::uint8_t>(name.Count));
    b.U8(name.Wide ? 1 : 0);
    b.Raw(name.Bytes);
    b.End();
}

// A number format string and its index.
void WriteFormat(TBiffBuffer& b, int index, std::string_view format) {
    const TEncodedText text = EncodeText(format, false, 255);
    b.Begin(biff::kFormat);
    b.U16(static_cast<std::uint16_t>(index));
    b.U16(static_cast<std::uint16_t>(text.Count));
    b.U8(text.Wide ? 1 : 0);
    b.Raw(text.Bytes);
    b.End();
}

// One cell or style format.
void WriteXF(TBiffBuffer& b, std::uint16_t font, std::uint16_t format, const TXFImage& image) {
    b.Begin(biff::kXF);
    b.U16(font);
    b.U16(format);
    b.U16(image.Protection);
    b.U16(image.Alignment);
    b.U16(image.Indent);
    b.U16(image.BorderStyle);
    b.U16(image.BorderColor);
    b.U32(image.BorderPattern);
    b.U16(image.FillColor);
    b.End();
}

// The 15 style XFs, the default cell XF 15 and the style XFs 16..20 of the built-in styles.
void WriteDefaultXFs(TBiffBuffer& b) {
    TXFImage style;
    style.Protection = 0xFFF5;
    style.Alignment = 0x0020;
    style.BorderColor = 0;
    style.BorderPattern = 0;
    style.FillColor = 0x20C0;
    for (int xf = 0; xf <= 20; ++xf) {
        TXFImage image = style;
        std::uint16_t font = 0;
        std::uint16_t format = 0;
        if (xf >= 1 && xf <= 14) image.Indent = 0xF400;
        if (xf == 1 || xf == 2) font = 1;
        if (xf == 3 || xf == 4) font = 2;
        if (xf == 15) image.Protection = 0x0001;
        static constexpr std::uint16_t kStyleFormats[] = {42, 43, 44, 45, 9};
        if (xf >= 16) format = kStyleFormats[xf - 16];
        WriteXF(b, font, format, image);
    }
}

// A built-in style bound to a style XF.
void WriteStyle(TBiffBuffer& b, const TStyleRecord& style) {
    b.Begin(biff::kStyle);
    b.U16(style.XF);
    b.U8(style.BuiltIn);
    b.U8(style.Level);
    b.End();
}

// Comma, Comma [0], Currency, Currency [0], Normal and Percent.
void WriteBuiltInStyles(TBiffBuffer& b) {
    static constexpr TStyleRecord kStyles[] = {{0x8010, 3, 0xFF}, {0x8011, 6, 0xFF},
                                               {0x8012, 4, 0xFF}, {0x8013, 7, 0xFF},
                                               {0x8000, 0, 0xFF}, {0x8014, 5, 0xFF}};
    for (const TStyleRecord& style : kStyles) WriteStyle(b, style);
}

// Colours 8..63 of a palette that differs from the default.
void WritePalette(TBiffBuffer& b, const TPalette& palette) {
    b.Begin(biff::kPalette);
    b.U16(56);
    for (int i = 8; i < 64; ++i) b.U32(palette[static_cast<std::size_t>(i)]);
    b.End();
}

} // namespace tw::xls::biff8
