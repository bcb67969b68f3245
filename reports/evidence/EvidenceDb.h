// Opening the evidence database a job parameter names, and reading one proof from it.
#pragma once

#include "db/u_SqlDb.h"
#include "job/JobContext.h"
#include "reports/proof/ProofImage.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tw::reports::evidence {

// Opens the evidence database that the job's path parameter `param` names; it must exist. A path
// that names no file creates nothing, and a file that is no database or lacks one of `tables`
// is not used: the job shows a message naming it as given and gets null.
std::unique_ptr<db::TSqlDatabase> OpenEvidenceDatabase(const TJobContext& job,
                                                       std::string_view param,
                                                       std::initializer_list<const char*> tables);

// Why an opened evidence database cannot serve the job (no database at all, or without one of
// `tables`), as the message that names `path`; empty when it can. Checked before anything prints,
// so that a wrong file stops the job with a message rather than halfway through its documents.
std::string EvidenceDatabaseProblem(db::TSqlDatabase& db, const std::string& path,
                                    std::initializer_list<const char*> tables);

// The picture of the current row of a result set with BP_ImageType, BP_Image and BP_ImageGIF;
// a row whose BP_ImageType is NULL (no proof row joined) is a proof without image row.
proof::ProofPicture ProofOfRow(const db::TSqlTable& row);

} // namespace tw::reports::evidence
