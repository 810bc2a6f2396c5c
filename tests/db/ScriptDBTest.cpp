/*
 * Tests for TScriptDB against a schema database: how update-script text is parsed, how
 * applyPendingUpdates handles the Updates folder, what a failure writes to the log, and the stored
 * application version. The fixture members are built in declaration order, each from the ones
 * before it: the database, a temporary log folder, one connection, a read transaction on that
 * connection, and a TScriptDB that keeps its logs in the temporary folder and closes and reopens
 * the shared connection through its callback. The tests check results with fresh read transactions
 * through count rather than through the fixture's own read transaction.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DbTestDatabase.h"
#include "db/ScriptDB.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {
namespace {

namespace fs = std::filesystem;

class ScriptDBTest : public ::testing::Test {
protected:
    test::SchemaDatabase database;
    test::TempDir logs;
    // Declared before read and script, because members are initialised in declaration order and
    // both of them dereference connection.
    std::unique_ptr<FirebirdConnection> connection = database.connect();
    Transaction read{*connection, kReadTransactionParams};
    // The callback reconnects the one shared connection; TScriptDB decides when to call it.
    TScriptDB script{*connection, read, logs.path().string(), [this] {
                         connection->close();
                         connection->open();
                     }};

    int count(const std::string& sql)
    {
        Transaction t(*connection, kReadTransactionParams);
        t.start();
        auto rows = Statement(t, sql).open();
        // Reads the first column of the first row. A query that yields no row gives -1, so a
        // missing result is never mistaken for a count of zero.
        return rows.next() ? static_cast<int>(rows.int64(0u)) : -1;
    }
    fs::path writeUpdate(const std::string& name, const std::string& text)
    {
        // Update files go in the Updates subfolder of the log folder, which is the folder
        // applyFolder passes to applyPendingUpdates.
        const auto file = logs.path() / "Updates" / name;
        test::writeFile(file, text);
        return file;
    }
    void applyFolder() { applyPendingUpdates(script, (logs.path() / "Updates").string()); }
};

TEST_F(ScriptDBTest, ParsesTheScriptForm)
{
    // The text mixes leading spaces, a '#' followed by a space, bare CR, LF and CRLF line ends,
    // and blank lines. The expectations show that the header lines, the blank lines and the
    // indented '# directive' are all dropped, and that the two statements are joined again with
    // CRLF.
    script.LoadScriptText(" #updatescriptfile \r\n#UpdateNumber= 12 \r\n# UpdateComment=ignored\r#UpdateComment=Текст\n"
                          "\n   \nCREATE TABLE A (X INT);\r\n  # directive\r\nCREATE TABLE B (Y INT);\n");
    EXPECT_TRUE(script.ValidScript());
    EXPECT_EQ(script.ScriptBody(), "CREATE TABLE A (X INT);\r\nCREATE TABLE B (Y INT);");
    // Script() keeps one entry per source line. Here that is nine: the bare CR counts as a line
    // end, and the final LF adds no empty tenth entry.
    EXPECT_EQ(script.Script().size(), 9u);
    script.LoadScriptText("#UpdateScriptFile\n#UpdateNumber=3\n");
    EXPECT_FALSE(script.ValidScript());  // empty body
    // Windows-1251 text without a byte-order mark
    EXPECT_EQ(TScriptDB::decodeScriptText("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    // With a UTF-8 byte-order mark, the mark is stripped and the rest is kept as UTF-8.
    EXPECT_EQ(TScriptDB::decodeScriptText("\xEF\xBB\xBFПривет"), "Привет");
}

TEST_F(ScriptDBTest, BuiltInUpdateAndFilesOfTheUpdateFolder)
{
    // The built-in updates bring the database to version 6, as the failure test shows. An update
    // numbered 5 is therefore deleted without running, which is why the NEVER table stays absent.
    const auto same = writeUpdate("a.usf", "#UpdateScriptFile\r\n#UpdateNumber=5\r\nCREATE TABLE NEVER (X INT);\r\n");
    // The upper-case .USF extension still matches. The body changes the terminator with SET TERM
    // and carries a ';' inside a string literal, and neither may split a statement.
    const auto seven = writeUpdate("b.USF", "#UpdateScriptFile\r\n#UpdateNumber=7\r\n#UpdateComment=Седьмое\r\n"
                                          "SET TERM ^ ;\r\nCREATE PROCEDURE P RETURNS (X INT) AS BEGIN X = 1; "
                                          "SUSPEND; END^\r\nSET TERM ; ^\r\nCOMMENT ON PROCEDURE P IS 'a;b';\r\n");
    // A file with another extension is left in place.
    const auto other = writeUpdate("notes.txt", "x");
    applyFolder();
    EXPECT_EQ(script.VersionDB(), 7);
    EXPECT_FALSE(fs::exists(same));
    EXPECT_FALSE(fs::exists(seven));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEVER'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UPDATE_LOG WHERE UPDATE_NUMBER = 7 AND UPDATE_COMMENT = 'Седьмое' AND "
                    "ERROR_MESSAGE = 'Обновление выполнено успешно.'"),
              1);
    // A run that succeeds leaves no .log file in the log folder.
    for (const auto& entry : fs::directory_iterator(logs.path())) {
        EXPECT_NE(entry.path().extension(), ".log") << entry.path();
    }
}

TEST_F(ScriptDBTest, FailuresLeaveTheDatabaseUnchangedAndWriteTheLog)
{
    struct Case {
        std::string file;
        std::string text;
        std::string logName;
        std::string result;
    };
    // Each case writes one file and runs the folder once. The log name carries the number text as
    // written, even a non-numeric "7a", and falls back to OV_DBUpdate.log when no number was read.
    // Case 1 lacks the '#' of its header. Case 4 fails on its second statement, and its empty
    // result checks only the prefix. In case 5 a comment line of 4100 characters makes recording
    // the update fail, and the log reports that error.
    const std::vector<Case> cases{
        {"1.usf", "UpdateScriptFile\r\n#UpdateNumber=7\r\nCREATE TABLE T1 (X INT);", "OV_DBUpdate.log",
         kMsgUnsupportedUpdate},
        {"2.usf", "#UpdateScriptFile\r\n#UpdateNumber=7a\r\nCREATE TABLE T2 (X INT);", "OV_DBUpdate7a.log",
         "Обновление не выполнено.\r\nНеправильный (не является числовым значением) номер обновления.\r\n"
         "Исходный текст для номера обновления: \"7a\""},
        {"3.usf", "#UpdateScriptFile\r\nCREATE TABLE T3 (X INT);", "OV_DBUpdate.log", kMsgNoUpdateNumber},
        {"4.usf", "#UpdateScriptFile\r\n#UpdateNumber=8\r\nCREATE TABLE T4 (X INT);\r\nINSERT INTO NOPE VALUES (1);",
         "OV_DBUpdate8.log", ""},
        {"5.usf", "#UpdateScriptFile\r\n#UpdateNumber=9\r\nCREATE TABLE T5 (X INT);\r\n-- " + std::string(4100, 'x'),
         "OV_DBUpdate9.log", "При записи в лог сведений об обновлении произошла следующая ошибка:"},
    };
    for (const auto& c : cases) {
        // Cases 1 and 3 share a log name, so the old log is removed first and each case reads only
        // its own.
        fs::remove(logs.path() / c.logName);
        const auto file = writeUpdate(c.file, c.text);
        applyFolder();
        // Failed files are deleted as well, so the next applyFolder call does not run them again.
        EXPECT_FALSE(fs::exists(file)) << c.file;
        const std::string log = test::readFile(logs.path() / c.logName);
        ASSERT_FALSE(log.empty()) << c.file;
        EXPECT_EQ(log.rfind("#Log-файл обновления базы данных ПО \"АРМ \"Ovidat\"\"\r\n#Обновление выполнялось: ", 0),
                  0u);
        EXPECT_NE(log.find("#Результат обновления: " + c.result), std::string::npos) << c.file << "\n" << log;
        EXPECT_NE(log.find("#Содержимое файла обновления:\r\n"), std::string::npos);
    }
    // None of T1 to T5 exists. In case 4 the CREATE TABLE ran before the failing INSERT and was
    // still undone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'T' AND "
                    "RDB$RELATION_NAME IN ('T1', 'T2', 'T3', 'T4', 'T5')"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UPDATE_LOG WHERE UPDATE_NUMBER > 6"), 0);
    EXPECT_EQ(script.VersionDB(), 6);  // the built-in updates still went in
}

TEST_F(ScriptDBTest, VersionOfTheStoredApplicationUpdate)
{
    // With no UPDATE_BODY row the version is empty. Once a row is committed, its VERSION column is
    // returned even though BODY is NULL.
    EXPECT_EQ(script.VersionUpdateApp(), "");
    Transaction write(*connection, kWriteTransactionParams);
    write.start();
    Statement(write, "INSERT INTO UPDATE_BODY (BODY, \"VERSION\") VALUES (NULL, '22.6.8.21')").execute();
    write.commit();
    EXPECT_EQ(script.VersionUpdateApp(), "22.6.8.21");
}

}  // namespace
}  // namespace ovidat::db
