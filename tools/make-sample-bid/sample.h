// The content of a sample bid database.
#pragma once

#include "options.h"
#include "sqlite_out.h"

namespace sample {

// Creates the schema in the empty database and fills it as the options say, in one
// transaction. The same options give the same content.
void WriteSample(Database& db, const Options& options);

} // namespace sample
