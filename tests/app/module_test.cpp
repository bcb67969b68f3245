// The module boundary: each module's one table holds every handler the job table names, and a
// table that lacks one, or has another layout, is refused when it is loaded.
#include "app/JobTable.h"
#include "app/ModuleJobs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tw;

namespace {

const char* EntryOf(const JobRow& row, JobModule module) {
    return module == JobModule::Gui ? row.guiEntry : row.netEntry;
}

void Nothing(TJobContext&, int) {}

// A table with every name the job table gives for `module`, each once.
std::vector<TModuleJob> EveryEntry(JobModule module) {
    std::vector<TModuleJob> jobs;
    for (const JobRow& row : JobTable()) {
        const char* name = EntryOf(row, module);
        if (!name) continue;
        bool known = false;
        for (const TModuleJob& j : jobs) known |= std::string(j.name) == name;
        if (!known) jobs.push_back({name, Nothing});
    }
    return jobs;
}

TModuleJobs TableOf(const std::vector<TModuleJob>& jobs) {
    return {kModuleJobsVersion, sizeof(TModuleJobs), jobs.data(), jobs.size(), nullptr};
}

} // namespace

// The built modules, loaded as the program loads them: every name a row gives is there.
TEST(ModuleJobs, EachBuiltModuleHoldsEveryNameTheJobTableGives) {
    for (JobModule module : {JobModule::Gui, JobModule::Net}) {
        const TModuleJobs& table = ModuleJobs(module);
        int named = 0;
        for (const JobRow& row : JobTable())
            if (const char* name = EntryOf(row, module)) {
                EXPECT_NE(table.Find(name), nullptr) << name;
                ++named;
            }
        EXPECT_GT(named, 0);
        EXPECT_EQ(&ModuleJobs(module), &table); // loaded once
    }
    EXPECT_NE(ModuleJobs(JobModule::Gui).makeUi, nullptr);
    EXPECT_EQ(ModuleJobs(JobModule::Net).makeUi, nullptr);
}

TEST(ModuleJobs, ATableWithoutANameOrOfAnotherLayoutIsRefused) {
    for (JobModule module : {JobModule::Gui, JobModule::Net}) {
        std::vector<TModuleJob> jobs = EveryEntry(module);
        ASSERT_FALSE(jobs.empty());
        EXPECT_EQ(ModuleJobsFault(TableOf(jobs), module), "");

        // Each name left out in turn is named, with a job that needs it.
        for (std::size_t gone = 0; gone < jobs.size(); ++gone) {
            std::vector<TModuleJob> fewer = jobs;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(gone));
            const std::string fault = ModuleJobsFault(TableOf(fewer), module);
            EXPECT_NE(fault.find("이 빌드에서 사용할 수 없습니다."), std::string::npos) << fault;
            EXPECT_NE(fault.find(std::string("no entry ") + jobs[gone].name + " for job"),
                      std::string::npos)
                << fault;
        }

        TModuleJobs older = TableOf(jobs);
        older.version = kModuleJobsVersion + 1;
        EXPECT_NE(ModuleJobsFault(older, module).find("이 프로그램과 맞지 않습니다."),
                  std::string::npos);
        TModuleJobs smaller = TableOf(jobs);
        smaller.size = sizeof(TModuleJobs) - sizeof(void*);
        EXPECT_NE(ModuleJobsFault(smaller, module), "");
    }
    // The two modules' names are not interchangeable.
    EXPECT_NE(ModuleJobsFault(TableOf(EveryEntry(JobModule::Net)), JobModule::Gui), "");
}
