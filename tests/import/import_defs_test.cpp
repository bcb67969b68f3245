#include "app/JobTable.h"
#include "import/DirectImports.h"
#include "import/StatementImport.h"
#include "import/SubcontractImports.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// Every import row names a definition its handler's table has: a name misspelt on either side
// would end the job with an error the first time it runs.
TEST(JobTable, ImportRowsNameDefinitionsTheirHandlersHave) {
    int checked = 0;
    for (const JobRow& row : JobTable()) {
        const JobHandler h = row.handler;
        bool (*has)(std::string_view) = nullptr;
        if (h == imports::RunStatementImportJob) has = imports::IsStatementImport;
        if (h == imports::RunSubcontractImportJob) has = imports::IsSubcontractImport;
        if (h == imports::RunDirectImportJob) has = imports::IsDirectImport;
        if (!has) continue;
        const std::string where = "job " + std::to_string(row.codes.front());
        ASSERT_NE(row.def, nullptr) << where;
        EXPECT_TRUE(has(row.def)) << where << " names " << row.def;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_FALSE(imports::IsStatementImport("subcontractUnitPrices"));
}

} // namespace
} // namespace tw
