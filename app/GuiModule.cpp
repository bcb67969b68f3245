// The entries of the GUI module: the handlers of the jobs that print, found by name when the
// job table names them. The Qt Widgets backend's entry is defined with the backend itself.
#include "cost/CostJobs.h"
#include "reports/change/ChangeJobs.h"
#include "reports/detail/BidDetailJobs.h"
#include "reports/evidence/EvidenceJobs.h"
#include "reports/evidence/SaveProofs.h"
#include "reports/subcontract/SubcontractJobs.h"
#include "reports/reason/ReasonJobs.h"
#include "reports/cover/CoverSheets.h"
#include "reports/info/InfoSheets.h"
#include "reports/summary/SummaryJobs.h"

extern "C" {

void tabwell_job_bid_detail(tw::TJobContext& job, int code) {
    tw::reports::detail::RunBidDetail(job, code);
}

void tabwell_job_cost_statement(tw::TJobContext& job, int code) {
    tw::RunCostStatement(job, code);
}

void tabwell_job_change_statement(tw::TJobContext& job, int code) {
    tw::reports::change::RunChangeStatement(job, code);
}

void tabwell_job_construction_cost_statement(tw::TJobContext& job, int code) {
    tw::RunConstructionCostStatement(job, code);
}

void tabwell_job_evidence_report(tw::TJobContext& job, int code) {
    tw::reports::evidence::RunEvidenceReport(job, code);
}

void tabwell_job_proof_pages(tw::TJobContext& job, int code) {
    tw::reports::evidence::RunProofPages(job, code);
}

void tabwell_job_proof_list(tw::TJobContext& job, int code) {
    tw::reports::evidence::RunProofList(job, code);
}

void tabwell_job_save_proofs(tw::TJobContext& job, int code) {
    tw::reports::evidence::RunSaveProofs(job, code);
}

void tabwell_job_subcontract_cost(tw::TJobContext& job, int code) {
    tw::reports::subcontract::RunSubcontractCost(job, code);
}

void tabwell_job_subcontract_plan(tw::TJobContext& job, int code) {
    tw::reports::subcontract::RunSubcontractPlan(job, code);
}

void tabwell_job_reason_papers(tw::TJobContext& job, int code) {
    tw::reports::reason::RunReasonPapers(job, code);
}

void tabwell_job_cover_sheet(tw::TJobContext& job, int code) {
    tw::reports::cover::RunCoverSheet(job, code);
}

void tabwell_job_info_sheet(tw::TJobContext& job, int code) {
    tw::reports::info::RunInfoSheet(job, code);
}

void tabwell_job_general_summary(tw::TJobContext& job, int code) {
    tw::reports::summary::RunGeneralSummary(job, code);
}

void tabwell_job_trade_summary(tw::TJobContext& job, int code) {
    tw::reports::summary::RunTradeSummary(job, code);
}

} // extern "C"
