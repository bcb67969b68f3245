// The data module: the connections of the process, the opening of the bid databases and the
// query builders that several jobs and report forms share. Every builder binds its arguments
// as statement parameters, so a code or a name is never read as SQL.
#pragma once

#include "db/u_SqlDb.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tw::bid {

using db::TSqlDatabase;
using db::TSqlTable;

// The four forms of the construction cost rows; which report reads which form is the report's
// choice. A: the cost statement of organisation 3; B: the construction cost statement of
// organisation 3; C: the same of the other organisations; D: the same of organisation 4.
enum class TCostRowsMember { A, B, C, D };

// What the subcontract cost rows depend on besides the part and the industry: the bid's
// organisation, judge way type and construction code.
struct TSubcontractChoice {
    int iOrgNo = 0;
    int iJudgeWayType = 0;
    std::string sConstCd;
};

// Opens a database file that must exist; raises a message naming the file when it does not.
std::unique_ptr<TSqlDatabase> OpenExistingDatabase(const std::string& path);

class Tdm_main {
public:
    std::string sMainDbPath;   // the bid database, or the basic bid database for "101"
    std::string sSecondDbPath; // zorvbiddata.db in the data folder

    std::unique_ptr<TSqlDatabase> dbMain;   // every job's queries and statements
    std::unique_ptr<TSqlDatabase> dbSecond; // opened by Second() when a job needs it
    // Connections that single jobs open on a database file named by a job parameter.
    std::unique_ptr<TSqlDatabase> dbJob1, dbJob2, dbJob3, dbJob4, dbJob5, dbJob6;

    // Makes the data folder the current folder and opens dbMain on sMainDbPath (replaced by
    // the basic bid database when orgCode is "101"); sets the path of the second database.
    // A database file that does not exist raises and is not created.
    void OpenDatabases(const std::string& orgCode, const std::filesystem::path& dataFolder);

    // The second database of the data folder, opened on first use (never created).
    TSqlDatabase& Second();

    // Shared single queries on dbMain (dm_Queries.cpp). The result sets belong to the caller.
    std::unique_ptr<TSqlTable> QueryUnitPriceBreakdown(const std::string& reasonPaperNo);
    std::unique_ptr<TSqlTable> QueryConstructionRecords();
    std::unique_ptr<TSqlTable> QueryConstructionStaff();
    std::unique_ptr<TSqlTable> QueryWorkTypeSales();
    std::unique_ptr<TSqlTable> QueryIndustrySales();
    std::unique_ptr<TSqlTable> QueryMaxUnitPriceCode(TSqlDatabase& db);
    std::unique_ptr<TSqlTable> QueryBidInfo();
    // "제" + review trade + "공종-" + name of the statement line; raises on an unknown line.
    std::string ReviewTradeTitle(const std::string& detailCd, const std::string& partCd);
    // The stored code of the part a job parameter names, empty when it names none. An integer
    // text names the part of that number ("01" is part "1"), as the host's codes do.
    std::string FindPart(const std::string& partCode);
    // The stored code of the part a job parameter names, or the parameter as it is when it
    // names none (the job then finds no rows and says so).
    std::string PartParam(const std::string& partCode);
    // BP_Name of the part; raises on an unknown part.
    std::string PartName(const std::string& partCd);
    std::unique_ptr<TSqlTable> QueryConstructionTable();
    std::unique_ptr<TSqlTable> LookupIndustry(const std::string& industryName);
    std::unique_ptr<TSqlTable> LookupWorkTypeGroup(const std::string& industryName,
                                                   const std::string& groupName);
    std::unique_ptr<TSqlTable> LookupWorkType(const std::string& industryName,
                                              const std::string& groupName,
                                              const std::string& workTypeName);
    std::unique_ptr<TSqlTable> LookupNationality(const std::string& nationalityName);

    // Rows of the construction cost statement in print order (dm_ConstructionCostRows.cpp).
    std::unique_ptr<TSqlTable> QueryConstructionCostRows(const std::string& partCd,
                                                         TCostRowsMember member);

    // Rows of the subcontract cost statement of one industry (dm_SubcontractCostRows.cpp): the
    // common form; the contract cost statement's form without surveyed amounts; and the form
    // that adds the newly registered lines.
    std::unique_ptr<TSqlTable> QuerySubcontractCostRows(const std::string& partCd,
                                                        const std::string& industryCd,
                                                        const TSubcontractChoice& choice);
    std::unique_ptr<TSqlTable> QuerySubcontractContractCostRows(const std::string& partCd,
                                                                const std::string& industryCd,
                                                                int iOrgNo);
    std::unique_ptr<TSqlTable> QuerySubcontractCostRowsWithNewItems(const std::string& partCd,
                                                                    const std::string& industryCd,
                                                                    int iOrgNo);

private:
    TSqlDatabase& Main();
};

} // namespace tw::bid
