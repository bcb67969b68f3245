// What a running job has: its code and parameters, its result, the data module, the settings,
// the user interface it talks through, the shared workbook and the file dialogs by name. The
// dispatcher fills it and hands it to one handler; nothing in it knows which job runs.
#pragma once

#include "job/JobParams.h"
#include "job/u_Global.h"
#include "platform/ui.h"
#include "xls/XlsWorkbook.h"

#include <string>

namespace tw {

namespace bid {
class Tdm_main;
}
namespace db {
class TSqlDatabase;
}

class TJobContext {
public:
    TJobContext(bid::Tdm_main& dm, TGlobal& global, ui::Ui& ui);
    TJobContext(const TJobContext&) = delete;
    TJobContext& operator=(const TJobContext&) = delete;
    virtual ~TJobContext() = default;

    bid::Tdm_main& dm;
    TGlobal& global;
    ui::Ui& ui;

    std::string sOrgCode;
    int iJobResult = 0;

    // The parameters of the running job, resolved by the dispatcher from its row's schema.
    TJobParams params;
    // The name of the job's definition in its family's table (from the job's row), or null.
    const char* def = nullptr;

    // Dialogs shared by the export and import jobs, with the texts the host's users know.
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

    // The main connection of the data module.
    db::TSqlDatabase& Db() const;

    // A plain message box with an OK button, caption "Tabwell" and no icon.
    void ShowMessage(const std::string& text) const;
};

// A job handler: the context and the job code it was started with, so that one handler can
// serve several codes.
using JobHandler = void (*)(TJobContext& job, int code);

} // namespace tw
