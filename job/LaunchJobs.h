// Jobs that belong to no subsystem: storing the company registration number, and the job
// that only ends the program.
#pragma once

#include "job/JobContext.h"

namespace tw {

// Copies "CompanyReg" of the user's settings into BID_CORPORATENUM.
void Job142StoreCompanyReg(TJobContext& job, int code);

// Ends at once with exit code 0.
void Job180End(TJobContext& job, int code);

} // namespace tw
