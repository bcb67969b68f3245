// Record numbers of the BIFF formats, each named once, for the reader, the writer and the
// listings. A record whose number changed between versions has one name per number: the
// plain name is the number BIFF8 uses, the older forms carry the version that introduced them
// (kXF4 is the XF record of BIFF4). Records named here that neither reader nor writer handles
// appear in listings only.
#pragma once

#include <cstdint>

namespace tw::xls::biff {

// ---- Substreams ----
inline constexpr std::uint16_t kBOF2 = 0x0009;
// The BOF numbers differ only in the high byte (0x0009, 0x0209, 0x0409, 0x0809 all end in 0x09),
// and RecordName lists all four as "BOF".
inline constexpr std::uint16_t kBOF3 = 0x0209;
inline constexpr std::uint16_t kBOF4 = 0x0409;
inline constexpr std::uint16_t kBOF = 0x0809; // BIFF5 and BIFF8
inline constexpr std::uint16_t kEOF = 0x000A;
// SstStream::NextPiece and ReadContinuedString accept only this id as a continuation. An SST cut
// short by any other record throws, while a STRING or LABEL text just stops with what was read.
inline constexpr std::uint16_t kContinue = 0x003C;
// Substream types of a BOF record.
inline constexpr std::uint16_t kBofGlobals = 0x0005;
// These are values of a field inside a BOF record, not record ids: kBofWorksheet (0x0010) equals
// kDelta, so it must never be compared with Record::id.
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
inline constexpr std::uint16_t kBofChart = 0x0020;

// ---- Workbook globals ----
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kCodepage = 0x0042;
inline constexpr std::uint16_t kCountry = 0x008C;
inline constexpr std::uint16_t kDateMode = 0x0022; // "1904"
inline constexpr std::uint16_t kWriteAccess = 0x005C;
inline constexpr std::uint16_t kFileSharing = 0x005B;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kWindowProtect = 0x0019;
inline constexpr std::uint16_t kProtect = 0x0012;
inline constexpr std::uint16_t kPassword = 0x0013;
inline constexpr std::uint16_t kProt4Rev = 0x01AF;
inline constexpr std::uint16_t kProt4RevPass = 0x01BC;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kBackup = 0x0040;
inline constexpr std::uint16_t kHideObj = 0x008D;
inline constexpr std::uint16_t kPrecision = 0x000E;
inline constexpr std::uint16_t kRefreshAll = 0x01B7;
inline constexpr std::uint16_t kBookBool = 0x00DA;
inline constexpr std::uint16_t kCalcMode = 0x000D;
inline constexpr std::uint16_t kSaveRecalc = 0x005F;
inline constexpr std::uint16_t kDSF = 0x0161;
inline constexpr std::uint16_t kTabId = 0x013D;
inline constexpr std::uint16_t kObProj = 0x00D3;
inline constexpr std::uint16_t kCodeName = 0x01BA;
inline constexpr std::uint16_t kFnGroupCount = 0x009C;
inline constexpr std::uint16_t kUseSelfs = 0x0160;
inline constexpr std::uint16_t kRecalcId = 0x01C1;
inline constexpr std::uint16_t kExternSheet = 0x0017;
inline constexpr std::uint16_t kName = 0x0018;
// kName and kName3 (0x0018 and 0x0218) differ only in the high byte, as do kExternName and
// kExternName3; each pair shares one listing name.
inline constexpr std::uint16_t kName3 = 0x0218;
inline constexpr std::uint16_t kExternName = 0x0023;
inline constexpr std::uint16_t kExternName3 = 0x0223;
inline constexpr std::uint16_t kSupBook = 0x01AE;
inline constexpr std::uint16_t kXCT = 0x0059;
inline constexpr std::uint16_t kCRN = 0x005A;
inline constexpr std::uint16_t kMMS = 0x00C1;
inline constexpr std::uint16_t kInterfaceHdr = 0x00E1;
inline constexpr std::uint16_t kInterfaceEnd = 0x00E2;
inline constexpr std::uint16_t kExcel9File = 0x01C0;
inline constexpr std::uint16_t kBookExt = 0x0863;
inline constexpr std::uint16_t kTheme = 0x0896;
inline constexpr std::uint16_t kMTRSettings = 0x089A;
inline constexpr std::uint16_t kCompressPictures = 0x089B;
inline constexpr std::uint16_t kForceFullCalculation = 0x08A3;
inline constexpr std::uint16_t kMsoDrawingGroup = 0x00EB;

// ---- Formats ----
inline constexpr std::uint16_t kFont = 0x0031;  // BIFF2, BIFF5 and BIFF8
inline constexpr std::uint16_t kFont3 = 0x0231; // BIFF3 and BIFF4
// kFormat2 (0x001E) and kFormat (0x041E) both appear as "FORMAT" in listings.
inline constexpr std::uint16_t kFormat2 = 0x001E;
inline constexpr std::uint16_t kFormat = 0x041E; // BIFF4 on
// Four XF numbers, one per version group, all listed as "XF" by RecordName.
inline constexpr std::uint16_t kXF2 = 0x0043;
inline constexpr std::uint16_t kXF3 = 0x0243;
inline constexpr std::uint16_t kXF4 = 0x0443;
inline constexpr std::uint16_t kXF = 0x00E0; // BIFF5 and BIFF8
inline constexpr std::uint16_t kStyle = 0x0293;
inline constexpr std::uint16_t kPalette = 0x0092;
inline constexpr std::uint16_t kXFCrc = 0x087C;
inline constexpr std::uint16_t kXFExt = 0x087D;
inline constexpr std::uint16_t kStyleExt = 0x0892;

// ---- Shared string table ----
inline constexpr std::uint16_t kSST = 0x00FC;
// ReadSst never reads this record: its scan of CONTINUE lengths stops at the first other id, so an
// EXTSST after the table ends both the byte count and the entries.
inline constexpr std::uint16_t kExtSST = 0x00FF;

// ---- Sheet settings ----
inline constexpr std::uint16_t kDimensions2 = 0x0000;
// kDimensions2 is 0x0000, so a record header of all zero id bytes is listed as "DIMENSIONS".
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kRow2 = 0x0008;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kIndex = 0x020B;
inline constexpr std::uint16_t kDBCell = 0x00D7;
inline constexpr std::uint16_t kColInfo = 0x007D;
inline constexpr std::uint16_t kDefColWidth = 0x0055;
inline constexpr std::uint16_t kDefaultRowHeight = 0x0225;
inline constexpr std::uint16_t kMergedCells = 0x00E5;
inline constexpr std::uint16_t kWindow2 = 0x023E;
inline constexpr std::uint16_t kScl = 0x00A0;
inline constexpr std::uint16_t kPane = 0x0041;
inline constexpr std::uint16_t kSelection = 0x001D;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kCalcCount = 0x000C;
// Shares the value 0x0010 with kBofWorksheet; only the context tells a record id from a BOF
// substream type.
inline constexpr std::uint16_t kDelta = 0x0010;
inline constexpr std::uint16_t kIteration = 0x0011;
inline constexpr std::uint16_t kRefMode = 0x000F;
inline constexpr std::uint16_t kGridSet = 0x0082;
inline constexpr std::uint16_t kGuts = 0x0080;
inline constexpr std::uint16_t kHeader = 0x0014;
inline constexpr std::uint16_t kFooter = 0x0015;
inline constexpr std::uint16_t kLeftMargin = 0x0026;
inline constexpr std::uint16_t kRightMargin = 0x0027;
inline constexpr std::uint16_t kTopMargin = 0x0028;
inline constexpr std::uint16_t kBottomMargin = 0x0029;
inline constexpr std::uint16_t kSetup = 0x00A1;
inline constexpr std::uint16_t kPrintHeaders = 0x002A;
inline constexpr std::uint16_t kPrintGridlines = 0x002B;
inline constexpr std::uint16_t kHCenter = 0x0083;
inline constexpr std::uint16_t kVCenter = 0x0084;
inline constexpr std::uint16_t kVerticalPageBreaks = 0x001A;
inline constexpr std::uint16_t kHorizontalPageBreaks = 0x001B;
inline constexpr std::uint16_t kPLS = 0x004D;
inline constexpr std::uint16_t kSheetExt = 0x0862;
inline constexpr std::uint16_t kCompat12 = 0x088C;

// ---- Cells ----
inline constexpr std::uint16_t kBlank2 = 0x0001;
// kInteger2 has no later number here; the other BIFF2 cell records below are paired with a later
// form.
inline constexpr std::uint16_t kInteger2 = 0x0002;
inline constexpr std::uint16_t kNumber2 = 0x0003;
inline constexpr std::uint16_t kLabel2 = 0x0004;
inline constexpr std::uint16_t kBoolErr2 = 0x0005;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kRK = 0x027E;
inline constexpr std::uint16_t kRKAlt = 0x007E; // RK as some older writers number it
inline constexpr std::uint16_t kMulRK = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
// Its cells point into the table that ReadSst decodes from kSST and its CONTINUE records.
inline constexpr std::uint16_t kLabelSST = 0x00FD;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kBoolErr = 0x0205;

// ---- Formulas ----
inline constexpr std::uint16_t kFormula = 0x0006; // BIFF2, BIFF5 and BIFF8
inline constexpr std::uint16_t kFormula3 = 0x0206;
inline constexpr std::uint16_t kFormula4 = 0x0406;
// The text of a STRING record is what ReadContinuedString reads, following CONTINUE records when
// it does not fit.
inline constexpr std::uint16_t kString2 = 0x0007;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kArray = 0x0221;
// kShrFmla5 (0x00BC) and kShrFmla (0x04BC) both appear as "SHRFMLA".
inline constexpr std::uint16_t kShrFmla5 = 0x00BC;
inline constexpr std::uint16_t kShrFmla = 0x04BC;
inline constexpr std::uint16_t kTable = 0x0236;

// ---- Objects, notes, links and validations ----
inline constexpr std::uint16_t kNote = 0x001C;
inline constexpr std::uint16_t kObj = 0x005D;
inline constexpr std::uint16_t kTxO = 0x01B6;
inline constexpr std::uint16_t kBitmap = 0x00E9;
inline constexpr std::uint16_t kMsoDrawing = 0x00EC;
inline constexpr std::uint16_t kMsoDrawingSelection = 0x00ED;
inline constexpr std::uint16_t kPhonetic = 0x00EF;
inline constexpr std::uint16_t kCondFmt = 0x01B0;
inline constexpr std::uint16_t kCF = 0x01B1;
inline constexpr std::uint16_t kDVal = 0x01B2;
inline constexpr std::uint16_t kDV = 0x01BE;
inline constexpr std::uint16_t kHLink = 0x01B8;
// The only id here at exactly 0x0800; the later-format records above it run from 0x0862 to 0x08A3.
inline constexpr std::uint16_t kHLinkTooltip = 0x0800;

} // namespace tw::xls::biff
