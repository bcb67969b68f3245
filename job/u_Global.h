// Process-wide settings: the organisation, its decimal places and the bid header. Set once
// before the job runs; jobs only read them.
#pragma once

#include "job/OrgProfile.h"

#include <string>

namespace tw {

struct TGlobal {
    int iOrgNo = 0;
    int iDecimalPlaces = 0;

    std::string sFileVer;
    std::string sConstCd;
    std::string sBidNotiCd;
    std::string sEmCd;
    std::string sBidName;
    std::string tBidCloseDate;
    std::string sOrderOrgId;
    int bStdMarketPrice = 0;
    std::string sRefPriceName;
    std::string sAlterYN;
    std::string sOrderOrg;
    std::string sMainDept;
    std::string sChgrName;
    std::string sChgrTel;
    std::string sDemName;
    std::string sDemDept;
    std::string sDemChgrName;
    std::string sDemChgrTel;
    std::string sCoName;
    std::string sCoAddress;
    std::string sCoRegNo;
    std::string sCoChiefName;
    std::string sCostAccountType;
    std::string sBidKind;
    int iJudgeWay = 0;
    int iJudgeWayType = 0;
    int bFileSpecVer = 0;
    std::string sFileSpecVer;
    int iBuyTax = 0;

    // What varies by the organisation: ask it rather than test iOrgNo.
    TOrgProfile Profile() const { return TOrgProfile(iOrgNo); }

    // iDecimalPlaces from iOrgNo; organisations outside 1..19 have no rule and raise.
    void SetOrgDecimalPlaces();

    // A contract rather than a bid: the bid kind starts with "A".
    bool IsContract() const { return !sBidKind.empty() && sBidKind[0] == 'A'; }
};

} // namespace tw
