// The data module's single queries over the code list and the record tables.
#include "bid/u_dm_main.h"

#include "base/Text.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace tw::bid {

using namespace db;

// Every query below goes through this accessor, so a call with no open database raises
// ESqlException instead of dereferencing a null pointer.
TSqlDatabase& Tdm_main::Main() {
    if (!dbMain) throw ESqlException("Database is not open");
    return *dbMain;
}

namespace {

// Industry A, its work-type group B and its work type C, each matched to the record D's codes.
// Inner joins: a record whose codes have no entries is not listed.
constexpr const char* kCodeJoin = R"(
    JOIN BID_COMCODE A ON A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_CODE = D.{1}
    JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                      AND B.BC_CODE = D.{2}
    JOIN BID_COMCODE C ON C.BC_CODEGUBUN = 'GONGGUBUN' AND C.BC_NAME2 = B.BC_CODE
                      AND C.BC_CODE = D.{3})";

// kCodeJoin for the record columns of one table ("BC_CODE" or "BP_CODE" followed by 1 to 3).
std::string CodeJoin(const std::string& prefix) {
    // Each mark occurs once in kCodeJoin and only its first occurrence is replaced; prefix
    // "BC_CODE" turns {1} to {3} into D.BC_CODE1 to D.BC_CODE3. A mark missing from the text makes
    // find return npos, which replace rejects with std::out_of_range.
    std::string sql = kCodeJoin;
    for (char n = '1'; n <= '3'; ++n) {
        const std::string mark = std::string("{") + n + "}";
        sql.replace(sql.find(mark), mark.size(), prefix + n);
    }
    return sql;
}

// The nationality name of a record: codes 1 and 2 only, empty for any other value.
constexpr const char* kNationality = R"(
    IFNULL((SELECT N.BC_NAME1 FROM BID_COMCODE N
            WHERE N.BC_CODEGUBUN = 'NATIONTYPE' AND D.BC_GUBUN IN ('1', '2')
              AND N.BC_CODE = D.BC_GUBUN), '') AS BC_GUBUN)";

// Like kCodeJoin and kNationality, this text begins with a line break, and that break is what
// separates it from the keyword or comma it is appended to.
constexpr const char* kCodeColumns = R"(
    A.BC_CODE AS BC_CODE1, A.BC_NAME1 AS BC_NAME1, B.BC_CODE AS BC_CODE2,
    B.BC_NAME1 AS CODE_NAME2, C.BC_CODE AS BC_CODE3, C.BC_NAME1 AS CODE_NAME3)";

} // namespace

// The parameter is added to the shared connection before the statement that names it is opened;
// rows come in BDG_No order.
std::unique_ptr<TSqlTable> Tdm_main::QueryUnitPriceBreakdown(const std::string& reasonPaperNo) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":BR_No", reasonPaperNo);
    return db.OpenResult(
        "SELECT BDG_No, BDG_Detail, BDG_MCost, BDG_LCost, BDG_ECost, BDG_TCost, BDG_BPNo "
        "FROM Bid_Danga WHERE BR_No = :BR_No ORDER BY BDG_No");
}

// Each record with the codes and names of its three code levels and its nationality name, in
// BC_SEQ order.
std::unique_ptr<TSqlTable> Tdm_main::QueryConstructionRecords() {
    return Main().OpenResult(std::string("SELECT") + kCodeColumns + ", D.BC_CONSTNAME," +
                             kNationality +
                             ", D.BC_TCOST, D.BC_DATE, D.BC_CONRESULT, D.BC_RATE, D.BC_LEN "
                             "FROM BID_CONSTRUCTION D" +
                             CodeJoin("BC_CODE") + " ORDER BY D.BC_SEQ");
}

std::unique_ptr<TSqlTable> Tdm_main::QueryConstructionStaff() {
    // Grade and year codes 1 to 3 and position codes 1 to 4 become fixed texts in SQL; any other
    // value, NULL included, gives an empty text.
    return Main().OpenResult(std::string(R"(
        SELECT A.BC_NAME1 AS BC_NAME1, B.BC_NAME1 AS CODE_NAME2, C.BC_NAME1 AS CODE_NAME3,
               D.BP_CONSTNAME, D.BP_NAME,
               CASE D.BP_GRADE WHEN 1 THEN '3년 이상' WHEN 2 THEN '5년 이상'
                               WHEN 3 THEN '10년 이상' ELSE '' END AS BP_GRADE,
               CASE D.BP_POSITION WHEN 1 THEN '특급' WHEN 2 THEN '고급' WHEN 3 THEN '중급'
                                  WHEN 4 THEN '초급' ELSE '' END AS BP_POSITION,
               CASE D.BP_YEAR WHEN 1 THEN '2년 미만' WHEN 2 THEN '2년 이상'
                              WHEN 3 THEN '5년 이상' ELSE '' END AS BP_YEAR
        FROM BID_PERSON D)") +
                             CodeJoin("BP_CODE") + " ORDER BY D.BP_SEQ");
}

// Sales rows with BC_TITLE 1 carry all three code levels; QueryIndustrySales reads the rows with
// BC_TITLE 2 and joins only the industry level, so those rows need a matching BC_CODE1 alone.
std::unique_ptr<TSqlTable> Tdm_main::QueryWorkTypeSales() {
    return Main().OpenResult(std::string("SELECT") + kCodeColumns +
                             ", D.BC_CONSTNAME, D.BC_TCOST, D.BC_RATE, D.BC_DATE, D.BC_TITLE," +
                             kNationality + " FROM BID_SALES D" + CodeJoin("BC_CODE") +
                             " WHERE D.BC_TITLE = 1 ORDER BY D.BC_SEQ");
}

std::unique_ptr<TSqlTable> Tdm_main::QueryIndustrySales() {
    return Main().OpenResult(std::string(R"(
        SELECT A.BC_CODE AS BC_CODE1, A.BC_NAME1 AS BC_NAME1, D.BC_CONSTNAME, D.BC_TCOST,)") +
                             kNationality + R"(, D.BC_RATE, D.BC_DATE, D.BC_TITLE
        FROM BID_SALES D
        JOIN BID_COMCODE A ON A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_CODE = D.BC_CODE1
        WHERE D.BC_TITLE = 2 ORDER BY D.BC_SEQ)");
}

std::unique_ptr<TSqlTable> Tdm_main::QueryMaxUnitPriceCode(TSqlDatabase& db) {
    // Runs on the connection it is given rather than on Main(); the single row holds NULL when
    // Bid_DanGa is empty, since MAX over no rows is NULL.
    return db.OpenResult(" Select MAX(BDG_CD) AS BDGCD From Bid_DanGa ");
}

std::unique_ptr<TSqlTable> Tdm_main::QueryBidInfo() {
    return Main().OpenResult(" SELECT * FROM Bid_Info  ");
}

std::string Tdm_main::ReviewTradeTitle(const std::string& detailCd, const std::string& partCd) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":BP_Cd", partCd);
    db.AddTextParam(":BD_DetailCd", detailCd);
    const auto table = db.OpenResult("SELECT BD_NAME, BD_ESTIMATEGJ FROM Bid_Detail "
                                     "WHERE BP_Cd = :BP_Cd AND BD_DetailCd = :BD_DetailCd");
    // The title comes from the first row's trade and name: trade "B" and name "Earthwork" give
    // "제B공종-Earthwork".
    const std::string trade = table->TextByName("BD_ESTIMATEGJ");
    return "제" + trade + "공종-" + table->TextByName("BD_NAME");
}

std::string Tdm_main::PartName(const std::string& partCd) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":BP_Cd", partCd);
    const auto table =
        db.OpenResult("SELECT BP_PartCd, BP_Name FROM Bid_Part WHERE BP_Cd = :BP_Cd");
    // Only BP_Name of the first matching row is returned.
    return table->TextByName("BP_Name");
}

std::unique_ptr<TSqlTable> Tdm_main::QueryConstructionTable() {
    return Main().OpenResult("SELECT * FROM BID_CONSTRUCTION");
}

// An empty result means no industry has that name.
std::unique_ptr<TSqlTable> Tdm_main::LookupIndustry(const std::string& industryName) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":Industry", industryName);
    return db.OpenResult("SELECT BC_NAME1 FROM BID_COMCODE "
                         "WHERE BC_CODEGUBUN = 'BPGUBUN' AND BC_NAME1 = :Industry");
}

// A group matches only through its BC_NAME2 link to the named industry's code, so a group name
// that exists under another industry yields no row.
std::unique_ptr<TSqlTable> Tdm_main::LookupWorkTypeGroup(const std::string& industryName,
                                                         const std::string& groupName) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":Industry", industryName);
    db.AddTextParam(":Grp", groupName);
    return db.OpenResult(R"(
        SELECT B.BC_NAME1 FROM BID_COMCODE A
        JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                          AND B.BC_NAME1 = :Grp
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :Industry)");
}

// The work type must hang under the group, which must hang under the industry, with all three
// matched by name.
std::unique_ptr<TSqlTable> Tdm_main::LookupWorkType(const std::string& industryName,
                                                    const std::string& groupName,
                                                    const std::string& workTypeName) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":Industry", industryName);
    db.AddTextParam(":Grp", groupName);
    db.AddTextParam(":WorkType", workTypeName);
    return db.OpenResult(R"(
        SELECT C.BC_NAME1 FROM BID_COMCODE A
        JOIN BID_COMCODE B ON B.BC_CODEGUBUN = 'GROUP' AND B.BC_NAME2 = A.BC_CODE
                          AND B.BC_NAME1 = :Grp
        JOIN BID_COMCODE C ON C.BC_CODEGUBUN = 'GONGGUBUN' AND C.BC_NAME2 = B.BC_CODE
                          AND C.BC_NAME1 = :WorkType
        WHERE A.BC_CODEGUBUN = 'BPGUBUN' AND A.BC_NAME1 = :Industry)");
}

// Matches any nationality code by name, whereas kNationality shows a name only for codes 1 and 2.
std::unique_ptr<TSqlTable> Tdm_main::LookupNationality(const std::string& nationalityName) {
    TSqlDatabase& db = Main();
    db.AddTextParam(":Nation", nationalityName);
    return db.OpenResult("SELECT * FROM BID_COMCODE "
                         "WHERE BC_CODEGUBUN = 'NATIONTYPE' AND BC_NAME1 = :Nation");
}

namespace {

// The whole number a part code writes ("01", " 1", "+1"), none for any other text.
std::optional<long long> CodeNumber(std::string_view code) {
    code = TrimmedView(code);
    // std::from_chars takes no leading '+', so one is removed first; a minus sign is still read,
    // so "-1" gives -1.
    if (!code.empty() && code.front() == '+') code.remove_prefix(1);
    long long value = 0;
    const auto r = std::from_chars(code.data(), code.data() + code.size(), value);
    // The whole remaining text must be consumed and the value must fit a long long: "1a" and an
    // out-of-range number give none, and "01" gives 1.
    if (code.empty() || r.ec != std::errc() || r.ptr != code.data() + code.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string Tdm_main::FindPart(const std::string& partCode) {
    // The host writes a part's code as it likes ("01", " 1", "1"): the stored code it names is
    // the one it equals, else the one equal to it without blanks, else the one of the same
    // number.
    const auto table = Main().OpenResult("SELECT BP_Cd FROM Bid_Part");
    // The codes are read once into a vector so that all three passes walk the same list; within a
    // pass, the first code in table order wins.
    std::vector<std::string> codes;
    for (; !table->AtEnd(); table->StepForward()) codes.push_back(table->TextAt(0));
    for (const std::string& code : codes)
        if (code == partCode) return code;
    const std::string_view trimmed = TrimmedView(partCode);
    // A code that is blank once trimmed names no part.
    if (trimmed.empty()) return {};
    for (const std::string& code : codes)
        if (TrimmedView(code) == trimmed) return code;
    // Stored "01" and host "1" fail the first two passes and meet here, both being 1; a stored
    // code that is no number gives none and never equals a number.
    const auto number = CodeNumber(partCode);
    if (!number) return {};
    for (const std::string& code : codes)
        if (CodeNumber(code) == number) return code;
    return {};
}

std::string Tdm_main::PartParam(const std::string& partCode) {
    // When no stored code matches, the code is passed on as given.
    std::string part = FindPart(partCode);
    return part.empty() ? partCode : part;
}

} // namespace tw::bid
