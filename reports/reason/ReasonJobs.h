// The jobs that print the reason-paper documents of the review trades (10 to 18, 20 to 22 and
// 54 to 60): per reason paper the cover of its trade, the paper, the unit-price breakdown, the
// proof pages and the saving plans, as the job code selects.
#pragma once

#include "job/JobContext.h"

#include <optional>
#include <string>

namespace tw::reports::reason {

// What a job code prints for each reason paper, in this order.
struct TReasonDocuments {
    bool cover = false;
    bool paper = false;
    bool breakdown = false;
    bool images = false;
    bool planList = false;
    bool planDetails = false;
};

struct TReasonJobDef {
    int code = 0;
    TReasonDocuments docs;
    int requiredUpTo = 0;  // sParam2 .. sParamN must be given (0: no check)
    int evidenceParam = 0; // the parameter naming the evidence database (0: none)
    bool itemFilter = true;    // a given sParam2 selects the item sParam2/sParam3/sParam4
    bool paperFilter = false;  // a given sParam5 selects the reason paper
    bool grouped = false;      // organisation 4 groups the rows by title and trade
    bool print = false;        // straight to the printer instead of a preview
};

// The definition of a job code, none for a code these jobs do not serve.
std::optional<TReasonJobDef> FindReasonJob(int code);

// The message of a failed parameter check, empty when the parameters are complete.
std::string CheckReasonParams(const TJobContext& job, const TReasonJobDef& def);

void RunReasonPapers(TJobContext& job, int code);

} // namespace tw::reports::reason
