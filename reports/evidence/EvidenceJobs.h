// The report jobs of an evidence database: the evidence reports, the proof pages and the proof
// lists. Each job is a row of one of the tables below, named by the `def` of the job's row; its
// parameters ("evidence", the database; "trade"; "title", "subtitle") come from the row's schema.
#pragma once

#include "job/JobContext.h"

#include <string_view>

namespace tw::reports::evidence {

// Proofs an evidence report shows at most; more give further reports.
inline constexpr std::size_t kProofsPerReport = 30;

// An evidence report (Trpt_Evidence): the amounts and reasons of the review trades.
struct TEvidenceReportDef {
    const char* name;
    bool evidence = true;  // opens the evidence database the parameter "evidence" names
    bool oneTrade = false; // keeps the review trade of the parameter "trade" only
    bool proofs = false;   // lists and shows the proofs of the first reason paper, in runs
    bool print = false;    // straight to the printer instead of a preview
};

// The proof pages of every reason paper of an evidence database (Trpt_Proof).
struct TProofPagesDef {
    const char* name;
    const char* sql; // BR_ESTIMATEGJ, BP_CD, BR_NO, BP_PROOFNAME, BP_MEMO and the image columns
};

// A proof list: the two tables of the evidence database it lists and its query (NO, CONTENT,
// DESIGNVALUE, BIDVALUE, SOURCE, PROOFNAME, FILESIZE, REGDATE, MEMO).
struct TProofListDef {
    const char* name;
    const char* proofs;
    const char* infos;
    const char* sql;
};

// The definitions by name; a name no row has is a programming error (std::logic_error).
const TEvidenceReportDef& EvidenceReportDef(std::string_view name);
const TProofPagesDef& ProofPagesDef(std::string_view name);
const TProofListDef& ProofListDef(std::string_view name);

void RunEvidenceReport(TJobContext& job, int code);
void RunProofPages(TJobContext& job, int code);
void RunProofList(TJobContext& job, int code);

} // namespace tw::reports::evidence
