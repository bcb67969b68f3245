#include "job/u_Global.h"

#include <stdexcept>

namespace tw {

void TGlobal::SetOrgDecimalPlaces() {
    switch (iOrgNo) {
    case 3:
    case 7:
    case 8:
    case 10:
    case 13:
    case 14:
    case 16:
        iDecimalPlaces = 0;
        break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 15:
    case 17:
    case 18:
    case 19:
        iDecimalPlaces = 1;
        break;
    default:
        throw std::runtime_error("기관 소수처리가 정의되지 않았습니다.");
    }
}

} // namespace tw
