// The exports that write a query's rows straight into the cells of a sheet: each job is one row
// of the table in DirectExports.cpp (word, file name, query, format set, columns), run by the
// direct-export runner of the job layer.
#pragma once

#include "job/ExportPipeline.h"
#include "job/JobContext.h"

#include <vector>

namespace tw::db {
class TSqlDatabase;
}

namespace tw::exports {

// Binds what a job's query takes from the job's parameters or settings.
using TBindParams = void (*)(const TJobContext& job, db::TSqlDatabase& db);

// A format set of its own for some organisations.
struct TOrgFormats {
    std::vector<int> orgs{};
    std::vector<TCellStyle> formats{};
};

struct TDirectExportSpec {
    int code = 0;
    std::vector<int> orgs{}; // empty: every organisation no other row of the code names
    const char* word = "";   // progress texts
    const char* prefix = ""; // the name check; the default name is prefix + bid name + ".xls"
    bool nameCheck = true;
    bool askOverwrite = true;
    bool clearFirst = false;
    bool checkEmpty = true;
    const char* sql = "";
    TBindParams bind = nullptr;
    std::vector<TCellStyle> formats{}; // format 1 first: the header format
    TOrgFormats orgFormats{};
    std::vector<TDirectColumn> columns{};
};

// The row of a code for an organisation, or null.
const TDirectExportSpec* FindDirectExport(int code, int orgNo);

// The handler of every direct export.
void RunDirectExportJob(TJobContext& job, int code);

} // namespace tw::exports
