// The change statement jobs: each is a row of the family's table (`ChangeDefs`), named by its
// job row's `def`, that says how the job gathers its rows, which form it prints them with (and
// which one for the ordering organisations and layouts that differ) and its title.
#pragma once

#include "job/JobContext.h"
#include "reports/change/ChangeForms.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {
namespace reports::change {

inline constexpr const char* kNoChangeData = "데이터가 없습니다.";

struct TChangeDef;

// How a job gathers its rows and previews them with the form chosen for it.
using TChangePrint = void (*)(TJobContext& job, const TChangeDef& def, TChangeForm form);

// A change statement job.
struct TChangeDef {
    const char* name;
    TChangePrint print;
    // The form; none: the job prints only with the ordering organisations below.
    std::optional<TChangeForm> form;
    // From judge way 5 on, when the ordering organisation id is one of `ppsOrderers`: this form.
    std::optional<TChangeForm> ppsForm{};
    std::vector<std::string> ppsOrderers{};
    // The form for bids of judge-way type 1 where the organisation prints labour apart.
    std::optional<TChangeForm> labourApartForm{};
    const char* title = "";
    // The items the quantity statements list.
    TQuantityRows rows = TQuantityRows::Increased;
    // Reason statements: the newly registered items as well.
    bool newItems = false;
};

// The family's table.
const std::vector<TChangeDef>& ChangeDefs();
// The row named `def`; throws for a name that is no change statement.
const TChangeDef& ChangeDef(std::string_view def);

// The settings the choice depends on.
struct TChangeSettings {
    int orgNo = 0;
    int judgeWay = 0;
    int judgeWayType = 0;
    std::string orderOrgId; // compared as text
};

// The form the job `def` prints; none when it prints nothing for these settings. Throws for a
// name that is no change statement.
std::optional<TChangeForm> ChooseChangeForm(std::string_view def, const TChangeSettings& settings);

// The handler of every change statement job (parameter "part" where the statement is of one).
void RunChangeStatement(TJobContext& job, int code);

} // namespace reports::change
} // namespace tw
