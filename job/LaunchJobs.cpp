/*
 * Job handlers: one stores the company registration number from the settings store in
 * BID_CORPORATENUM, and the other does nothing.
 */
#include "job/LaunchJobs.h"

#include "db/u_SqlDb.h"
#include "job/FailureCause.h"
#include "platform/SettingsStore.h"

#include <exception>

namespace tw {

void Job142StoreCompanyReg(TJobContext& form, int) {
    std::string value = platform::ReadCompanyReg();
    // With no stored number the result is 1 and the table is not touched.
    if (value.empty()) {
        form.iJobResult = 1;
        return;
    }
    form.iJobResult = 0;
    try {
        db::TSqlDatabase& db = form.Db();
        // The delete and the insert share one transaction, committed only after both ran. A
        // failure is reported through Fail, and iJobResult keeps the 0 set above.
        db::TSqlTransaction transaction(db);
        db.RunStatement("delete from BID_CORPORATENUM");
        db.AddIntegerParam(":BI_commitID", 1);
        db.AddTextParam(":BI_commitCoRegNo", value);
        db.RunStatement(" INSERT INTO BID_CORPORATENUM(BI_commitID, BI_commitCoRegNo  ) \r VALUES "
                        "( :BI_commitID, :BI_commitCoRegNo) ");
        transaction.Commit();
    } catch (const std::exception& e) {
        Fail(form.ui, {}, "사업자등록번호를 저장하지 못했습니다.", e);
    }
}

void Job180End(TJobContext&, int) {}

} // namespace tw
