// The job that saves the proof images of an evidence database as files, one folder per review
// trade item and reason title under the folder a parameter names.
#pragma once

#include "job/JobContext.h"

#include <string>

namespace tw::reports::evidence {

// A name stored in the database made fit to be one path component: the characters the folder
// names leave out (`removed`) and always "/" and NUL are removed. Raises for what is then empty,
// "." or "..".
std::string PathComponent(const std::string& name, const char* removed);

// The characters that folder names made from the review trade and the reason title leave out.
inline constexpr const char* kFolderNameRemoved = "\\/:*?\"'<>|";

void RunSaveProofs(TJobContext& job, int code);

} // namespace tw::reports::evidence
