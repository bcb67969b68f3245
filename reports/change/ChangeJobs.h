// The change statement jobs: each picks its form from the job code and the bid's settings,
// gathers its rows and previews them.
#pragma once

#include "job/JobContext.h"
#include "reports/change/ChangeForms.h"

#include <string>
#include <vector>

namespace tw {
namespace reports::change {

inline constexpr const char* kNoChangeData = "데이터가 없습니다.";

// The settings the choice depends on.
struct TChangeSettings {
    int orgNo = 0;
    int judgeWay = 0;
    int judgeWayType = 0;
    std::string orderOrgId; // compared as text
};

// The forms a job prints, in order; empty when the job prints nothing for these settings.
// Throws for a job that is no change statement.
std::vector<TChangeForm> ChooseChangeForms(int job, const TChangeSettings& settings);

// The handler of every change statement job.
void RunChangeStatement(TJobContext& job, int code);

} // namespace reports::change
} // namespace tw
