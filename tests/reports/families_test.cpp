// The job rows of the report families against the families' tables: every row names a
// definition its family has, every definition is some row's, and the rows declare the
// parameters their handlers ask for. A slip here would otherwise show only when the job runs.
#include "app/JobTable.h"
#include "reports/change/ChangeJobs.h"
#include "reports/cover/CoverSheets.h"
#include "reports/detail/BidDetailJobs.h"
#include "reports/info/InfoSheets.h"
#include "reports/summary/SummarySql.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tw::reports {
namespace {

struct TFamily {
    const char* entry; // the GUI module's handler of the family
    std::function<void(std::string_view)> find;
    std::set<std::string> names; // of the family's table
    bool part;                   // every job of the family reads the part
    bool level;                  // and the level
};

template <typename Defs> std::set<std::string> Names(const Defs& defs) {
    std::set<std::string> names;
    for (const auto& d : defs) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(d)>>)
            names.insert(d->name);
        else
            names.insert(d.name);
    }
    return names;
}

std::vector<TFamily> Families() {
    return {
        {"tabwell_job_bid_detail", [](std::string_view d) { detail::BidDetailDef(d); },
         Names(detail::BidDetailDefs()), true, false},
        {"tabwell_job_change_statement", [](std::string_view d) { change::ChangeDef(d); },
         Names(change::ChangeDefs()), false, false},
        {"tabwell_job_cover_sheet", [](std::string_view d) { cover::CoverDef(d); },
         Names(cover::CoverDefs()), false, false},
        {"tabwell_job_info_sheet", [](std::string_view d) { info::InfoDef(d); },
         Names(info::InfoDefs()), false, false},
        {"tabwell_job_general_summary", [](std::string_view d) { summary::GeneralSummaryDef(d); },
         Names(summary::GeneralSummaryDefs()), false, false},
        {"tabwell_job_trade_summary", [](std::string_view d) { summary::TradeSummaryDef(d); },
         Names(summary::TradeSummaryDefs()), true, true},
    };
}

TEST(ReportFamilies, JobRowsAndDefinitionsMatch) {
    for (TFamily& family : Families()) {
        SCOPED_TRACE(family.entry);
        std::set<std::string> unused = family.names;
        int rows = 0;
        for (const JobRow& row : JobTable()) {
            if (!row.guiEntry || std::string_view(row.guiEntry) != family.entry) continue;
            ++rows;
            SCOPED_TRACE("job " + std::to_string(row.codes.front()) + " " + row.what);
            ASSERT_NE(row.def, nullptr);
            EXPECT_NO_THROW(family.find(row.def));
            EXPECT_EQ(row.family, JobFamily::ReportForm);
            unused.erase(row.def);
            const TJobParams params = TJobParams::Resolve(row.params, {"", "", "1", "2"});
            if (family.part) {
                EXPECT_NO_THROW(params.Part());
            }
            if (family.level) {
                EXPECT_NO_THROW(params.Text("level"));
            }
        }
        EXPECT_GT(rows, 0);
        EXPECT_TRUE(unused.empty()) << "no job row names " << *unused.begin();
        EXPECT_THROW(family.find("no such job"), std::logic_error);
    }
}

} // namespace
} // namespace tw::reports
