// Opening the evidence database a job parameter names, and reading one proof from it.
#pragma once

#include "db/u_SqlDb.h"
#include "job/JobContext.h"
#include "reports/proof/ProofImage.h"

#include <memory>
#include <string>

namespace tw::reports::evidence {

// Opens an evidence database that must exist (a relative path is taken from the folder the
// program was started in). A path that names no file creates nothing: the job shows a message
// naming it and gets null.
std::unique_ptr<db::TSqlDatabase> OpenEvidenceDatabase(const TJobContext& job,
                                                       const std::string& path);

// The picture of the current row of a result set with BP_ImageType, BP_Image and BP_ImageGIF;
// a row whose BP_ImageType is NULL (no proof row joined) is a proof without image row.
proof::ProofPicture ProofOfRow(const db::TSqlTable& row);

} // namespace tw::reports::evidence
