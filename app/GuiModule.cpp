// The entries of the GUI module: the handlers of the jobs that print, found by name when the
// job table names them. The Qt Widgets backend's entry is defined with the backend itself.
#include "cost/CostJobs.h"
#include "reports/cover/CoverSheets.h"
#include "reports/detail/BidDetailJobs.h"
#include "reports/info/InfoSheets.h"

extern "C" {

void tabwell_job_bid_detail(tw::TJobContext& job, int code) {
    tw::reports::detail::RunBidDetail(job, code);
}

void tabwell_job_cost_statement(tw::TJobContext& job, int code) {
    tw::Job19CostStatement(job, code);
}

void tabwell_job_construction_cost_statement(tw::TJobContext& job, int code) {
    tw::Job76ConstructionCostStatement(job, code);
}

void tabwell_job_cover_sheet(tw::TJobContext& job, int code) {
    tw::reports::cover::RunCoverSheet(job, code);
}

void tabwell_job_info_sheet(tw::TJobContext& job, int code) {
    tw::reports::info::RunInfoSheet(job, code);
}

} // extern "C"
