#include "job/FailureCause.h"

#include "db/u_SqlDb.h"
#include "platform/ErrorCause.h"
#include "xls/XlsWorkbook.h"

namespace tw {

std::string RowLimitCause() {
    return "엑셀 시트 하나에는 65,536행까지만 쓸 수 있습니다.";
}

std::string CauseOf(const std::exception& e) {
    if (const auto* sql = dynamic_cast<const db::ESqlException*>(&e))
        return db::SqliteCause(sql->Code());
    if (dynamic_cast<const xls::EXlsOutsideSheet*>(&e)) return RowLimitCause();
    return platform::ExceptionCause(e);
}

std::string WithCause(const std::string& text, const std::exception& e) {
    const std::string cause = CauseOf(e);
    return cause.empty() ? text : text + "\r" + cause;
}

} // namespace tw
