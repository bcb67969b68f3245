// The entries of the GUI module: the handlers of the jobs that print, found by name when the
// job table names them. The Qt Widgets backend's entry is defined with the backend itself.
#include "cost/CostJobs.h"
#include "reports/detail/BidDetailJobs.h"
#include "reports/summary/SummaryJobs.h"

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

void tabwell_job_general_summary(tw::TJobContext& job, int code) {
    tw::reports::summary::RunGeneralSummary(job, code);
}

void tabwell_job_trade_summary(tw::TJobContext& job, int code) {
    tw::reports::summary::RunTradeSummary(job, code);
}

} // extern "C"
