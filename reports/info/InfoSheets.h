// The sheets of basic bid information: the bidding company, the statement writer of every work
// part and the basic data of the work, in the layout of the ordering organisation; for some
// organisations a print set of such a sheet and a list of the parts' contacts, printed as one
// document. Each job is a row of the family's table (`InfoDefs`), named by its job row's `def`:
// the organisation profile names the form the organisation prints, the row what that form is.
#pragma once

#include "job/JobContext.h"
#include "job/OrgProfile.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::reports::info {

enum class TInfoForm {
    Prt,    // Tqrep_prt
    Prt0,   // Tqrep_prt0
    Prt1,   // Tqrep_prt1
    Prt2,   // Tqrep_prt2
    Prt3,   // Tqrep_prt3
    Prt4,   // Tqrep_prt4: contacts of the parts
    Prt14,  // Tqrep_prt14
    Prt33,  // Tqrep_prt33
    Prt661, // Tqrep_prt661
    Prt662, // Tqrep_prt662: contacts of the parts
    Prt663, // Tqrep_prt663
};

// What a job prints: one form, or a print set (Tqrep_prtJODAL, Tqrep_prtSHP) of two members.
struct TInfoChoice {
    const char* set = nullptr; // class name of the print set; null: a single form
    std::vector<TInfoForm> forms;
};

// An information sheet job: the profile's question that names the organisation's form, and
// what each form it may name prints.
struct TInfoDef {
    const char* name;
    const char* (TOrgProfile::*form)() const; // null answer: the organisation has no such sheet
    std::vector<std::pair<const char*, TInfoChoice>> choices;
};

// The family's table.
const std::vector<TInfoDef>& InfoDefs();
// The row named `def`; throws for a name that is no information sheet.
const TInfoDef& InfoDef(std::string_view def);

// The choice of the job `def` for an organisation; none when it has no such sheet.
std::optional<TInfoChoice> ChooseInfoSheet(std::string_view def, const TOrgProfile& org);

// The class name of a form ("Tqrep_prt14").
const char* InfoFormName(TInfoForm form);

// The handler of the information sheet jobs.
void RunInfoSheet(TJobContext& job, int code);

} // namespace tw::reports::info
