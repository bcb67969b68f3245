// Records of the formats: fonts, number formats, cell formats (XF), styles and the palette.
// Cell formats of every version are held as the BIFF8 XF image.
#include "xls/BiffReaderRecords.h"

namespace tw::xls::reader {

namespace {

// BIFF2 font: option bits and the name.
void Biff2Font(TBiffReader& r, FieldReader& in, std::uint16_t grbit, TXFont& font) {
    if (grbit & 0x01) font.Style.Include(xfsBold);
    if (grbit & 0x02) font.Style.Include(xfsItalic);
    if (grbit & 0x04) font.Underline = xulSingle;
    if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
    font.Name = r.Text(biff::ReadByteString(in, true));
}

// BIFF3 and BIFF4 font: option bits, colour and the name.
void Biff3Font(TBiffReader& r, FieldReader& in, std::uint16_t grbit, TXFont& font) {
    std::uint16_t color = in.U16();
    if (grbit & 0x01) font.Style.Include(xfsBold);
    if (grbit & 0x02) font.Style.Include(xfsItalic);
    if (grbit & 0x04) font.Underline = xulSingle;
    if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
    font.Color = color >= 65 ? xcBlack : static_cast<TExcelColor>(color);
    font.Name = r.Text(biff::ReadByteString(in, true));
}

// BIFF5 and BIFF8 font: weight, escapement, underline style, character set and the name.
void Biff5Font(TBiffReader& r, FieldReader& in, std::uint16_t grbit, TXFont& font) {
    std::uint16_t color = in.U16();
    std::uint16_t weight = in.U16();
    std::uint16_t escapement = in.U16();
    std::uint8_t underline = in.U8();
    in.Skip(1); // family
    font.Charset = in.U8();
    in.Skip(1);
    if (weight > 699) font.Style.Include(xfsBold);
    if (grbit & 0x02) font.Style.Include(xfsItalic);
    if (grbit & 0x08) font.Style.Include(xfsStrikeOut);
    font.Color = color >= 256 ? xcBlack : static_cast<TExcelColor>(color);
    font.SubSuperScript = static_cast<TXSubSuperscript>(escapement <= 2 ? escapement : 0);
    switch (underline) {
    case 0x01:
        font.Underline = xulSingle;
        break;
    case 0x02:
        font.Underline = xulDouble;
        break;
    case 0x21:
        font.Underline = xulSingleAccount;
        break;
    case 0x22:
        font.Underline = xulDoubleAccount;
        break;
    default:
        font.Underline = xulNone;
        break;
    }
    font.Name = r.Text(r.ReadString(in, true));
}

// A font in the layout `read` knows; the fifth font of the file becomes font 5, since BIFF has
// no font 4.
template <typename F> void AddFont(TBiffReader& r, const Record& rec, F read) {
    TXFonts& fonts = r.Book().Fonts;
    FieldReader in(rec.data);
    TXFont& font = fonts.Add();
    std::uint16_t height = in.U16();
    std::uint16_t grbit = in.U16();
    font.Size = height / 20;
    read(r, in, grbit, font);
    if (fonts.Count() == 4) fonts.Add();
}

constexpr std::uint8_t kRotation[4] = {0, 255, 90, 180};

// BIFF8 XF: the image as it is stored.
void Biff8XF(TCellFormat& f, Bytes d) {
    TXFImage& img = f.Image();
    f.SetFontIndex(Get16(d, 0));
    f.SetNumberFormatIndex(Get16(d, 2));
    img.Protection = Get16(d, 4);
    img.Alignment = Get16(d, 6);
    img.Indent = Get16(d, 8);
    img.BorderStyle = Get16(d, 10);
    img.BorderColor = Get16(d, 12);
    img.BorderPattern = Get32(d, 14);
    img.FillColor = Get16(d, 18);
    img.BackColorAsSet = static_cast<std::uint8_t>((img.FillColor >> 7) & 0x7F);
}

// BIFF5 XF: 16 bytes, borders and fill packed differently.
void Biff5XF(TCellFormat& f, Bytes d) {
    TXFImage& img = f.Image();
    f.SetFontIndex(Get16(d, 0));
    f.SetNumberFormatIndex(Get16(d, 2));
    img.Protection = Get16(d, 4);
    std::uint8_t align = d.size() > 6 ? d[6] : 0x20;
    std::uint8_t orientUsed = d.size() > 7 ? d[7] : 0;
    img.Alignment = static_cast<std::uint16_t>((align & 0x7F) | (kRotation[orientUsed & 3] << 8));
    img.Indent = static_cast<std::uint16_t>((orientUsed & 0xFC) << 8);
    std::uint32_t fill = Get32(d, 8);
    std::uint32_t border = Get32(d, 12);
    std::uint32_t foreColor = fill & 0x7F, backColor = (fill >> 7) & 0x7F;
    std::uint32_t pattern = (fill >> 16) & 0x3F;
    std::uint32_t bottomStyle = (fill >> 22) & 0x07, bottomColor = (fill >> 25) & 0x7F;
    std::uint32_t topStyle = border & 0x07, leftStyle = (border >> 3) & 0x07;
    std::uint32_t rightStyle = (border >> 6) & 0x07, topColor = (border >> 9) & 0x7F;
    std::uint32_t leftColor = (border >> 16) & 0x7F, rightColor = (border >> 23) & 0x7F;
    img.BorderStyle =
        static_cast<std::uint16_t>(leftStyle | rightStyle << 4 | topStyle << 8 | bottomStyle << 12);
    img.BorderColor = static_cast<std::uint16_t>(leftColor | rightColor << 7);
    img.BorderPattern = topColor | bottomColor << 7 | 0x40u << 14 | pattern << 26;
    img.FillColor = static_cast<std::uint16_t>(foreColor | backColor << 7);
    img.BackColorAsSet = static_cast<std::uint8_t>(backColor);
}

} // namespace

// A font (BIFF2, BIFF5, BIFF8; BIFF3 and BIFF4 files use it with their own layout too).
void ReadFont(TBiffReader& r, const Record& rec) {
    if (r.Version() <= xvExcel21)
        AddFont(r, rec, Biff2Font);
    else if (r.Version() < xvExcel50)
        AddFont(r, rec, Biff3Font);
    else
        AddFont(r, rec, Biff5Font);
}

// A font of BIFF3 and BIFF4.
void ReadFont3(TBiffReader& r, const Record& rec) {
    if (r.Version() <= xvExcel21)
        AddFont(r, rec, Biff2Font);
    else
        AddFont(r, rec, Biff3Font);
}

// A number-format string at its list index (BIFF4 files: appended from 50 on).
void ReadFormat(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    TCellFormats& formats = r.Book().Formats;
    if (r.Version() >= xvExcel50) {
        int index = in.U16();
        BiffText t =
            r.Biff8() ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true);
        formats.SetNumberFormatEntry(index, r.Text(t));
        return;
    }
    in.Skip(2);
    // A record too short for its text takes no number.
    std::string text = r.Text(biff::ReadByteString(in, true));
    formats.SetNumberFormatEntry(kBuiltInNumberFormats + r.NextBiff4Format(), text);
}

// A number-format string of BIFF2 and BIFF3, appended from 50 on.
void ReadFormat2(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    std::string text = r.Text(biff::ReadByteString(in, true));
    r.Book().Formats.SetNumberFormatEntry(kBuiltInNumberFormats + r.NextBiff4Format(), text);
}

// One cell format of BIFF5 or BIFF8.
void ReadXF(TBiffReader& r, const Record& rec) {
    TCellFormat& f = r.Book().Formats.Add();
    if (r.Biff8())
        Biff8XF(f, rec.data);
    else
        Biff5XF(f, rec.data);
}

// One cell format of BIFF4: 12 bytes; format numbers count the file's own FORMAT records.
void ReadXF4(TBiffReader& r, const Record& rec) {
    TCellFormat& f = r.Book().Formats.Add();
    Bytes d = rec.data;
    TXFImage& img = f.Image();
    f.SetFontIndex(d.size() > 0 ? d[0] : 0);
    int fmt = d.size() > 1 ? d[1] : 0;
    f.SetNumberFormatIndex(r.Biff4Formats() > 0 ? fmt + kBuiltInNumberFormats : fmt);
    img.Protection = Get16(d, 2);
    std::uint8_t align = d.size() > 4 ? d[4] : 0x20;
    std::uint8_t orientUsed = d.size() > 5 ? d[5] : 0;
    img.Alignment = static_cast<std::uint16_t>((align & 0x3F) | (kRotation[orientUsed & 3] << 8));
    img.Indent = static_cast<std::uint16_t>((orientUsed & 0xFC) << 8);
    std::uint16_t fill = Get16(d, 6);
    std::uint32_t border = Get32(d, 8);
    std::uint32_t pattern = fill & 0x3F, foreColor = (fill >> 6) & 0x1F,
                  backColor = (fill >> 11) & 0x1F;
    std::uint32_t topStyle = border & 0x07, topColor = (border >> 3) & 0x1F;
    std::uint32_t leftStyle = (border >> 8) & 0x07, leftColor = (border >> 11) & 0x1F;
    std::uint32_t bottomStyle = (border >> 16) & 0x07, bottomColor = (border >> 19) & 0x1F;
    std::uint32_t rightStyle = (border >> 24) & 0x07, rightColor = (border >> 27) & 0x1F;
    img.BorderStyle =
        static_cast<std::uint16_t>(leftStyle | rightStyle << 4 | topStyle << 8 | bottomStyle << 12);
    img.BorderColor = static_cast<std::uint16_t>(leftColor | rightColor << 7);
    img.BorderPattern = topColor | bottomColor << 7 | 0x40u << 14 | pattern << 26;
    img.FillColor = static_cast<std::uint16_t>(foreColor | backColor << 7);
    img.BackColorAsSet = static_cast<std::uint8_t>(backColor);
}

// One cell format of BIFF2 or BIFF3: a default format keeps the XF numbering of the file.
void ReadXF2(TBiffReader& r, const Record&) {
    r.Book().Formats.Add();
}

// A style: built-in styles are kept for writing; user styles are dropped.
void ReadStyle(TBiffReader& r, const Record& rec) {
    std::uint16_t xf = Get16(rec.data, 0);
    if (!(xf & 0x8000)) return;
    TStyleRecord style;
    style.XF = xf;
    style.BuiltIn = rec.length > 2 ? rec.data[2] : 0;
    style.Level = rec.length > 3 ? rec.data[3] : 0xFF;
    r.Book().Styles.push_back(style);
}

// Custom colours for palette entries 8 onward.
void ReadPalette(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    std::size_t count = std::min<std::size_t>({in.U16(), 57, in.Remaining() / 4});
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t red = in.U8(), green = in.U8(), blue = in.U8();
        in.Skip(1);
        r.Book().Palette[8 + i] = red | green << 8 | blue << 16;
    }
}

} // namespace tw::xls::reader
