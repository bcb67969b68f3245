// The sheets of basic bid information (jobs 5 and 91): the bidding company, the statement writer
// of every work part and the basic data of the work, in the layout of the ordering organisation;
// for some organisations a print set of such a sheet and a list of the parts' contacts, printed
// as one document.
#pragma once

#include "job/JobContext.h"

#include <optional>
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

// The choice for a job and organisation; none when the organisation has no such sheet.
std::optional<TInfoChoice> ChooseInfoSheet(int job, int orgNo);

// The class name of a form ("Tqrep_prt14").
const char* InfoFormName(TInfoForm form);

// The handler of jobs 5 and 91.
void RunInfoSheet(TJobContext& job, int code);

} // namespace tw::reports::info
