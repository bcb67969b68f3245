/*
 * Loads a module's job table on first use, checks it against the program's job table, and caches
 * it for later calls. InfoOf maps each module to its library file, its exported table name and the
 * JobRow field holding its handler names. ModuleJobsFault uses that field to test every row, and
 * ModuleJobs throws the fault, so a mismatched module fails on its first load.
 */
#include "app/ModuleJobs.h"

#include "app/JobTable.h"
#include "platform/Module.h"

#include <cstdio>
#include <stdexcept>

namespace tw {

namespace {

struct ModuleInfo {
    const char* file;   // lib<file>.so
    const char* symbol; // its one table
    // A pointer to member, so one loop in ModuleJobsFault can read either guiEntry or netEntry.
    const char* JobRow::*entry;
};

ModuleInfo InfoOf(JobModule module) {
    if (module == JobModule::Gui) return {ui::kGuiModule, "tabwell_gui_jobs", &JobRow::guiEntry};
    return {"tabwell-net", "tabwell_net_jobs", &JobRow::netEntry};
}

} // namespace

JobHandler TModuleJobs::Find(std::string_view name) const {
    for (std::size_t i = 0; i < count; ++i)
        if (name == jobs[i].name) return jobs[i].handler;
    return nullptr;
}

std::string ModuleJobsFault(const TModuleJobs& table, JobModule module) {
    const ModuleInfo info = InfoOf(module);
    char text[400];
    // Version and size are checked before any other field is read, since those fields may lie
    // elsewhere in a table of another layout.
    if (table.version != kModuleJobsVersion || table.size != sizeof(TModuleJobs)) {
        std::snprintf(text, sizeof text,
                      "프로그램 모듈 lib%s.so가 이 프로그램과 맞지 않습니다. (the table %s has "
                      "version %u and size %u, the program expects version %u and size %zu)",
                      info.file, info.symbol, table.version, table.size, kModuleJobsVersion,
                      sizeof(TModuleJobs));
        return text;
    }
    for (const JobRow& row : JobTable()) {
        const char* name = row.*info.entry;
        if (!name || table.Find(name)) continue;
        // A row with no codes is reported as job 000.
        const int code = row.codes.empty() ? 0 : row.codes.front();
        std::snprintf(
            text, sizeof text,
            "작업 %03d은(는) 이 빌드에서 사용할 수 없습니다. (the program module lib%s.so "
            "has no entry %s for job %03d)",
            code, info.file, name, code);
        return text;
    }
    return {};
}

const TModuleJobs& ModuleJobs(JobModule module) {
    static const TModuleJobs* loaded[2] = {};
    const TModuleJobs*& table = loaded[module == JobModule::Gui ? 0 : 1];
    if (!table) {
        const ModuleInfo info = InfoOf(module);
        const auto* found =
            static_cast<const TModuleJobs*>(platform::ModuleSymbol(info.file, info.symbol));
        if (const std::string fault = ModuleJobsFault(*found, module); !fault.empty())
            throw std::runtime_error(fault);
        // Stored only after the check passes, so a failed load leaves the slot null and the next
        // call tries again.
        table = found;
    }
    return *table;
}

} // namespace tw
