// Jobs that belong to no subsystem: storing the company registration number, and the job
// that only ends the program.
#pragma once

namespace tw {

class Tfrm_Excel;

// Job 142: copies "CompanyReg" of the user's settings into BID_CORPORATENUM.
void Job142StoreCompanyReg(Tfrm_Excel& form);

// Job 180: ends at once with exit code 0.
void Job180End(Tfrm_Excel& form);

} // namespace tw
