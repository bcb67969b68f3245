// The job that saves the proof images of an evidence database as files, one folder per review
// trade item and reason title under the folder a parameter names. The job is a row of the table
// in SaveProofs.cpp, named by the `def` of the job's row; its parameters are "evidence" (the
// database) and "folder".
#pragma once

#include "job/JobContext.h"

#include <string>
#include <string_view>

namespace tw::reports::evidence {

// A name stored in the database made fit to be one path component: the characters the folder
// names leave out (`removed`) and always "/" and NUL are removed. Raises for what is then empty,
// "." or "..".
std::string PathComponent(const std::string& name, const char* removed);

// The characters that folder names made from the review trade and the reason title leave out.
inline constexpr const char* kFolderNameRemoved = "\\/:*?\"'<>|";

// Saving proofs: the progress window's caption and message, the query of the proofs (BP_CD,
// BR_TITLE, BD_DetailCd, BP_No, BP_ProofName and the image columns).
struct TSaveProofsDef {
    const char* name;
    const char* caption;
    const char* saving;
    const char* sql;
};

// The definition by name; a name no row has is a programming error (std::logic_error).
const TSaveProofsDef& SaveProofsDef(std::string_view name);

void RunSaveProofs(TJobContext& job, int code);

} // namespace tw::reports::evidence
