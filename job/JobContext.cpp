/*
 * Builds the job context. It binds the data module, settings and user interface, and gives each
 * shared file dialog its component name, its filter and, for save dialogs, a proposed file name.
 * It also sets the shared workbook's format and gives handlers the main connection and a plain
 * message box.
 */
#include "job/JobContext.h"

#include "bid/u_dm_main.h"

namespace tw {
namespace {

// Save dialogs propose the file-name prefix as the name and always default to the "xls" extension.
ui::FileDialog SaveDialog(const char* component, const char* fileName, const char* filter) {
    ui::FileDialog d;
    d.component = component;
    d.defaultExt = "xls";
    d.fileName = fileName;
    d.filter = filter;
    return d;
}

// Open dialogs get only a component name and a filter; the file name and extension keep the
// dialog's defaults.
ui::FileDialog OpenDialog(const char* component, const char* filter) {
    ui::FileDialog d;
    d.component = component;
    d.filter = filter;
    return d;
}

} // namespace

TJobContext::TJobContext(bid::Tdm_main& dm_, TGlobal& global_, ui::Ui& ui_)
    : dm(dm_), global(global_), ui(ui_),
      sdlg_Bid(
          SaveDialog("sdlg_Bid", "입찰내역_",
                     "입찰내역 Excel 파일|입찰내역_*.xls|입찰내역 Excelx 파일|입찰내역_*.xlsx")),
      sdlg_Bid_Bu(SaveDialog("sdlg_Bid_Bu", "부계약공종내역_",
                             "부계약공종내역 Excel 파일|부계약공종내역_*.xls|부계약공종내역 "
                             "Excelx 파일|부계약공종내역_*.xlsx")),
      sdlg_hadodata(SaveDialog("sdlg_hadodata", "하도급내역_",
                               "하도급내역 Excel 파일|하도급내역_*.xls|하도급내역 Excelx 파일")),
      odlg_Bid(OpenDialog("odlg_Bid",
                          "입찰내역 Excel 파일|입찰내역_*.xls;입찰내역_*.xlsx;입찰내역_*.ods")),
      odlg_Bid_Bu(OpenDialog(
          "odlg_Bid_Bu", "부계약공종내역 Excel "
                         "파일|부계약공종내역_*.xls;부계약공종내역_*.xlsx;부계약공종내역_*.ods")),
      odlg_BidSub(OpenDialog(
          "odlg_BidSub", "하도급내역 Excel 파일|입찰내역_*.xls;입찰내역_*.xlsx;입찰내역_*.ods")),
      Odlgsuncontmsg(
          OpenDialog("Odlgsuncontmsg",
                     "하도급내역 Excel 파일|하도급내역_*.xls;하도급내역_*.xlsx;하도급내역_*.ods")),
      OpenDialog1(OpenDialog("OpenDialog1", "모든 Microsoft Office Excel 파일|모든 Microsoft "
                                            "Office Excel 파일(*.xls *.xlsx *.ods)")) {
    // The shared workbook is set to Excel 97, code page 1200 and Unicode string writing off before
    // any job uses it.
    xls_InciBid.SetVersion(xls::xvExcel97);
    xls_InciBid.SetCodepage(1200);
    xls_InciBid.WriteUnicodeStrings = false;
}

// Dereferences the data module's main connection pointer, so dm.dbMain must be set before a
// handler asks for it.
db::TSqlDatabase& TJobContext::Db() const {
    return *dm.dbMain;
}

void TJobContext::ShowMessage(const std::string& text) const {
    ui.Message("Tabwell", text, ui::Icon::None, ui::Buttons::Ok);
}

} // namespace tw
