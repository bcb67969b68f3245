// The one Korean sentence that says why an operation failed, for the exceptions whose cause can
// be named (the system's errno, the database's result code, the sheet's size), shown after the
// text a job gives for the failure.
#pragma once

#include <exception>
#include <string>

namespace tw {

// The sentence for a sheet with more rows than the file format holds.
std::string RowLimitCause();

// The sentence for `e`; empty when nothing plainer than its own message can be said.
std::string CauseOf(const std::exception& e);

// `text` + "\r" + the cause where there is one.
std::string WithCause(const std::string& text, const std::exception& e);

} // namespace tw
