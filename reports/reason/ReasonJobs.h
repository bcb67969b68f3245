// The jobs that print the reason-paper documents of the review trades: per reason paper the
// cover of its trade, the paper, the unit-price breakdown, the proof pages and the saving plans,
// as the job's definition selects. Each job is a row of the table in ReasonJobs.cpp, named by
// the `def` of the job's row; where its parameters are, and which it requires, is the row's
// schema ("part", "item", "trade", "paper", "evidence").
#pragma once

#include "job/JobContext.h"

#include <string>
#include <string_view>

namespace tw::reports::reason {

// What a job prints for each reason paper, in this order.
struct TReasonDocuments {
    bool cover = false;
    bool paper = false;
    bool breakdown = false;
    bool images = false;
    bool planList = false;
    bool planDetails = false;
};

struct TReasonJobDef {
    const char* name = "";
    TReasonDocuments docs;
    bool evidence = false;    // the parameter "evidence" names the evidence database
    bool itemFilter = true;   // a given "part" selects the item "part"/"item"/"trade"
    bool paperFilter = false; // a given "paper" selects the reason paper
    bool grouped = false;     // ordered rows (as the organisation has them) are grouped by title
                              // and trade
    bool print = false;       // straight to the printer instead of a preview
};

// The definition of that name; a name no row has is a programming error (std::logic_error).
const TReasonJobDef& ReasonJobDef(std::string_view name);

// The message for a reason number that is no number, empty when the parameters serve. (A
// missing required parameter is the job row's message, shown before the job runs.)
std::string CheckReasonParams(const TJobParams& params, const TReasonJobDef& def);

void RunReasonPapers(TJobContext& job, int code);

} // namespace tw::reports::reason
