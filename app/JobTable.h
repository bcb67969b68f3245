// The job table: which handler a job code runs, split by organisation where the jobs differ.
#pragma once

#include "job/JobContext.h"

#include <vector>

namespace tw {

// The family a job belongs to: its handler serves every job of the family from the family's
// table, where the row's `def` names the job's definition.
enum class JobFamily {
    StatementExport, // export/StatementLayouts.cpp
    DirectExport,    // export/DirectExports.cpp, export/ReasonPaperExport.cpp
    ValidatedImport, // import/: statement imports, their variants, the subcontract imports
    DirectImport,    // import/DirectImports.cpp
    ReportForm,      // reports/: a form previewed and printed
    Print,           // reports/reason: documents printed as a set
    Cost,            // cost/: the construction cost statement
    FileExport,      // files written as they are stored (proof images)
    Notice,          // net/: the notice fetch
    Settings,        // the user's own settings
    None             // end at once
};

struct JobRow {
    std::vector<int> codes;
    std::vector<int> orgs{}; // empty: any organisation (or every other one when the code is split)
    JobFamily family = JobFamily::None;
    const char* what = "";           // how the job shows itself, for messages and the README
    std::vector<ParamDecl> params{}; // what parameters 2 … 6 are, resolved before the handler runs
    MissingParamMessage missing{};   // shown when a required parameter is empty
    std::vector<ParamText> texts{};  // the job's other texts that echo the command line
    const char* def = nullptr;       // the job's definition in its family's table, by name
    JobHandler handler = nullptr;    // a handler linked into the program
    const char* guiEntry = nullptr;  // or the name of a handler of the GUI module
    const char* netEntry = nullptr;  // or the name of a handler of the network module
    // Neither: not part of this build yet.
};

const std::vector<JobRow>& JobTable();

// The row for a job code and organisation, or null when the code has no job.
const JobRow* FindJob(int code, int orgNo);

// Runs the row's handler; a row whose handler is not built raises a clear error.
void RunJob(const JobRow& row, int code, TJobContext& job);

} // namespace tw
