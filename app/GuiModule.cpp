// The GUI module's one table: the handlers of the jobs that print, by the names the job table's
// rows give, and the Qt Widgets backend. The program checks it against the job table when it
// loads the module.
#include "app/ModuleJobs.h"
#include "cost/CostJobs.h"
#include "reports/change/ChangeJobs.h"
#include "reports/cover/CoverSheets.h"
#include "reports/detail/BidDetailJobs.h"
#include "reports/evidence/EvidenceJobs.h"
#include "reports/evidence/SaveProofs.h"
#include "reports/info/InfoSheets.h"
#include "reports/reason/ReasonJobs.h"
#include "reports/subcontract/SubcontractJobs.h"
#include "reports/summary/SummaryJobs.h"

#include <iterator>

// Defined with the backend itself (platform/QtUi.cpp).
extern "C" void tabwell_make_qt_ui(std::unique_ptr<tw::ui::Ui>& ui);

namespace {

using namespace tw;

constexpr TModuleJob kJobs[] = {
    {"tabwell_job_bid_detail", reports::detail::RunBidDetail},
    {"tabwell_job_cost_statement", Job19CostStatement},
    {"tabwell_job_change_statement", reports::change::RunChangeStatement},
    {"tabwell_job_construction_cost_statement", Job76ConstructionCostStatement},
    {"tabwell_job_evidence_report", reports::evidence::RunEvidenceReport},
    {"tabwell_job_proof_pages", reports::evidence::RunProofPages},
    {"tabwell_job_proof_list", reports::evidence::RunProofList},
    {"tabwell_job_save_proofs", reports::evidence::RunSaveProofs},
    {"tabwell_job_subcontract_cost", reports::subcontract::RunSubcontractCost},
    {"tabwell_job_subcontract_plan", reports::subcontract::RunSubcontractPlan},
    {"tabwell_job_reason_papers", reports::reason::RunReasonPapers},
    {"tabwell_job_cover_sheet", reports::cover::RunCoverSheet},
    {"tabwell_job_info_sheet", reports::info::RunInfoSheet},
    {"tabwell_job_general_summary", reports::summary::RunGeneralSummary},
    {"tabwell_job_trade_summary", reports::summary::RunTradeSummary},
};

} // namespace

extern "C" const tw::TModuleJobs tabwell_gui_jobs = {
    .version = tw::kModuleJobsVersion,
    .size = sizeof(tw::TModuleJobs),
    .jobs = kJobs,
    .count = std::size(kJobs),
    .makeUi = tabwell_make_qt_ui,
};
