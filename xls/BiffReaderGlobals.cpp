// Records of the workbook globals: sheet names, code page, protection, window and options.
#include "xls/BiffReaderRecords.h"

namespace tw::xls::reader {

// A sheet's name and the stream position of its BOF.
void ReadBoundSheet(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    std::uint32_t pos = in.U32();
    in.Skip(2); // visibility and sheet type
    std::string name = r.Text(r.ReadString(in, true));
    r.AddSheetName(std::move(name), pos);
}

// Code page of the file's 8-bit texts.
void ReadCodepage(TBiffReader& r, const Record& rec) {
    r.Book().SetCodepage(Get16(rec.data, 0));
}

// Country of the user interface and of the system settings.
void ReadCountry(TBiffReader& r, const Record& rec) {
    r.Book().Country = {Get16(rec.data, 0), Get16(rec.data, 2)};
}

// Dates counted from 1904 instead of 1900.
void ReadDateMode(TBiffReader& r, const Record& rec) {
    r.Book().Date1904 = Get16(rec.data, 0) != 0;
}

// The name of the user who saved the file.
void ReadWriteAccess(TBiffReader& r, const Record& rec) {
    TXlsWorkbook& book = r.Book();
    if (rec.length >= 2 && rec.data[0] == ' ' && rec.data[1] == ' ') {
        book.UserName.clear();
        return;
    }
    std::string name;
    if (r.Version() <= xvExcel40) {
        name = ToStr(rec.data.first(std::min<std::size_t>(31, rec.length)));
        name = r.Text({false, name});
    } else {
        FieldReader in(rec.data);
        name =
            r.Text(r.Biff8() ? biff::ReadUnicodeString(in, false) : biff::ReadByteString(in, true));
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    book.UserName = name;
}

// Read-only recommendation.
void ReadFileSharing(TBiffReader& r, const Record& rec) {
    r.Book().ReadOnly = Get16(rec.data, 0) == 1;
}

// The file is encrypted: nothing after it can be read.
void ReadFilePass(TBiffReader&, const Record&) {
    throw biff::EBiffError("File is password protected");
}

// Workbook windows are protected.
void ReadWindowProtect(TBiffReader& r, const Record& rec) {
    r.Book().BookProtected = Get16(rec.data, 0) != 0;
}

// Shared-workbook protection flag.
void ReadProt4Rev(TBiffReader& r, const Record& rec) {
    r.Book().Prot4Rev = Get16(rec.data, 0);
}

// Workbook window position, size, options and the active sheet.
void ReadWindow1(TBiffReader& r, const Record& rec) {
    FieldReader in(rec.data);
    TWorkbookData& w = r.Book().Workbook;
    w.Left = in.U16();
    w.Top = in.U16();
    w.Width = in.U16();
    w.Height = in.U16();
    if (in.Remaining() < 2) return;
    std::uint16_t opt = in.U16();
    TSet<TWorkbookOption> o;
    if (opt & 0x01) o.Include(woHidden);
    if (opt & 0x02) o.Include(woIconized);
    if (opt & 0x08) o.Include(woHScroll);
    if (opt & 0x10) o.Include(woVScroll);
    if (opt & 0x20) o.Include(woTabs);
    w.Options = o;
    if (in.Remaining() >= 2) w.SelectedTab = in.U16();
}

// Save a backup copy.
void ReadBackup(TBiffReader& r, const Record& rec) {
    r.Book().Backup = Get16(rec.data, 0) != 0;
}

// How drawing objects are shown.
void ReadHideObj(TBiffReader& r, const Record& rec) {
    r.Book().OptionsDialog.ShowObjects =
        static_cast<TShowObjects>(std::min<int>(Get16(rec.data, 0), 2));
}

// Precision as displayed (stored as its opposite, full precision).
void ReadPrecision(TBiffReader& r, const Record& rec) {
    r.Book().OptionsDialog.PrecisionAsDisplayed = Get16(rec.data, 0) == 0;
}

// Refresh external data on opening.
void ReadRefreshAll(TBiffReader& r, const Record& rec) {
    r.Book().RefreshAll = Get16(rec.data, 0) != 0;
}

// Save values of external links.
void ReadBookBool(TBiffReader& r, const Record& rec) {
    r.Book().OptionsDialog.SaveExtLinkVal = Get16(rec.data, 0) != 0;
}

// Manual, automatic or automatic except tables.
void ReadCalcMode(TBiffReader& r, const Record& rec) {
    std::uint16_t mode = Get16(rec.data, 0);
    r.Book().OptionsDialog.CalcMode = mode == 0   ? cmManual
                                      : mode == 1 ? cmAutomatic
                                                  : cmAutoExTables;
}

// Recalculate before saving.
void ReadSaveRecalc(TBiffReader& r, const Record& rec) {
    r.Book().SaveRecalc = Get16(rec.data, 0);
}

} // namespace tw::xls::reader
