// The main form: the run-time fields of one job, the dialogs the jobs share, and the
// dispatcher that turns the host's command line into one job and an exit code.
#pragma once

#include "app/u_Global.h"
#include "platform/ui.h"
#include "xls/XlsWorkbook.h"

#include <string>
#include <vector>

namespace tw {

namespace db {
class Tdm_main;
}

class Tfrm_Excel {
public:
    Tfrm_Excel(db::Tdm_main& dm, TGlobal& global);

    // The dispatcher: parses the command line (arguments after the program name), opens the
    // databases, loads the settings and runs the one job. Exceptions leave it unhandled.
    void FormShow(const std::vector<std::string>& args);

    // Fills the header fields of TGlobal from the first row of Bid_Info.
    void LoadBidHeader();

    // The exit code the dispatcher set: iJobResult once a job has run.
    int ExitCode() const { return exitCode_; }

    db::Tdm_main& dm;
    TGlobal& global;

    std::string sOrgCode;
    std::string sParam1, sParam2, sParam3, sParam4, sParam5, sParam6;
    int iJobResult = 0;

    // Dialogs shared by the export and import jobs.
    ui::FileDialog sdlg_Bid;
    ui::FileDialog sdlg_Bid_Bu;
    ui::FileDialog sdlg_hadodata;
    ui::FileDialog odlg_Bid;
    ui::FileDialog odlg_Bid_Bu;
    ui::FileDialog odlg_BidSub;
    ui::FileDialog Odlgsuncontmsg;
    ui::FileDialog OpenDialog1;

    // The workbook of every export and import: Excel 97, one sheet "Sheet 1", code page 1200.
    xls::TXlsWorkbook xls_InciBid;

    // The folder the program was started in: relative database paths are taken from here
    // even though the current folder becomes the data folder.
    std::string startFolder;

private:
    int exitCode_ = 0;
};

} // namespace tw
