#include "db/u_SqlDb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tw::db;

namespace {

// Message of the exception that the call raises; fails the test when it raises none.
template <typename F> std::string MessageOf(F&& call) {
    try {
        call();
    } catch (const ESqlException& e) {
        return e.what();
    }
    ADD_FAILURE() << "no ESqlException raised";
    return {};
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "sqldb_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        fPath = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(fPath, ec);
    }
    std::string File(const std::string& name) const { return (fPath / name).string(); }
    const fs::path& Path() const { return fPath; }

private:
    fs::path fPath;
};

class SqlDbTest : public ::testing::Test {
protected:
    TSqlDatabase db{""};
};

} // namespace

TEST_F(SqlDbTest, EmptyResultSet) {
    db.RunStatement("CREATE TABLE Bid_Info (BI_FileVer TEXT)");
    auto t = db.OpenResult("SELECT BI_FileVer FROM Bid_Info");
    EXPECT_EQ(t->RowTotal(), 0);
    EXPECT_TRUE(t->AtEnd());
    EXPECT_TRUE(t->AtFirst());
    EXPECT_FALSE(t->Rewind());
    EXPECT_FALSE(t->StepForward());
    EXPECT_FALSE(t->StepBack());
    EXPECT_EQ(MessageOf([&] { t->ColumnIndexOf("BI_FileVer"); }),
              "Field BI_FileVer Not found. Empty dataset");
    EXPECT_EQ(MessageOf([&] { t->TextByName("BI_FileVer"); }),
              "Field BI_FileVer Not found. Empty dataset");
    EXPECT_EQ(MessageOf([&] { t->TextAt(0); }), "Table is at End of File");

    // A statement that returns no rows at all also gives an empty result set.
    EXPECT_EQ(db.OpenResult("INSERT INTO Bid_Info VALUES ('1')")->RowTotal(), 0);
    EXPECT_EQ(db.OpenResult("SELECT count(*) FROM Bid_Info")->IntegerAt(0), 1);
}

TEST_F(SqlDbTest, ColumnKindsFromDeclaredTypes) {
    struct Case {
        const char* declared;
        const char* value; // SQL literal stored in the column
        TSqlColumnKind kind;
        const char* text; // TextAt
    };
    const Case cases[] = {
        {"INTEGER", "42", TSqlColumnKind::Integer, "42"},
        // SQLite hands back its own standard type names (INT, INTEGER, REAL, TEXT, BLOB) in
        // capitals however they were written; the others keep their letters.
        {"integer", "42", TSqlColumnKind::Integer, "42"},
        {"numeric", "2.5", TSqlColumnKind::Text, "2.5"},
        {"Float", "2.50", TSqlColumnKind::Text, "2.5"},
        {"boolean", "1", TSqlColumnKind::Text, "1"},
        {"INT", "42", TSqlColumnKind::Text, "42"},
        {"BOOLEAN", "1", TSqlColumnKind::Integer, "1"},
        {"NUMERIC", "100.0", TSqlColumnKind::Float, "100"},
        {"FLOAT", "1234.5", TSqlColumnKind::Float, "1234.5"},
        {"DOUBLE", "1e20", TSqlColumnKind::Float, "1E20"},
        {"REAL", "0.1", TSqlColumnKind::Float, "0.1"},
        {"Real", "2.5", TSqlColumnKind::Float, "2.5"},
        {"NUMERIC", "'abc'", TSqlColumnKind::Float, "0"},
        {"INTEGER", "'12x'", TSqlColumnKind::Integer, "12"},
        {"BLOB", "x'41420043'", TSqlColumnKind::Blob, ""}, // bytes checked below
        {"TEXT", "'가나다'", TSqlColumnKind::Text, "가나다"},
        {"TEXT", "100.0", TSqlColumnKind::Text, "100.0"},
        {"VARCHAR(20)", "12", TSqlColumnKind::Text, "12"},
        {"DECIMAL(15,2)", "12.5", TSqlColumnKind::Text, "12.5"},
        {"DATE", "'2024-01-02'", TSqlColumnKind::Text, "2024-01-02"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.value);
        const std::string table = "k" + std::to_string(n++);
        db.RunStatement("CREATE TABLE " + table + " (v " + c.declared + ")");
        db.RunStatement("INSERT INTO " + table + " VALUES (" + c.value + ")");
        auto t = db.OpenResult("SELECT v FROM " + table);
        ASSERT_EQ(t->RowTotal(), 1);
        EXPECT_EQ(t->ColumnKind(0), c.kind);
        if (c.kind != TSqlColumnKind::Blob) {
            EXPECT_EQ(t->TextAt(0), c.text);
        }
    }
    // The blob keeps its bytes, zero byte included.
    auto t = db.OpenResult("SELECT x'41420043' AS b");
    EXPECT_EQ(t->ColumnKind(0), TSqlColumnKind::Blob);
    EXPECT_EQ(t->TextAt(0), std::string("AB\0C", 4));
    EXPECT_EQ(t->BlobTextAt(0), std::string("AB\0C", 4));
}

TEST_F(SqlDbTest, ValuesAsStored) {
    struct Case {
        const char* declared; // nullptr: an expression column without a declared type
        const char* values;   // SQL literals, one per row
        TSqlColumnKind kind;  // the column's kind once every row is read
        std::vector<std::string> texts;
    };
    using K = TSqlColumnKind;
    const Case cases[] = {
        // A fraction after a whole first value is kept, and whole floats still read whole.
        {nullptr,
         "1, 1992.92, 1234.75, 100.0, 1e20, -3",
         K::Integer,
         {"1", "1992.92", "1234.75", "100", "1E20", "-3"}},
        {nullptr, "0.5, 2, 9007199254740993", K::Float, {"0.5", "2", "9007199254740993"}},
        // The first value that is not NULL decides.
        {nullptr, "NULL, 2.5, 7", K::Float, {"", "2.5", "7"}},
        {nullptr, "NULL, NULL, 4", K::Integer, {"", "", "4"}},
        {nullptr, "NULL, 'b', 7, 2.50", K::Text, {"", "b", "7", "2.5"}},
        {nullptr, "NULL, NULL", K::Null, {"", ""}},
        // Texts in a number column: separators are read, SQLite's reading serves the rest.
        {nullptr,
         "1, '1,234.5', '12,000', ' 2.25', 'abc', '12x'",
         K::Integer,
         {"1", "1234.5", "12000", "2.25", "0", "12"}},
        {"NUMERIC",
         "'1,234.5', '-1,234,567.89', '1,234', 100.0, 1e20, '1,', ',5', 'abc'",
         K::Float,
         {"1234.5", "-1234567.89", "1234", "100", "1E20", "1", "0", "0"}},
        // A declared integer column keeps whole numbers only.
        {"INTEGER",
         "2.5, '1,234', '1,234.9', '+12,345', '-7'",
         K::Integer,
         {"2", "1234", "1234", "12345", "-7"}},
        {"TEXT", "'1,234.5', 3, 1.50", K::Text, {"1,234.5", "3", "1.5"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared ? c.declared : "none") + ": " + c.values);
        std::string sql;
        std::string rows;
        for (std::string_view rest = c.values; !rest.empty();) {
            const std::size_t comma = rest.find(", ");
            rows +=
                std::string(rows.empty() ? "(" : ", (") + std::string(rest.substr(0, comma)) + ")";
            rest = comma == std::string_view::npos ? "" : rest.substr(comma + 2);
        }
        if (c.declared) {
            const std::string table = "v" + std::to_string(n++);
            db.RunStatement("CREATE TABLE " + table + " (v " + c.declared + ")");
            db.RunStatement("INSERT INTO " + table + " VALUES " + rows);
            sql = "SELECT v FROM " + table + " ORDER BY rowid";
        } else {
            sql = "SELECT column1 AS v FROM (VALUES " + rows + ")";
        }
        auto t = db.OpenResult(sql);
        ASSERT_EQ(t->RowTotal(), static_cast<int>(c.texts.size()));
        EXPECT_EQ(t->ColumnKind(0), c.kind);
        for (const std::string& text : c.texts) {
            EXPECT_EQ(t->TextAt(0), text) << "row " << t->RowIndex();
            t->StepForward();
        }
    }

    // The numbers behind the texts, and what the grid takes them for.
    auto t = db.OpenResult("SELECT column1 FROM (VALUES (1), (1992.92), ('1,234.5'), (NULL))");
    EXPECT_EQ(t->ValueKind(0), TSqlColumnKind::Integer);
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(t->ValueKind(0), TSqlColumnKind::Float);
    EXPECT_EQ(t->FloatAt(0), 1992.92);
    EXPECT_EQ(t->IntegerAt(0), 1992);
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(t->FloatAt(0), 1234.5);
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(t->ValueKind(0), TSqlColumnKind::Null);
    EXPECT_EQ(t->TextByName("column1"), "0");

    // A sum over amounts whose first row is whole keeps its fraction.
    db.RunStatement("CREATE TABLE a (g TEXT, amount NUMERIC)");
    db.RunStatement("INSERT INTO a VALUES ('x', 1000), ('y', 1353804075), ('y', 1.25)");
    auto sums = db.OpenResult("SELECT g, sum(amount) AS s FROM a GROUP BY g ORDER BY g");
    EXPECT_EQ(sums->TextByName("S"), "1000");
    sums->StepForward();
    EXPECT_EQ(sums->TextByName("S"), "1353804076.25");

    // A null-kind column is no number.
    auto nulls = db.OpenResult("SELECT NULL AS n");
    EXPECT_EQ(nulls->ColumnKind(0), TSqlColumnKind::Null);
    EXPECT_EQ(nulls->TextByName("n"), "");
}

TEST_F(SqlDbTest, AbsentValuesAndWrongKinds) {
    db.RunStatement("CREATE TABLE t (i INTEGER, f NUMERIC, s TEXT, b BLOB)");
    db.RunStatement("INSERT INTO t VALUES (NULL, NULL, NULL, NULL)");
    db.RunStatement("INSERT INTO t VALUES (7, -2.75, 'abc', x'')");
    db.RunStatement("INSERT INTO t VALUES (-9, 1e30, '5', x'00ff')");
    auto t = db.OpenResult("SELECT * FROM t");
    ASSERT_EQ(t->RowTotal(), 3);

    // Row 0: all NULL.
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(t->IsAbsent(c));
        EXPECT_EQ(t->TextAt(c), "");
        EXPECT_EQ(t->FloatAt(c), 0.0);
        EXPECT_EQ(t->IntegerAt(c), 0);
        EXPECT_EQ(t->BlobTextAt(c), "");
    }
    EXPECT_EQ(t->TextByName("i"), "0");
    EXPECT_EQ(t->TextByName("F"), "0");
    EXPECT_EQ(t->TextByName("s"), "");
    EXPECT_EQ(t->TextByName("b"), "");

    // Row 1: present values; an empty blob is absent.
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(t->TextByName("i"), "7");
    EXPECT_EQ(t->FloatAt(0), 7.0);
    EXPECT_EQ(t->TextAt(1), "-2.75");
    EXPECT_EQ(t->IntegerAt(1), -2); // truncated toward zero
    EXPECT_EQ(t->FloatAt(1), -2.75);
    EXPECT_EQ(MessageOf([&] { t->FloatAt(2); }), "Not an integer or numeric field");
    EXPECT_EQ(MessageOf([&] { t->IntegerAt(2); }), "Not an integer or numeric field");
    EXPECT_EQ(MessageOf([&] { t->BlobTextAt(2); }), "Not a Blob field");
    EXPECT_EQ(MessageOf([&] { t->BlobTextAt(0); }), "Not a Blob field");
    EXPECT_TRUE(t->IsAbsent(3));
    EXPECT_EQ(t->BlobTextAt(3), "");

    // Row 2: a float beyond the integer range is held at the range's end, not undefined.
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(t->IntegerAt(1), INT64_MAX);
    EXPECT_EQ(t->TextAt(1), "1E30");
    EXPECT_EQ(MessageOf([&] { t->FloatAt(3); }), "Not an integer or numeric field");
    EXPECT_EQ(t->BlobTextAt(3), std::string("\0\xff", 2));

    EXPECT_EQ(MessageOf([&] { t->TextAt(4); }), "Column index out of range: 4");
    EXPECT_EQ(MessageOf([&] { t->TextAt(-1); }), "Column index out of range: -1");
    EXPECT_EQ(MessageOf([&] { t->ColumnIndexOf("nope"); }), "Field not found in dataset: nope");
    ASSERT_TRUE(t->StepForward());
    EXPECT_EQ(MessageOf([&] { t->IntegerAt(0); }), "Table is at End of File");
}

TEST_F(SqlDbTest, NavigationAndIndependence) {
    db.RunStatement("CREATE TABLE t (n INTEGER)");
    db.RunStatement("INSERT INTO t VALUES (10), (20), (30)");
    auto t = db.OpenResult("SELECT n FROM t ORDER BY n");
    EXPECT_EQ(t->RowTotal(), 3);
    EXPECT_TRUE(t->AtFirst());
    EXPECT_FALSE(t->StepBack());
    std::string seen;
    while (!t->AtEnd()) {
        seen += t->TextAt(0) + ",";
        // Other statements may run while a result set is being read.
        db.RunStatement("UPDATE t SET n = n + 1");
        t->StepForward();
    }
    EXPECT_EQ(seen, "10,20,30,");
    EXPECT_FALSE(t->StepForward());
    EXPECT_EQ(t->RowIndex(), 3);
    EXPECT_TRUE(t->StepBack());
    EXPECT_EQ(t->IntegerAt(0), 30);
    EXPECT_TRUE(t->Rewind());
    EXPECT_TRUE(t->AtFirst());
    EXPECT_EQ(t->IntegerAt(0), 10);
}

// A result of many rows keeps every value where it was read, whatever its size: texts that fill
// several blocks of the byte store, texts larger than a block's share, numbers and NULLs among
// them, and empty texts apart from NULL.
TEST_F(SqlDbTest, LargeResultsKeepEveryValue) {
    db.RunStatement("CREATE TABLE t (n INTEGER, x REAL, s TEXT, b BLOB)");
    db.RunStatement(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 6000) "
        "INSERT INTO t SELECT i, i / 4.0, CASE WHEN i % 7 = 0 THEN NULL WHEN i % 11 = 0 THEN '' "
        "WHEN i % 1000 = 0 THEN printf('%.*c', 100000 + i, 'y') "
        "ELSE printf('%.*c', i % 97 + 1, 'x') || i END, CASE WHEN i % 5 = 0 THEN zeroblob(0) ELSE "
        "CAST(printf('b%d', i) AS BLOB) END "
        "FROM k");
    auto t = db.OpenResult("SELECT n, x, s, b FROM t ORDER BY n");
    ASSERT_EQ(t->RowTotal(), 6000);
    for (int i = 1; !t->AtEnd(); t->StepForward(), ++i) {
        ASSERT_EQ(t->IntegerAt(0), i);
        ASSERT_EQ(t->FloatAt(1), i / 4.0);
        std::string s;
        if (i % 7 != 0 && i % 11 != 0)
            s = i % 1000 == 0
                    ? std::string(static_cast<std::size_t>(100000 + i), 'y')
                    : std::string(static_cast<std::size_t>(i % 97 + 1), 'x') + std::to_string(i);
        ASSERT_EQ(t->IsAbsent(2), i % 7 == 0) << i;
        ASSERT_EQ(t->TextAt(2), s) << i;
        ASSERT_EQ(t->IsAbsent(3), i % 5 == 0) << i;
        ASSERT_EQ(t->BlobTextAt(3), i % 5 == 0 ? "" : "b" + std::to_string(i)) << i;
    }
}

TEST_F(SqlDbTest, ColumnNamesAreUpperCasedAndFirstOneWins) {
    db.RunStatement("CREATE TABLE a (Cd TEXT, x TEXT)");
    db.RunStatement("CREATE TABLE b (cd TEXT, 이름 TEXT)");
    db.RunStatement("INSERT INTO a VALUES ('from a', 'ax')");
    db.RunStatement("INSERT INTO b VALUES ('from b', '한글')");
    auto t = db.OpenResult("SELECT * FROM a, b");
    ASSERT_EQ(t->ColumnTotal(), 4);
    EXPECT_EQ(t->ColumnName(0), "CD");
    EXPECT_EQ(t->ColumnName(2), "CD");
    EXPECT_EQ(t->ColumnIndexOf("cD"), 0);
    EXPECT_EQ(t->TextByName("CD"), "from a");
    EXPECT_EQ(t->TextByName("이름"), "한글");
}

TEST_F(SqlDbTest, ParameterBinding) {
    db.RunStatement("CREATE TABLE t (i INTEGER, f DOUBLE, s TEXT)");
    // A later value of one name wins; a name the statement does not use is dropped.
    db.AddIntegerParam(":i", 1);
    db.AddTextParam(":unused", "x");
    db.AddFloatParam(":f", 0.29);
    db.AddTextParam(":s", "first");
    db.AddIntegerParam(":i", 9007199254740993LL);
    db.AddTextParam(":s", std::string("가\0나", 7));
    db.RunStatement("INSERT INTO t VALUES (:i, :f, :s)");
    EXPECT_TRUE(db.PendingParams().empty());

    auto t = db.OpenResult("SELECT i, f, s, length(CAST(s AS BLOB)) FROM t");
    EXPECT_EQ(t->IntegerAt(0), 9007199254740993LL);
    EXPECT_EQ(t->FloatAt(1), 0.29);
    EXPECT_EQ(t->TextAt(2), std::string("가\0나", 7));
    EXPECT_EQ(t->IntegerAt(3), 7);

    // An empty text binds as an empty text, not as NULL.
    db.AddTextParam(":s", "");
    EXPECT_EQ(db.OpenResult("SELECT :s IS NULL, length(:s)")->TextAt(0), "0");

    // Parameters are used up by the next statement, even when it fails, and are not bound by
    // the one after it.
    db.AddIntegerParam(":i", 5);
    EXPECT_NE(MessageOf([&] { db.RunStatement("INSERT INTO missing VALUES (:i)"); }), "");
    EXPECT_TRUE(db.PendingParams().empty());
    EXPECT_EQ(db.OpenResult("SELECT :i")->TextAt(0), "");
}

TEST_F(SqlDbTest, AStatementRunAgainStartsAfresh) {
    db.RunStatement("CREATE TABLE t (n INTEGER UNIQUE, s TEXT)");
    const char* insert = "INSERT INTO t VALUES (:n, :s)";
    db.AddIntegerParam(":n", 1);
    db.AddTextParam(":s", "one");
    db.RunStatement(insert);
    // A value not given this time is NULL, not the one of the run before.
    db.AddIntegerParam(":n", 2);
    db.RunStatement(insert);
    // A run that fails leaves the text usable.
    db.AddIntegerParam(":n", 2);
    EXPECT_NE(MessageOf([&] { db.RunStatement(insert); }), "");
    db.AddIntegerParam(":n", 3);
    db.AddTextParam(":s", "three");
    db.RunStatement(insert);
    auto t = db.OpenResult("SELECT group_concat(n || '=' || ifnull(s, 'null'), ' ') FROM t");
    EXPECT_EQ(t->TextAt(0), "1=one 2=null 3=three");
    // Statements kept for another run lock nothing.
    db.RunStatement("DROP TABLE t");
    db.RunStatement("CREATE TABLE t (n INTEGER UNIQUE, s TEXT)");
    db.AddIntegerParam(":n", 4);
    db.RunStatement(insert);
    EXPECT_EQ(db.OpenResult("SELECT count(*) FROM t")->IntegerAt(0), 1);
    // A text that no longer prepares after a schema change fails as a text never run before.
    db.RunStatement("DROP TABLE t");
    db.AddIntegerParam(":n", 5);
    EXPECT_EQ(MessageOf([&] { db.RunStatement(insert); }),
              "Error executing SQL.\rError [1]: SQL error or missing database.\r"
              "\"INSERT INTO t VALUES (:n, :s)\": no such table: t");
    // One that still prepares reports its own failure while stepping.
    db.RunStatement("CREATE TABLE t (n INTEGER UNIQUE, s TEXT)");
    db.AddIntegerParam(":n", 5);
    db.RunStatement(insert);
    db.AddIntegerParam(":n", 5);
    EXPECT_EQ(MessageOf([&] { db.RunStatement(insert); }),
              "Error executing SQL statement.\rError [19]: Abort due to contraint violation.\r"
              "\"INSERT INTO t VALUES (:n, :s)\": UNIQUE constraint failed: t.n");
}

TEST_F(SqlDbTest, OnlyTheFirstStatementRuns) {
    db.RunStatement("CREATE TABLE t (n INTEGER); CREATE TABLE u (n INTEGER)");
    db.RunStatement("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
    EXPECT_EQ(db.OpenResult("SELECT count(*) FROM t; DROP TABLE t")->IntegerAt(0), 1);
    EXPECT_EQ(db.OpenResult("SELECT count(*) FROM sqlite_master")->IntegerAt(0), 1);
    EXPECT_EQ(MessageOf([&] { db.OpenResult("  -- only a comment"); }),
              "Could not prepare SQL statement");
    EXPECT_EQ(MessageOf([&] { db.RunStatement(""); }), "Could not prepare SQL statement");
}

TEST_F(SqlDbTest, StatementErrorsInLongForm) {
    db.RunStatement("CREATE TABLE t (n INTEGER UNIQUE)");
    db.RunStatement("INSERT INTO t VALUES (1)");
    EXPECT_EQ(MessageOf([&] { db.OpenResult("SELECT * FROM Bid_Part"); }),
              "Error executing SQL.\rError [1]: SQL error or missing database.\r"
              "\"SELECT * FROM Bid_Part\": no such table: Bid_Part");
    EXPECT_EQ(MessageOf([&] { db.RunStatement("SELECT n FROM t"); }),
              "Error executing SQL statement.\rError [100]: sqlite3_step() has another row "
              "ready.\r\"SELECT n FROM t\": another row available");
    EXPECT_EQ(MessageOf([&] { db.RunStatement("INSERT INTO t VALUES (1)"); }),
              "Error executing SQL statement.\rError [19]: Abort due to contraint violation.\r"
              "\"INSERT INTO t VALUES (1)\": UNIQUE constraint failed: t.n");
    // A failure while stepping through rows.
    EXPECT_EQ(MessageOf([&] { db.OpenResult("SELECT abs(-9223372036854775807 - 1)"); }),
              "Could not retrieve data.\rError [1]: SQL error or missing database.\r"
              "\"SELECT abs(-9223372036854775807 - 1)\": integer overflow");
    try {
        db.RunStatement("INSERT INTO t VALUES (1)");
    } catch (const ESqlException& e) {
        EXPECT_EQ(e.Code(), 19);
    }
}

TEST(SqliteCodeText, Table) {
    EXPECT_EQ(SqliteCodeText(0), "Successful result");
    EXPECT_EQ(SqliteCodeText(5), "The database file is locked");
    EXPECT_EQ(SqliteCodeText(14), "Unable to open the database file");
    EXPECT_EQ(SqliteCodeText(19), "Abort due to contraint violation");
    EXPECT_EQ(SqliteCodeText(26), "File opened that is not a database file");
    EXPECT_EQ(SqliteCodeText(101), "sqlite3_step() has finished executing");
    EXPECT_EQ(SqliteCodeText(27), "Unknown SQLite Error Code \"27\"");
    EXPECT_EQ(SqliteCodeText(-1), "Unknown SQLite Error Code \"-1\"");
}

TEST_F(SqlDbTest, Transactions) {
    db.RunStatement("CREATE TABLE t (n INTEGER UNIQUE)");
    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(MessageOf([&] { db.StartTransaction(); }), "Transaction already open");
    db.RunStatement("INSERT INTO t VALUES (1)");
    db.CommitTransaction();
    EXPECT_FALSE(db.InTransaction());

    // Parameters added before the transaction starts stay for the statement they were added for.
    db.AddIntegerParam(":n", 2);
    db.StartTransaction();
    db.RunStatement("INSERT INTO t VALUES (:n)");
    // A failed statement leaves the transaction open.
    EXPECT_NE(MessageOf([&] { db.RunStatement("INSERT INTO t VALUES (1)"); }), "");
    EXPECT_TRUE(db.InTransaction());
    db.RollbackTransaction();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.OpenResult("SELECT group_concat(n) FROM t")->TextAt(0), "1");

    // A conflict that makes SQLite roll the transaction back ends it here too.
    db.StartTransaction();
    EXPECT_NE(MessageOf([&] { db.RunStatement("INSERT OR ROLLBACK INTO t VALUES (1)"); }), "");
    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    db.RollbackTransaction();

    // Commit or rollback without a transaction is SQLite's error.
    EXPECT_EQ(MessageOf([&] { db.CommitTransaction(); }),
              "Error executing SQL statement.\rError [1]: SQL error or missing database.\r"
              "\"COMMIT\": cannot commit - no transaction is active");
}

TEST_F(SqlDbTest, TransactionGuard) {
    db.RunStatement("CREATE TABLE t (n INTEGER)");
    try {
        TSqlTransaction tr(db);
        db.RunStatement("INSERT INTO t VALUES (1)");
        throw std::runtime_error("job failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.InTransaction());
    {
        TSqlTransaction tr(db);
        db.RunStatement("INSERT INTO t VALUES (2)");
        tr.Commit();
    }
    {
        // Rolled back by hand: the guard leaves the next transaction alone.
        TSqlTransaction tr(db);
        db.RunStatement("INSERT INTO t VALUES (3)");
        tr.Rollback();
        db.StartTransaction();
    }
    EXPECT_TRUE(db.InTransaction());
    db.RunStatement("INSERT INTO t VALUES (4)");
    db.CommitTransaction();
    EXPECT_EQ(db.OpenResult("SELECT group_concat(n) FROM t")->TextAt(0), "2,4");
}

TEST(SqlDbFiles, OpeningCreatesAMissingFile) {
    TempFolder dir;
    const std::string path = dir.File("새 입찰.db");
    TSqlDatabase db(path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(MessageOf([&] { db.OpenResult("SELECT * FROM Bid_Info"); }),
              "Error executing SQL.\rError [1]: SQL error or missing database.\r"
              "\"SELECT * FROM Bid_Info\": no such table: Bid_Info");
}

TEST(SqlDbFiles, UnusablePaths) {
    TempFolder dir;
    EXPECT_EQ(MessageOf([&] { TSqlDatabase db(dir.Path().string()); }),
              "Failed to open database \"" + dir.Path().string() +
                  "\" : unable to open database file");
    const std::string inMissingFolder = dir.File("no/such/folder/bid.db");
    EXPECT_EQ(MessageOf([&] { TSqlDatabase db(inMissingFolder); }),
              "Failed to open database \"" + inMissingFolder + "\" : unable to open database file");

    const std::string notDb = dir.File("notes.db");
    std::ofstream(notDb) << std::string(4096, 'x');
    EXPECT_EQ(MessageOf([&] {
                  TSqlDatabase db(notDb);
                  db.OpenResult("SELECT * FROM Bid_Info");
              }),
              "Error executing SQL.\rError [26]: File opened that is not a database file.\r"
              "\"SELECT * FROM Bid_Info\": file is not a database");
}

TEST(SqlDbFiles, LockedDatabaseFailsAtOnce) {
    TempFolder dir;
    const std::string path = dir.File("bid.db");
    TSqlDatabase owner(path);
    owner.RunStatement("CREATE TABLE t (n INTEGER)");
    owner.RunStatement("INSERT INTO t VALUES (1)");

    TSqlDatabase reader(path);
    EXPECT_EQ(reader.OpenResult("SELECT n FROM t")->IntegerAt(0), 1);

    // Another connection holds the write lock: a write fails at once with SQLite's busy code.
    owner.RunStatement("BEGIN IMMEDIATE");
    EXPECT_EQ(MessageOf([&] { reader.RunStatement("INSERT INTO t VALUES (2)"); }),
              "Error executing SQL statement.\rError [5]: The database file is locked.\r"
              "\"INSERT INTO t VALUES (2)\": database is locked");
    EXPECT_EQ(MessageOf([&] {
                  reader.StartTransaction();
                  reader.RunStatement("DELETE FROM t");
              }),
              "Error executing SQL statement.\rError [5]: The database file is locked.\r"
              "\"DELETE FROM t\": database is locked");
    reader.RollbackTransaction();
    owner.RunStatement("COMMIT");

    // An exclusive lock also keeps readers out: a fresh connection fails while reading the
    // schema, one that has it already fails while reading rows.
    owner.RunStatement("BEGIN EXCLUSIVE");
    TSqlDatabase fresh(path);
    EXPECT_EQ(MessageOf([&] { fresh.OpenResult("SELECT n FROM t"); }),
              "Error executing SQL.\rError [5]: The database file is locked.\r"
              "\"SELECT n FROM t\": database is locked");
    EXPECT_EQ(MessageOf([&] { reader.OpenResult("SELECT n FROM t"); }),
              "Could not prepare SQL statement");
    owner.RunStatement("ROLLBACK");
    EXPECT_EQ(reader.OpenResult("SELECT count(*) FROM t")->IntegerAt(0), 1);
}
