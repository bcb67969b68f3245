/*
 * Runs the two jobs that belong to no subsystem: storing the company registration number from the
 * user's settings into the bid database, and an end job that does nothing.
 */
#include "app/SettingsJobs.h"

#include "app/TabwellRun.h"
#include "db/u_dm_main.h"
#include "platform/SettingsStore.h"

#include <exception>

namespace tw {

void Job142StoreCompanyReg(Tfrm_Excel& form) {
    std::string value = platform::ReadCompanyReg();
    // An empty setting leaves the database untouched and sets the result to 1. Otherwise the
    // result is 0, even when the write below fails, which only shows a message.
    if (value.empty()) {
        form.iJobResult = 1;
        return;
    }
    form.iJobResult = 0;
    try {
        db::TSqlDatabase& db = *form.dm.dbMain;
        db.StartTransaction();
        db.RunStatement("delete from BID_CORPORATENUM");
        db.AddIntegerParam(":BI_commitID", 1);
        db.AddTextParam(":BI_commitCoRegNo", value);
        db.RunStatement(" INSERT INTO BID_CORPORATENUM(BI_commitID, BI_commitCoRegNo  ) \r VALUES "
                        "( :BI_commitID, :BI_commitCoRegNo) ");
        db.CommitTransaction();
    } catch (const std::exception& e) {
        // The open transaction is left to the end of the process, which discards it.
        ui::ShowMessage(std::string("사업자등록번호를 저장하지 못했습니다.\r") + e.what());
    }
}

void Job180End(Tfrm_Excel&) {}

} // namespace tw
