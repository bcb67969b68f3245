// The workbook writer's temporary files are the platform's (platform/TempFiles.h).
#pragma once

#include "platform/TempFiles.h"

namespace tw::xls {

using platform::IsTempName;
using platform::LockNewTempFile;
using platform::RegisterTempFile;
using platform::RemoveStaleTempFiles;
using platform::RemoveTempFiles;
using platform::RemoveTempFilesOnSignals;
using platform::TempNameBeside;
using platform::UnregisterTempFile;

} // namespace tw::xls
