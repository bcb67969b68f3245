// The reason papers as a workbook of two sheets: "Reason" with one row per paper and its item,
// "Danga" with the item again beside each line of the paper's unit-price breakdown.
#pragma once

#include "job/JobContext.h"

namespace tw::exports {

void RunReasonPaperExportJob(TJobContext& job, int code);

} // namespace tw::exports
