/*
 * Takes iDecimalPlaces from the organisation profile, which throws outside 1 to 19.
 */
#include "job/u_Global.h"


namespace tw {

void TGlobal::SetOrgDecimalPlaces() {
    iDecimalPlaces = Profile().DecimalPlaces();
}

} // namespace tw
