// The report jobs of an evidence database: the evidence reports (37 to 39, 41, 42, 48), the proof
// pages (40) and the proof lists (61, 62).
#pragma once

#include "job/JobContext.h"

namespace tw::reports::evidence {

// Proofs an evidence report shows at most; more give further reports.
inline constexpr std::size_t kProofsPerReport = 30;

void RunEvidenceReport(TJobContext& job, int code);
void RunProofPages(TJobContext& job, int code);
void RunProofList(TJobContext& job, int code);

} // namespace tw::reports::evidence
