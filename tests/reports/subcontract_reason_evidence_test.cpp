// The job rows of the subcontract, reason-paper and evidence documents against their families'
// tables: each row's definition is there, and its schema declares every parameter the
// definition reads, so that a wrong name fails here rather than when the job first runs.
#include "app/JobTable.h"
#include "reports/evidence/EvidenceJobs.h"
#include "reports/evidence/SaveProofs.h"
#include "reports/reason/ReasonJobs.h"
#include "reports/subcontract/SubcontractJobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace tw {
namespace {

namespace ev = reports::evidence;
namespace rs = reports::reason;
namespace sc = reports::subcontract;

TJobParams Declared(const JobRow& row) {
    return TJobParams::Resolve(row.params, {});
}

// What the handler behind each GUI entry reads of a row: its definition, then its parameters.
const std::map<std::string, std::function<void(const JobRow&)>>& Readers() {
    static const std::map<std::string, std::function<void(const JobRow&)>> readers = {
        {"tabwell_job_subcontract_cost",
         [](const JobRow& row) {
             sc::CostStatementDef(row.def);
             const TJobParams p = Declared(row);
             p.FoundPart();
             p.Text("industry");
             p.Text("title");
         }},
        {"tabwell_job_subcontract_plan", [](const JobRow& row) { sc::PlanDef(row.def); }},
        {"tabwell_job_reason_papers",
         [](const JobRow& row) {
             const rs::TReasonJobDef& def = rs::ReasonJobDef(row.def);
             const TJobParams p = Declared(row);
             if (def.itemFilter) {
                 p.Given("part");
                 p.Part();
                 p.Text("item");
                 p.Text("trade");
             }
             if (def.paperFilter) p.Text("paper");
             if (def.evidence) p.Path("evidence");
         }},
        {"tabwell_job_evidence_report",
         [](const JobRow& row) {
             const ev::TEvidenceReportDef& def = ev::EvidenceReportDef(row.def);
             const TJobParams p = Declared(row);
             if (def.evidence) p.Path("evidence");
             if (def.oneTrade) p.Text("trade");
             // The proofs handed over are read from the evidence database.
             EXPECT_TRUE(def.evidence || !def.proofs) << row.def;
         }},
        {"tabwell_job_proof_pages",
         [](const JobRow& row) {
             ev::ProofPagesDef(row.def);
             Declared(row).Path("evidence");
         }},
        {"tabwell_job_proof_list",
         [](const JobRow& row) {
             ev::ProofListDef(row.def);
             const TJobParams p = Declared(row);
             p.Path("evidence");
             p.Text("title");
             p.Text("subtitle");
         }},
        {"tabwell_job_save_proofs",
         [](const JobRow& row) {
             ev::SaveProofsDef(row.def);
             const TJobParams p = Declared(row);
             p.Path("evidence");
             p.Path("folder");
         }},
    };
    return readers;
}

TEST(SubcontractReasonEvidence, EveryRowNamesADefinitionAndDeclaresWhatItReads) {
    std::map<std::string, int> rows;
    for (const JobRow& row : JobTable()) {
        if (!row.guiEntry) continue;
        const auto reader = Readers().find(row.guiEntry);
        if (reader == Readers().end()) continue;
        ++rows[row.guiEntry];
        ASSERT_NE(row.def, nullptr) << row.what;
        EXPECT_NO_THROW(reader->second(row)) << row.what << " (" << row.def << ")";
    }
    // Every entry serves at least one row: a renamed entry would leave its rows unchecked.
    for (const auto& [entry, reader] : Readers()) EXPECT_GT(rows[entry], 0) << entry;
}

// A name that no row of the family has is a programming error, never a quiet default.
TEST(SubcontractReasonEvidence, UnknownDefinitionsRaise) {
    EXPECT_THROW(sc::CostStatementDef("nothing"), std::logic_error);
    EXPECT_THROW(sc::PlanDef(""), std::logic_error);
    EXPECT_THROW(rs::ReasonJobDef("paper "), std::logic_error);
    EXPECT_THROW(ev::EvidenceReportDef("proofList"), std::logic_error);
    EXPECT_THROW(ev::ProofListDef("evidence"), std::logic_error);
    EXPECT_THROW(ev::SaveProofsDef("proofPages"), std::logic_error);
}

// The reason number of the jobs that select one paper: digits with blanks around them; a sign,
// a fraction or a word is no reason number and brings the parameter message with the first
// five parameters as given. A number left out selects every paper of the item.
TEST(ReasonPapers, ReasonNumberIsDigitsOnly) {
    const JobRow* row = FindJob(54, 1);
    ASSERT_NE(row, nullptr);
    const rs::TReasonJobDef& def = rs::ReasonJobDef(row->def);
    const auto message = [&](const std::string& paper) {
        TJobParams params =
            TJobParams::Resolve(row->params, {"", "054", "1", "A01", "3", paper, "e.db"});
        params.SetTexts(row->missing, row->texts);
        return rs::CheckReasonParams(params, def);
    };
    for (const char* fine : {"", "7", " 7 ", "007"}) EXPECT_EQ(message(fine), "") << fine;
    for (const char* bad : {"+7", "-7", "7.0", "7x", "x", " "})
        EXPECT_EQ(message(bad),
                  "파라미터를 확인하세요.(sParam1=054,sParam2=1,sParam3=A01,sParam4=3,"
                  "sParam5=" +
                      std::string(bad) + ")")
            << bad;
}

} // namespace
} // namespace tw
