// The boundary between the program and its two modules. Each module exports one table under one
// name: the handlers it holds by the names the job table's rows give (`guiEntry`, `netEntry`),
// and for the GUI module its Qt Widgets backend. The program takes the table when it loads the
// module and checks it against the job table at once, so that a handler renamed or left out is
// a clear error on the first load rather than on the one job that needs it.
#pragma once

#include "job/JobContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tw {

// Raised when the layout of TModuleJobs changes, so that a module of an older build is refused.
inline constexpr std::uint32_t kModuleJobsVersion = 1;

struct TModuleJob {
    const char* name; // as a row's guiEntry or netEntry gives it
    JobHandler handler;
};

struct TModuleJobs {
    std::uint32_t version; // kModuleJobsVersion of the module's build
    std::uint32_t size;    // sizeof(TModuleJobs) of the module's build
    const TModuleJob* jobs;
    std::size_t count;
    // The GUI module's Qt Widgets backend; null in a module without windows.
    ui::TMakeQtUi makeUi;

    // The handler named `name`, or null.
    JobHandler Find(std::string_view name) const;
};

// The two modules, each with its file, the name of its table and the rows' field that names
// its handlers.
enum class JobModule { Gui, Net };

// Why `table` cannot serve as `module` for the job table: a table of another layout, or the
// first name a row gives that it lacks (in Korean, the job's code and the name in it). Empty
// when it holds every name.
std::string ModuleJobsFault(const TModuleJobs& table, JobModule module);

// The module's table, loaded and checked on first use; throws std::runtime_error with the
// fault. The module stays loaded until the process ends.
const TModuleJobs& ModuleJobs(JobModule module);

} // namespace tw

// The tables themselves, defined by the modules.
extern "C" {
extern const tw::TModuleJobs tabwell_gui_jobs;
extern const tw::TModuleJobs tabwell_net_jobs;
}
