// make-sample-bid end to end: runs the tool and reads what it wrote with the SQLite C API.
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must be a
        // writable buffer ending in exactly those six; the filled-in string then becomes the
        // folder's path.
        std::string pattern = (fs::temp_directory_path() / "tw-sample-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing out of the destructor when the
        // folder is already gone or cannot be removed.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Copying is deleted because two copies would both remove the same folder when destroyed.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Joins a name onto the folder, e.g. dir / "bid.db" gives the path of bid.db inside it.
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Wraps text in single quotes for the POSIX shell that std::system runs; each embedded single
// quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s', and paths or
// arguments with blanks or quotes reach the tool as one word each.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const fs::path& path) {
    // Binary mode returns the bytes untranslated, which matters where two database files are
    // compared byte for byte; the same helper reads the schema script and the captured logs.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Exit code and captured output of one run; code stays -1 unless the process exited normally.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs make-sample-bid with the arguments; its output goes to files beside the logs folder.
RunResult RunTool(const std::vector<std::string>& args, const fs::path& logs) {
    // Every piece, the tool path included, goes through Quote, since the whole command line is
    // handed to a shell.
    std::string command = Quote(TW_MAKE_SAMPLE_BID);
    for (const std::string& arg : args) command += " " + Quote(arg);
    const fs::path out = logs / "stdout.log", err = logs / "stderr.log";
    // Standard output and error are redirected into two log files inside the logs folder rather
    // than piped, and read back once the process has ended.
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    // std::system blocks until the shell finishes; its result is a wait status, not the exit code
    // itself.
    const int status = std::system(command.c_str());
    RunResult result;
    // WIFEXITED is false when the process was ended by a signal; such runs report -1, which no
    // test accepts as success or as the option-error code.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    // The logs are deleted before returning, so the folder afterwards holds only what the tool
    // itself wrote; the empty-folder and single-entry checks below depend on this.
    fs::remove(out);
    fs::remove(err);
    return result;
}

// Owns one SQLite connection and renders every value as text tagged with its storage class, so
// tests can tell stored integers, reals and texts apart just by comparing strings.
class Db {
public:
    // Opens an existing file read-only, so a test never changes the database it checks; a missing
    // or unreadable file throws instead of being created.
    explicit Db(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    // An empty in-memory database, used to load the reference schema script.
    Db() {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("no memory db");
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one or more statements; SQLite allocates the error message, so it is copied before
    // sqlite3_free and thrown only when the call failed.
    void Exec(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        if (rc != SQLITE_OK) throw std::runtime_error(text);
    }

    // Every row as texts; NULL reads as "<null>", a blob as hex.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        // A prepare error is thrown with SQLite's message and the failing statement appended, so a
        // mistyped test query names itself.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        std::vector<std::vector<std::string>> rows;
        // Steps until SQLite stops returning rows; each row is converted column by column through
        // Value.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) row.push_back(Value(stmt, c));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    std::string Scalar(const std::string& sql) {
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
    }

    // First column of every row as a set, so duplicates collapse and order is lost; GROUP BY
    // counts that are all equal collapse to a single element.
    std::set<std::string> Column(const std::string& sql) {
        std::set<std::string> values;
        for (const auto& row : Rows(sql)) values.insert(row.at(0));
        return values;
    }

    // Text form of every table, its declaration and its rows with their storage classes.
    std::string Dump() {
        // Tables in name order and rows in rowid order, each table's CREATE statement first, so
        // equal contents give equal dumps and a change in declared types or in a value's storage
        // class shows up as a difference.
        std::string dump;
        for (const auto& table :
             Rows("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            dump += table[1] + "\n";
            // The table name is double-quoted so it is read as an identifier.
            for (const auto& row : Rows("SELECT * FROM \"" + table[0] + "\" ORDER BY rowid")) {
                for (const std::string& value : row) dump += value + "|";
                dump += "\n";
            }
        }
        return dump;
    }

    // Bytes of the first column of the first row; an empty array when the statement cannot be
    // prepared or returns no row.
    QByteArray Blob(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        QByteArray bytes;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                               sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
        return bytes;
    }

private:
    // Storage-class tags: an integer 101 reads "i101", a real -0.5 reads "r-0.5" in SQLite's own
    // text form, a text "1" stays "1", and a blob of bytes FF D8 reads "xffd8".
    static std::string Value(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            return "<null>";
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, c));
            std::string hex = "x";
            static const char digits[] = "0123456789abcdef";
            for (int i = 0; i < sqlite3_column_bytes(stmt, c); ++i) {
                // High nibble first, then low, each as a lowercase hex digit.
                hex += digits[bytes[i] >> 4];
                hex += digits[bytes[i] & 15];
            }
            return hex;
        }
        case SQLITE_INTEGER:
            return "i" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        case SQLITE_FLOAT:
            return "r" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        default:
            return reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        }
    }
    sqlite3* db_ = nullptr;
};

// Makes a database with the options into the folder; fails the test when the tool fails.
fs::path Make(const TempDir& dir, const std::vector<std::string>& options,
              const std::string& name = "bid.db") {
    // The database path is always the last argument, after the options.
    std::vector<std::string> args = options;
    args.push_back((dir / name).string());
    // The database folder doubles as the logs folder, so the logs are created and removed beside
    // the database.
    const RunResult result = RunTool(args, dir.Path());
    // EXPECT rather than ASSERT, so the path is returned even after a failed run and the test goes
    // on to its own checks.
    EXPECT_EQ(result.code, 0) << result.err;
    // A successful run must be silent on both streams.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    return dir / name;
}

// Tables the program reads or writes.
const char* const kTables[] = {"Bid_Info",
                               "Bid_Part",
                               "Bid_Detail",
                               "BID_DETAIL_DEL",
                               "BID_DETAILNEWREG",
                               "BID_DETAILADD",
                               "Bid_DETAILAddqty",
                               "BID_EXIMPORT",
                               "BID_DETAIL_INFO",
                               "Bid_EstimateInfo",
                               "BID_SUNDRYINFO",
                               "MJ_Loop",
                               "BID_COMCODE",
                               "ACODE",
                               "Bid_ReasonPaper",
                               "BID_REASON",
                               "Bid_DanGa",
                               "Bid_Proof",
                               "BID_PROOFCON",
                               "BID_PROOF_INFO",
                               "Bid_QtyProof",
                               "BID_QTYPROOF_INFO",
                               "BID_CONTRACTDOC",
                               "BID_CONTRACTPROOFCON",
                               "BID_CDTITLE",
                               "BID_SUBCONTRACT",
                               "BID_INDUSTRY",
                               "BID_INDUSTRYDETAIL",
                               "BID_INDUSTRYPARTSPEC",
                               "BID_INDUSTRYINVERST",
                               "BID_COSTACOUNT",
                               "BID_CONSTRUCTION",
                               "BID_PERSON",
                               "BID_SALES",
                               "BID_CORPORATENUM"};

// Columns read by name: the whole header, and every column of the statement.
const char* const kHeaderColumns[] = {
    "BI_FileVer",  "BI_FILESPECVER",  "BI_ConstCd",      "BI_BidNotiCd",       "BI_EmCd",
    "BI_BidName",  "BI_InputType",    "BI_BidCloseDate", "BI_ORDERORGID",      "BI_OrderOrg",
    "BI_MainDept", "BI_ChgrName",     "BI_ChgrTel",      "BI_MainDept2",       "BI_ChgrName2",
    "BI_ChgrTel2", "BI_DemName",      "BI_DemDept",      "BI_DemChgrName",     "BI_DemChgrTel",
    "BI_CoName",   "BI_CoAddress",    "BI_CoRegNo",      "BI_CoChiefName",     "BI_IncidentYN",
    "BI_Memo",     "BI_MainBP_Cd",    "BI_ConDay",       "BI_CostAccountType", "BI_BidKind",
    "BI_JudgeWay", "BI_JUDGEWAYTYPE", "BI_STDDIV",       "BI_ExpenseType",     "BI_BuyTax",
    "BI_HRATE",    "BI_ADDCOST",      "BI_ExceptRate",   "BI_SECTIONCOST"};

// Compared as a set against the generated Bid_Detail table, so a column added or dropped by the
// tool fails the schema test whatever the column order.
const char* const kDetailColumns[] = {
    "BP_Cd",          "BD_DetailCd",       "BD_PCd",          "BD_Level",
    "BD_Class",       "BD_Kind",           "BD_SundryPos",    "ED_NUM",
    "BD_Name",        "BD_Size",           "BD_Unit",         "BD_Qty",
    "BD_ORIQTY",      "BD_MPrice",         "BD_LPrice",       "BD_EPrice",
    "BD_TPrice",      "BD_MCost",          "BD_LCost",        "BD_ECost",
    "BD_TCost",       "BD_MsPrice",        "BD_LsPrice",      "BD_EsPrice",
    "BD_TsPrice",     "BD_ACode",          "BD_OriCode",      "BD_ORINAME",
    "BD_ORISIZE",     "BD_ORIUNIT",        "BD_EstimateGJ",   "ED_ITEMKIND",
    "BD_Memo",        "BD_MNEGATIVE",      "BD_LNEGATIVE",    "BD_ENEGATIVE",
    "BD_QTYMODIFIED", "BD_ITEMMODIFIED",   "BD_SumPQty",      "BD_DRate",
    "BD_BuyTax",      "BD_BUYTAXCALCTYPE", "BD_ESTIMATEKIND", "BD_NPERMITQTY",
    "BD_NPERMITTYPE", "BD_SUBCONT",        "BD_INSURANCEQTY", "BD_WORKNAME",
    "BD_CalcYN",      "BD_PartCd",         "BD_ORIFORM"};

// Name and declared type of each column in declaration order; a table that does not exist gives no
// rows rather than an error, which is how the missing-header test detects the absent table.
std::vector<std::vector<std::string>> Columns(Db& db, const std::string& table) {
    return db.Rows("SELECT name, type FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Every amount is the sum of its parts and every item amount the cut product of quantity and
// unit price, the way the statements compute it.
void ExpectAmountsAddUp(Db& db) {
    // The cut amount: the product is rendered as text, its first 16 characters kept and cast to an
    // integer, which drops the fraction; for BD_Qty 2.5 and price 1001 the product 2502.5 becomes
    // "2502.5" and then 2502.
    const std::string cut = "CAST(substr(CAST(BD_Qty * %s AS TEXT), 1, 16) AS INTEGER)";
    auto cutOf = [&](const std::string& price) {
        std::string text = cut;
        // Fills the single %s with the price column, e.g. BD_MPrice.
        return text.replace(text.find("%s"), 2, price);
    };
    // Items are statement lines of class S; overhead lines, kind 6, are left out of the item
    // checks.
    const std::string items = "FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind <> '6'";
    // Each query counts the rows that break one rule, so every check must answer "i0", an integer
    // zero in Db's rendering.
    const std::pair<const char*, std::string> checks[] = {
        {"unit prices",
         "SELECT count(*) " + items + " AND BD_TPrice <> BD_MPrice + BD_LPrice + BD_EPrice"},
        {"item amounts",
         "SELECT count(*) " + items + " AND BD_TCost <> BD_MCost + BD_LCost + BD_ECost"},
        {"cut amounts", "SELECT count(*) " + items + " AND (BD_MCost <> " + cutOf("BD_MPrice") +
                            " OR BD_LCost <> " + cutOf("BD_LPrice") + " OR BD_ECost <> " +
                            cutOf("BD_EPrice") + ")"},
        {"group sums",
         "SELECT count(*) FROM Bid_Detail g LEFT JOIN (SELECT BP_Cd, BD_PCd, sum(BD_MCost) m, "
         "sum(BD_LCost) l, sum(BD_ECost) e, sum(BD_TCost) t FROM Bid_Detail "
         "WHERE BD_Kind <> '6' GROUP BY BP_Cd, BD_PCd) c ON c.BP_Cd = g.BP_Cd AND c.BD_PCd = "
         "g.BD_DetailCd WHERE g.BD_Class = 'G' AND (c.t IS NULL OR g.BD_TCost <> c.t OR "
         "g.BD_MCost <> c.m OR g.BD_LCost <> c.l OR g.BD_ECost <> c.e)"},
        {"subcontract",
         "SELECT count(*) FROM BID_SUBCONTRACT WHERE BD_SUBTPRICE <> BD_SUBMPRICE + "
         "BD_SUBLPRICE + BD_SUBEPRICE OR BD_SUBTCOST <> BD_SUBMCOST + BD_SUBLCOST + BD_SUBECOST"},
        {"industry investment",
         "SELECT count(*) FROM BID_INDUSTRYINVERST i LEFT JOIN (SELECT BD_INDUSTRYCODE, "
         "sum(BD_SUBMCOST) m, sum(BD_SUBLCOST) l, sum(BD_SUBECOST) e FROM BID_INDUSTRYPARTSPEC "
         "GROUP BY BD_INDUSTRYCODE) s USING (BD_INDUSTRYCODE) WHERE BD_INVESTCOST <> "
         "BD_INVMCOST + BD_INVLCOST + BD_INVECOST OR BD_INVMCOST <> ifnull(s.m, 0) OR "
         "BD_INVLCOST <> ifnull(s.l, 0) OR BD_INVECOST <> ifnull(s.e, 0)"},
        {"added items", "SELECT count(*) FROM BID_DETAILADD WHERE BDA_TPrice <> BDA_MPrice + "
                        "BDA_LPrice + BDA_EPrice OR BDA_TCost <> BDA_MCost + BDA_LCost + "
                        "BDA_ECost"},
        {"new items", "SELECT count(*) FROM BID_DETAILNEWREG WHERE BD_TPrice <> BD_MPrice + "
                      "BD_LPrice + BD_EPrice OR BD_TCost <> BD_MCost + BD_LCost + BD_ECost"},
        {"review trades", "SELECT count(*) FROM Bid_EstimateInfo WHERE BE_TSCOST <> BE_MSCOST + "
                          "BE_LSCOST + BE_ESCOST"},
        {"breakdowns", "SELECT count(*) FROM Bid_DanGa WHERE BDG_TCost <> BDG_MCost + "
                       "BDG_LCost + BDG_ECost"},
    };
    // A group line without children fails the group check, because the LEFT JOIN leaves c.t NULL;
    // the industry check instead counts an industry without part rows as zero through ifnull.
    for (const auto& [what, sql] : checks) EXPECT_EQ(db.Scalar(sql), "i0") << what;
}

// Compares the generated database with the schema script loaded into a fresh in-memory database:
// the same tables, the same columns and the same declared types.
TEST(SampleSchema, EveryTableWithTypesTheResultSetReads) {
    TempDir dir;
    Db db(Make(dir, {}));
    Db schema;
    // TW_SCHEMA_SQL names a script file that is read whole and executed in one call.
    schema.Exec(ReadFile(TW_SCHEMA_SQL));

    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        // Names reach the tables in any letter case.
        std::string upper = table;
        // SQLite matches table names without regard to case, so the upper-cased name must still
        // find columns; an empty result means the table is missing.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(Columns(db, upper).empty());
    }
    auto names = [&](const char* table) {
        std::set<std::string> found;
        for (const auto& column : Columns(db, table)) found.insert(column[0]);
        return found;
    };
    // Exact set equality: any extra or missing header column fails.
    EXPECT_EQ(names("Bid_Info"),
              std::set<std::string>(std::begin(kHeaderColumns), std::end(kHeaderColumns)));
    EXPECT_EQ(names("Bid_Detail"),
              std::set<std::string>(std::begin(kDetailColumns), std::end(kDetailColumns)));
    std::set<std::string> declared;
    for (const auto& row : schema.Rows("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        SCOPED_TRACE(row[0]);
        const auto columns = Columns(schema, row[0]);
        // Columns compare as name and type pairs in declaration order, so a reordered or retyped
        // column in the generated file fails against the script.
        EXPECT_EQ(Columns(db, row[0]), columns);
        // Collects every declared type name across the script's tables for the check below.
        for (const auto& column : columns) declared.insert(column[1]);
    }
    // Only type names that the result-set layer maps exactly, in capitals.
    EXPECT_EQ(declared, (std::set<std::string>{"BLOB", "INTEGER", "NUMERIC", "TEXT"}));

    // Spot checks of declared types, each triple being table, column and expected type; the type
    // decides the column's affinity and so how comparisons and reads behave.
    const char* const types[][3] = {
        {"Bid_Detail", "BD_Kind", "TEXT"},
        {"Bid_Detail", "BD_DetailCd", "TEXT"},
        {"Bid_Detail", "BD_Qty", "NUMERIC"},
        {"Bid_Detail", "BD_TCost", "NUMERIC"},
        {"Bid_Detail", "BD_Level", "INTEGER"},
        {"Bid_Detail", "BD_SundryPos", "TEXT"},
        {"Bid_Detail", "BD_NPERMITQTY", "INTEGER"},
        {"Bid_Info", "BI_JudgeWay", "TEXT"},
        {"Bid_Info", "BI_ORDERORGID", "INTEGER"},
        {"Bid_Info", "BI_HRATE", "NUMERIC"},
        {"Bid_Part", "BP_PartCd", "TEXT"},
        {"Bid_Part", "BP_GovSupp", "NUMERIC"},
        {"Bid_Proof", "BP_Image", "BLOB"},
        {"Bid_Proof", "BP_ImageGIF", "TEXT"},
        {"BID_DETAIL_INFO", "BDI_VALUE", "TEXT"},
        {"BID_SUBCONTRACT", "BD_SUBTCOST", "NUMERIC"},
        {"Bid_DETAILAddqty", "BD_ADDQTY", "NUMERIC"},
        {"BID_DETAILADD", "BDA_DetailCd", "INTEGER"},
    };
    for (const auto& t : types)
        EXPECT_EQ(db.Scalar(std::string("SELECT type FROM pragma_table_info('") + t[0] +
                            "') WHERE name = '" + t[1] + "'"),
                  t[2])
            << t[0] << "." << t[1];

    // Codes stored as text answer quoted and bare comparisons alike; integer flags too.
    const std::string overheads = db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = '6'");
    // The count must be non-zero, or the equalities below would hold trivially on empty results.
    EXPECT_NE(overheads, "i0");
    // Against a TEXT column the integer 6 is converted to text before comparing, so it matches the
    // stored '6'.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = 6"), overheads);
    // A double-quoted "6" names no column, so SQLite reads it as the string '6'.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = \"6\""), overheads);
    // Different letter cases of the table name and both quote styles must give the same count.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM BID_DETAIL WHERE BD_SUBCONT = \"1\""),
              db.Scalar("SELECT count(*) FROM Bid_detail WHERE BD_SUBCONT = 1"));
    // BP_Cd compared with the integer 1 and with the text '1' must agree.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BP_Cd = 1"),
              db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BP_Cd = '1'"));
}

// Each case builds its own database with the given options and checks the one header row; expected
// values use Db's rendering, so TEXT columns appear bare and INTEGER columns with the i prefix.
TEST(SampleHeader, FollowsTheOptions) {
    struct Case {
        std::vector<std::string> options;
        std::map<std::string, std::string> expected;
    };
    // The first case shows the defaults, the second overrides them (organisation id 104 brings its
    // own name, and an empty --file-format-ver stays an empty string, not NULL).
    const Case cases[] = {
        {{},
         {{"BI_BidKind", "1"},
          {"BI_JudgeWay", "3"},
          {"BI_JUDGEWAYTYPE", "0"},
          {"BI_ORDERORGID", "i101"},
          {"BI_OrderOrg", "조달청"},
          {"BI_STDDIV", "1"},
          {"BI_FILESPECVER", "7.7"},
          {"BI_BuyTax", "0"}}},
        {{"--bid-kind", "A0", "--judge-way", "1", "--judge-way-type", "1", "--order-org-id", "104",
          "--std-div", "0", "--file-format-ver", "", "--buy-tax", "1", "--cost-account-type", "2"},
         {{"BI_BidKind", "A0"},
          {"BI_JudgeWay", "1"},
          {"BI_JUDGEWAYTYPE", "1"},
          {"BI_ORDERORGID", "i104"},
          {"BI_OrderOrg", "한국수자원공사"},
          {"BI_STDDIV", "0"},
          {"BI_FILESPECVER", ""},
          {"BI_BuyTax", "1"},
          {"BI_CostAccountType", "2"}}},
        // Malformed values reach the database as they were given.
        {{"--judge-way", "세번째", "--buy-tax", "x", "--main-dept2", "A", "--header",
          "BI_SECTIONCOST=1500", "--header", "BI_OrderOrg=시험기관", "--bid-name", "시험 공사"},
         {{"BI_JudgeWay", "세번째"},
          {"BI_BuyTax", "x"},
          {"BI_MainDept2", "A"},
          {"BI_SECTIONCOST", "i1500"},
          {"BI_OrderOrg", "시험기관"},
          {"BI_BidName", "시험 공사"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Db db(Make(dir, c.options));
        ASSERT_EQ(db.Scalar("SELECT count(*) FROM Bid_Info"), "i1");
        for (const auto& [column, value] : c.expected)
            EXPECT_EQ(db.Scalar("SELECT " + column + " FROM Bid_Info"), value) << column;
        // The header has every column filled.
        for (const auto& column : Columns(db, "Bid_Info"))
            EXPECT_NE(db.Scalar("SELECT " + column[0] + " FROM Bid_Info"), "<null>") << column[0];
    }
}

// Both variants must still write the statement, since only the header is affected; the two
// databases share one folder under different names.
TEST(SampleHeader, EmptyOrMissingHeaderTable) {
    TempDir dir;
    Db empty(Make(dir, {"--empty-header"}, "empty.db"));
    EXPECT_EQ(empty.Scalar("SELECT count(*) FROM Bid_Info"), "i0");
    EXPECT_NE(empty.Scalar("SELECT count(*) FROM Bid_Detail"), "i0");

    Db missing(Make(dir, {"--no-header-table"}, "missing.db"));
    EXPECT_TRUE(Columns(missing, "Bid_Info").empty());
    EXPECT_NE(missing.Scalar("SELECT count(*) FROM Bid_Detail"), "i0");
}

TEST(SampleContent, StatementTreeKindsAndSideTables) {
    TempDir dir;
    // Six parts of 40 items each.
    Db db(Make(dir, {"--parts", "6", "--items", "40"}));
    ExpectAmountsAddUp(db);

    // Part codes are exactly A to F for six parts.
    EXPECT_EQ(db.Column("SELECT BP_PartCd FROM Bid_Part"),
              (std::set<std::string>{"A", "B", "C", "D", "E", "F"}));
    // --items counts the items of each part, overheads aside.
    EXPECT_EQ(db.Column("SELECT count(*) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind <> "
                        "'6' GROUP BY BP_Cd"),
              std::set<std::string>{"i40"});
    // Every part closes with overhead lines at every position, each with a target code.
    EXPECT_EQ(db.Column("SELECT BP_Cd || ':' || group_concat(DISTINCT BD_SundryPos) FROM "
                        "(SELECT * FROM Bid_Detail WHERE BD_Kind = '6' ORDER BY BD_SundryPos) "
                        "GROUP BY BP_Cd"),
              (std::set<std::string>{"1:1,2,3,4,6", "2:1,2,3,4,6", "3:1,2,3,4,6", "4:1,2,3,4,6",
                                     "5:1,2,3,4,6", "6:1,2,3,4,6"}));
    // Overhead lines are level-1 statement lines with a positive BD_SumPQty.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = '6' AND (BD_Class <> "
                        "'S' OR BD_Level <> 1 OR NOT BD_SumPQty > 0)"),
              "i0");
    // At least one overhead line carries a rate.
    EXPECT_NE(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = '6' AND BD_DRate > 0"),
              "i0");
    // The value-added tax line that the one-won correction looks for, once per part.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = '6' AND BD_EstimateGJ "
                        "= 'H' AND BD_SumPQty = 5"),
              "i6");
    // A tree: every line below level 1 hangs under a group one level up in its part, and the
    // detail codes keep statement order as text.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail c LEFT JOIN Bid_Detail p ON p.BP_Cd = "
                        "c.BP_Cd AND p.BD_DetailCd = c.BD_PCd WHERE c.BD_Level > 1 AND "
                        "(p.BD_Class IS NOT 'G' OR p.BD_Level <> c.BD_Level - 1 OR "
                        "p.BD_DetailCd >= c.BD_DetailCd)"),
              "i0");
    // No line is deeper than level 3, and at least one reaches it.
    EXPECT_EQ(db.Scalar("SELECT max(BD_Level) FROM Bid_Detail"), "i3");

    // Every listed kind appears in part 1; other kinds may appear as well.
    std::set<std::string> kinds = db.Column("SELECT BD_Kind FROM Bid_Detail WHERE BP_Cd = '1'");
    for (const char* kind :
         {"0", "1", "2", "3", "4", "5", "6", "7", "11", "17", "19", "20", "21", "22"})
        EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
    // Exactly six groups of kind 4 across all parts.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind = '4' AND BD_Class = "
                        "'G'"),
              "i6");
    // The only additional quantities below 0.001 in part 1 are the reals -0.5 and 0.00001, the
    // latter in SQLite's text form "1.0e-05".
    EXPECT_EQ(db.Column("SELECT BD_ADDQTY FROM Bid_DETAILAddqty WHERE BP_Cd = '1' AND "
                        "BD_ADDQTY < 0.001"),
              (std::set<std::string>{"r-0.5", "r1.0e-05"}));
    // Exactly one item has no original quantity.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_ORIQTY IS "
                        "NULL"),
              "i1");
    // Some lines carry a quantity-modified flag with a quantity below the original, and some an
    // item-modified flag with a changed size.
    EXPECT_NE(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_QTYMODIFIED = '1' AND "
                        "BD_Qty < BD_ORIQTY"),
              "i0");
    EXPECT_NE(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_ITEMMODIFIED = '1' AND "
                        "BD_Size <> BD_ORISIZE"),
              "i0");
    // The H01 values are exactly the texts "12" and "12.5".
    EXPECT_EQ(db.Column("SELECT BDI_VALUE FROM BID_DETAIL_INFO WHERE BDI_KIND = 'H01'"),
              (std::set<std::string>{"12", "12.5"}));
    // Reference codes come from the catalogue; review trades have their reference amounts.
    EXPECT_NE(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_ACode <> ''"), "i0");
    // Every non-empty reference code is in the ACODE catalogue.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_ACode <> '' AND BD_ACode NOT "
                        "IN (SELECT A_CODE FROM ACODE)"),
              "i0");
    // Each item estimate code other than '0' appears in Bid_EstimateInfo.
    EXPECT_EQ(db.Scalar("SELECT count(DISTINCT BD_EstimateGJ) FROM Bid_Detail WHERE "
                        "BD_Class = 'S' AND BD_Kind <> '6' AND BD_EstimateGJ <> '0' AND "
                        "BD_EstimateGJ NOT IN (SELECT BE_EstimateGJ FROM Bid_EstimateInfo)"),
              "i0");
    // Code lists refer to their parents.
    EXPECT_EQ(db.Column("SELECT DISTINCT BC_CODEGUBUN FROM BID_COMCODE"),
              (std::set<std::string>{"BPGUBUN", "GONGGUBUN", "GROUP", "KIND", "NATIONTYPE"}));
    // GROUP codes name a BPGUBUN code in BC_NAME2, and GONGGUBUN codes name a GROUP code.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM BID_COMCODE c WHERE (BC_CODEGUBUN = 'GROUP' AND "
                        "BC_NAME2 NOT IN (SELECT BC_CODE FROM BID_COMCODE WHERE BC_CODEGUBUN = "
                        "'BPGUBUN')) OR (BC_CODEGUBUN = 'GONGGUBUN' AND BC_NAME2 NOT IN (SELECT "
                        "BC_CODE FROM BID_COMCODE WHERE BC_CODEGUBUN = 'GROUP'))"),
              "i0");
    // Proof links point only at existing proofs and reason papers.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM BID_PROOFCON WHERE BP_No NOT IN (SELECT BP_No "
                        "FROM Bid_Proof) OR BR_No NOT IN (SELECT BR_No FROM Bid_ReasonPaper)"),
              "i0");
    // Each reason paper points at an existing detail line of its part with the same estimate code;
    // a missing line shows as NULL BD_Kind through the LEFT JOIN.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_ReasonPaper r LEFT JOIN Bid_Detail d ON "
                        "d.BP_Cd = r.BP_Cd AND d.BD_DetailCd = r.BD_DetailCd WHERE d.BD_Kind IS "
                        "NULL OR d.BD_EstimateGJ <> r.BR_EstimateGJ"),
              "i0");

    // Subcontract cost lines belong to overhead lines.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM BID_COSTACOUNT c WHERE NOT EXISTS (SELECT 1 FROM "
                        "Bid_Detail d WHERE d.BD_DetailCd = c.BD_DetailCd AND d.BD_Kind = '6')"),
              "i0");

    // Every table the program reads or writes gets at least one row.
    for (const char* table : kTables) {
        if (std::string(table) == "BID_CORPORATENUM") continue; // written by a job
        EXPECT_NE(db.Scalar(std::string("SELECT count(*) FROM ") + table), "i0") << table;
    }
}

// Each ordering organisation brings its own kinds and never kind 19; only organisation 110 has
// exactly one line of item kind 11.
TEST(SampleContent, KindsOfTheOrderingOrganisation) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"104", {"9", "12", "18"}},
        {"110", {"8", "9", "10"}},
        {"113", {"9", "12", "13"}},
    };
    for (const auto& [org, kinds] : cases) {
        TempDir dir;
        // One part suffices, since the test only asks which kinds appear.
        Db db(Make(dir, {"--order-org-id", org, "--parts", "1"}));
        const std::set<std::string> found = db.Column("SELECT BD_Kind FROM Bid_Detail");
        for (const char* kind : kinds) EXPECT_TRUE(found.count(kind)) << org << " kind " << kind;
        EXPECT_FALSE(found.count("19")) << org;
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE ED_ITEMKIND = '11'"),
                  std::string(org) == "110" ? "i1" : "i0");
    }
}

// Item counts down to zero still give consistent amounts and a statement of kinds 0 and 6 only; 29
// items in two parts must count "i58".
TEST(SampleContent, SmallPartsStayConsistent) {
    TempDir dir;
    for (const char* items : {"0", "1", "29"}) {
        // One folder for all counts, one file per count.
        Db db(Make(dir, {"--items", items, "--parts", "2"}, std::string("p") + items + ".db"));
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind "
                            "<> '6'"),
                  "i" + std::to_string(2 * std::atoi(items)));
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Kind <> '0' AND BD_Kind "
                            "<> '6'"),
                  "i0");
        ExpectAmountsAddUp(db);
    }
}

// The same seed twice must give equal dumps and byte-identical files; a different seed must change
// the contents.
TEST(SampleDeterminism, SameSeedGivesTheSameDatabase) {
    TempDir dir;
    const std::vector<std::string> options = {"--seed", "42", "--parts", "2", "--items", "60"};
    const fs::path a = Make(dir, options, "a.db");
    const fs::path b = Make(dir, options, "b.db");
    const fs::path c = Make(dir, {"--seed", "43", "--parts", "2", "--items", "60"}, "c.db");
    Db da(a), db(b), dc(c);
    const std::string dump = da.Dump();
    EXPECT_EQ(dump, db.Dump());
    EXPECT_NE(dump, dc.Dump());
    // Byte equality is stricter than the dump, as it also covers the file's pages and header
    // bytes.
    EXPECT_TRUE(ReadFile(a) == ReadFile(b)) << "files differ";
}

// Each case must exit with code 1, print an error starting with the tool's name, and leave its
// folder empty.
TEST(SampleOptions, BadOptionsFailAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--items", "-1", "x.db"},
        {"--items", "100001", "x.db"},
        {"--items", "12a", "x.db"},
        {"--parts", "0", "x.db"},
        {"--seed", "abc", "x.db"},
        {"--order-org-id", "1x", "x.db"},
        {"--frobnicate", "x.db"},
        {"--judge-way"},
        {},
        {"x.db", "y.db"},
        {"--header", "=1", "x.db"},
        {"--header", "BI_Unknown=1", "x.db"},
        {"--empty-header", "--no-header-table", "x.db"},
        {"."}, // a folder
    };
    for (const auto& args : cases) {
        TempDir dir;
        std::vector<std::string> absolute;
        for (const std::string& arg : args)
            absolute.push_back(arg.ends_with(".db") || arg == "." ? (dir / arg).string() : arg);
        const RunResult result = RunTool(absolute, dir.Path());
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        EXPECT_EQ(result.code, 1) << shown;
        EXPECT_TRUE(result.err.starts_with("make-sample-bid: ")) << shown << result.err;
        // RunTool removed its logs, so anything left here was written by the tool.
        EXPECT_TRUE(fs::is_empty(dir.Path())) << shown;
    }
}

// A file that is not a database is overwritten.
TEST(SampleOptions, ReplacesAnExistingFile) {
    TempDir dir;
    // The temporary stream is destroyed at the end of the statement, so the stray text is written
    // and closed before the run.
    std::ofstream(dir / "bid.db") << "not a database";
    Db db(Make(dir, {"--parts", "1", "--items", "5"}));
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Part"), "i1");
    // Exactly one entry afterwards: the database itself, with no leftover temporary or journal
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// Proof images decode with a real image reader, after the rules by which the program finds
// them: a JPEG may sit behind a few bytes, a GIF is Base64 text in lines.
TEST(SampleImages, ProofImagesDecode) {
    TempDir dir;
    Db db(Make(dir, {}));
    const QColor quadrants[] = {{200, 40, 40}, {40, 160, 60}, {40, 70, 200}, {230, 210, 50}};
    // Checks size and samples the centre of each quadrant: q % 2 picks the column at 1/4 or 3/4 of
    // the width and q / 2 the row, so in a 16 by 16 image q = 3 is read at (12, 12) and must be
    // near {230, 210, 50}; an ASSERT failure returns from the lambda only.
    auto expectPicture = [&](const QImage& image, int width, int height, int tolerance) {
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.height(), height);
        for (int q = 0; q < 4; ++q) {
            const QColor pixel =
                image.pixelColor((q % 2 ? 3 : 1) * width / 4, (q / 2 ? 3 : 1) * height / 4);
            // Tolerance 6 allows for JPEG's lossy coding; GIF pixels must match exactly, with
            // tolerance 0.
            EXPECT_NEAR(pixel.red(), quadrants[q].red(), tolerance) << q;
            EXPECT_NEAR(pixel.green(), quadrants[q].green(), tolerance) << q;
            EXPECT_NEAR(pixel.blue(), quadrants[q].blue(), tolerance) << q;
        }
    };
    const auto proofs = db.Rows("SELECT BP_No, BP_ImageType FROM Bid_Proof ORDER BY BP_No");
    // Five proofs, of which the end of the test requires three JPEGs and two GIFs.
    ASSERT_EQ(proofs.size(), 5u);
    std::vector<int> jpegStarts;
    int gifs = 0;
    bool brokenLines = false;
    for (const auto& proof : proofs) {
        // BP_No comes back as "i" followed by the number; dropping the tag leaves the bare number
        // to splice into the next query.
        const std::string no = proof[0].substr(1);
        SCOPED_TRACE(no);
        if (proof[1] == "JPG") {
            const QByteArray bytes = db.Blob("SELECT BP_Image FROM Bid_Proof WHERE BP_No = " + no);
            // The offset of the first FF D8 FF sequence, the JPEG start marker, is the number of
            // bytes in front of the image.
            const int start = static_cast<int>(bytes.indexOf("\xFF\xD8\xFF"));
            jpegStarts.push_back(start);
            expectPicture(QImage::fromData(bytes.mid(start), "JPEG"), 16, 16, 6);
        } else {
            ASSERT_EQ(proof[1], "GIF");
            std::string text = db.Scalar("SELECT BP_ImageGIF FROM Bid_Proof WHERE BP_No = " + no);
            brokenLines = brokenLines || text.find("\r\n") != std::string::npos;
            std::erase(text, '\r');
            std::erase(text, '\n');
            // Base64 text is a multiple of four characters once the line breaks are stripped.
            ASSERT_EQ(text.size() % 4, 0u);
            const QByteArray bytes = QByteArray::fromBase64(
                QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
            ASSERT_TRUE(bytes.startsWith("GIF89a"));
            expectPicture(QImage::fromData(bytes, "GIF"), 32, 24, 0);
            ++gifs;
        }
    }
    // Offsets in BP_No order: the first JPEG starts at byte 0, the others behind 4 and 9 bytes.
    EXPECT_EQ(jpegStarts, (std::vector<int>{0, 4, 9}));
    EXPECT_EQ(gifs, 2);
    // At least one GIF must break its Base64 lines with CR LF.
    EXPECT_TRUE(brokenLines);
}

// The largest item count the tool accepts, since 100001 is rejected in the options test.
TEST(SampleLarge, HundredThousandItems) {
    TempDir dir;
    Db db(Make(dir, {"--items", "100000", "--parts", "1"}));
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind <> "
                        "'6'"),
              "i100000");
    ExpectAmountsAddUp(db);
}

} // namespace

int main(int argc, char** argv) {
    // Qt's image readers are plugins; an application object lets Qt find them.
    QCoreApplication app(argc, argv);
    // InitGoogleTest removes the flags it recognises from argv before the tests run.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
