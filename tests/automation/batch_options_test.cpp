/*
 * Tests the options object behind a batch script for a session: the log and script names it
 * proposes from a session path, the shell script text it builds, which failing check Validate
 * reports first, and how CreateBatchFile writes the script. A second group drives the logon-aware
 * variant. That variant validates the target logon before the files and shows the logon with every
 * password masked. On CreateBatchFile it stores the full logon in the session file and keeps it
 * out of the script. Most tests work in a fresh temporary folder, so the files and modes they
 * check are their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "automation/batch_options.h"
#include "mssql/mssql_logon_option.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "support/test_support.h"

// The script's options: the checks a dialog shows, the names proposed for a
// session, the script text, and the logon a batch run needs in the session.
namespace trivanta {
namespace {

// Keeps only the permission and special bits (07777), so a result compares directly with 0755. It
// gives -1 when stat fails, which never equals an expected mode.
int FileMode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Only the extension of the file name itself is swapped. The folder /d/x.rif keeps its .rif, and a
// space in the name survives, so /d/a b.rin gives /d/a b.log and /d/a b.sh.
TEST(BatchOptions, NamesTheLogAndScriptAfterTheSessionFileName) {
    TBatchOptions options;
    options.ProposeForSession("/d/x.rif/s.rif");
    EXPECT_EQ(options.SessionFile(), "/d/x.rif/s.rif");
    EXPECT_EQ(options.LogFile(), "/d/x.rif/s.log");
    EXPECT_EQ(options.BatchFile(), "/d/x.rif/s.sh");
    options.ProposeForSession("/d/a b.rin");
    EXPECT_EQ(options.LogFile(), "/d/a b.log");
    EXPECT_EQ(options.BatchFile(), "/d/a b.sh");
}

// Every argument is wrapped in single quotes. A quote inside one closes the quoted text, appears
// as a backslash-escaped quote, then reopens it, which is why it's.log turns into it'\''s.log.
TEST(BatchOptions, ScriptRunsTheProgramWithQuotedAbsolutePaths) {
    TBatchOptions options;
    options.SetProgramFile("/opt/trivanta/bin/trivanta");
    options.SetSessionFile("/d/a b.rif");
    options.SetLogFile("/d/it's.log");
    EXPECT_EQ(options.ScriptText(),
              "#!/bin/sh\nexec '/opt/trivanta/bin/trivanta' 'session=/d/a b.rif' "
              "'logfile=/d/it'\\''s.log'\n");
    // Relative paths are made absolute against the current folder and normalised, so
    // ./logs/../s.log ends up as the folder's s.log. The script then finds its files wherever it
    // is started from.
    options.SetSessionFile("s.rif");
    options.SetLogFile("./logs/../s.log");
    const std::string here = std::filesystem::current_path().string();
    EXPECT_NE(
        options.ScriptText().find("'session=" + here + "/s.rif' 'logfile=" + here + "/s.log'\n"),
        std::string::npos);
}

// One row of the Validate table: three file names, the expected message (empty when the options
// are valid) and the field the error points to.
struct TValidateCase {
    std::string name;
    std::string session, log, batch;  // relative to a folder holding s.rif
    std::string message;
    TBatchField field;  // the edit the dialog focuses
};

// Keeps test listings readable.
void PrintTo(const TValidateCase& value, std::ostream* out) {
    *out << value.name;
}

class BatchValidate : public ::testing::TestWithParam<TValidateCase> {};

// The folder holds s.rif and a symlink link.rif to it. Rows can then show that name clashes are
// found through links and .. segments, not by comparing raw strings.
TEST_P(BatchValidate, GivesTheFirstFailedCheck) {
    const testing::TTempDir dir;
    dir.Write("s.rif", "[Load]\n");
    std::filesystem::create_symlink(dir.File("s.rif"), dir.File("link.rif"));
    // Absolute and empty names pass through unchanged, so an empty entry stays empty and reaches
    // the "please enter" checks.
    const auto in_dir = [&](const std::string& name) {
        return name.empty() || name[0] == '/' ? name : dir.File(name);
    };
    TBatchOptions options;
    options.SetSessionFile(in_dir(GetParam().session));
    options.SetLogFile(in_dir(GetParam().log));
    options.SetBatchFile(in_dir(GetParam().batch));
    // Validate returns true exactly when the row expects no message. On success the message must
    // also be empty and the field None.
    EXPECT_EQ(options.Validate(), GetParam().message.empty());
    EXPECT_EQ(options.ErrorMessage(), ReplaceAll(GetParam().message, "<dir>", dir.Path()));
    EXPECT_EQ(options.ErrorField(), GetParam().field);
}

// Each row breaks one rule while the others hold. The exception is no_session, where all three
// names are empty and only the session is reported, so the session name is checked before the
// other two. The by_another_path and by_link rows reach s.rif under a different name and are still
// refused.
INSTANTIATE_TEST_SUITE_P(
    Checks, BatchValidate,
    ::testing::Values(
        TValidateCase{"valid", "s.rif", "s.log", "s.sh", "", TBatchField::None},
        TValidateCase{"no_session", "", "", "", "Please enter sessoin file name.",
                      TBatchField::SessionFile},
        TValidateCase{"no_log", "s.rif", "", "s.sh", "Please enter log file name.",
                      TBatchField::LogFile},
        TValidateCase{"no_batch", "s.rif", "s.log", "", "Please enter batch file name.",
                      TBatchField::BatchFile},
        TValidateCase{"script_is_session", "s.rif", "s.log", "s.rif",
                      "The batch file cannot be the session file.", TBatchField::BatchFile},
        TValidateCase{"script_is_session_by_another_path", "s.rif", "s.log", "sub/../s.rif",
                      "The batch file cannot be the session file.", TBatchField::BatchFile},
        TValidateCase{"script_is_session_by_link", "s.rif", "s.log", "link.rif",
                      "The batch file cannot be the session file.", TBatchField::BatchFile},
        TValidateCase{"log_is_session", "s.rif", "./s.rif", "s.sh",
                      "The log file cannot be the session file.", TBatchField::LogFile},
        TValidateCase{"log_is_script", "s.rif", "s.sh", "s.sh",
                      "The log file cannot be the batch file.", TBatchField::LogFile},
        TValidateCase{"missing_session", "gone.rif", "s.log", "s.sh",
                      "Session file \"<dir>/gone.rif\" does not exist.", TBatchField::SessionFile}),
    [](const auto& info) { return info.param.name; });

// With umask 0777 a new file would get no permissions, so the expected 0755 shows the mode does
// not follow the umask. The longer old s.sh checks that no tail of it survives. Finding two files
// shows no temporary file is left.
TEST(BatchOptions, WritesAnExecutableScriptWhateverTheFileMask) {
    const testing::TTempDir dir;
    TBatchOptions options;
    options.ProposeForSession(dir.Write("s.rif", "[Load]\n"));
    dir.Write("s.sh", "old script that is much longer than the new one\n");
    // umask returns the previous mask, which is put back straight after the write so later tests
    // see the usual mask.
    const mode_t old_mask = umask(0777);
    options.CreateBatchFile();
    umask(old_mask);
    EXPECT_EQ(FileMode(options.BatchFile()), 0755);
    EXPECT_EQ(ReadFileBytes(options.BatchFile()), options.ScriptText());
    EXPECT_EQ(ListFiles(dir.Path(), "*").size(), 2u) << "no temporary file is left";
}

// A missing folder and a batch name equal to the session each throw std::runtime_error. The
// session bytes are then compared to show the refused write left them untouched.
TEST(BatchOptions, AScriptThatCannotBeWrittenOrWouldReplaceTheSessionRaises) {
    const testing::TTempDir dir;
    TBatchOptions options;
    options.ProposeForSession(dir.Write("s.rif", "[Load]\n"));
    options.SetBatchFile(dir.File("no/such/folder/s.sh"));
    EXPECT_THROW(options.CreateBatchFile(), std::runtime_error);
    options.SetBatchFile(options.SessionFile());
    EXPECT_THROW(options.CreateBatchFile(), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(options.SessionFile()), "[Load]\n");
}

// A complete SQL Server logon with server authentication; each test blanks or changes one part of
// it.
TMsSqlDBLogonOption Logon(std::string password) {
    TMsSqlDBLogonOption logon;
    logon.SetServer("db.example.org");
    logon.SetPort("1433");
    logon.SetDatabase("Sales");
    logon.SetAuthentication(std::string(kSqlServerAuthentication));
    logon.SetUsername("loader");
    logon.SetPassword(std::move(password));
    return logon;
}

// The null first pointer means there is no source logon. The target is checked field by field, and
// only once it is complete does Validate go on to the file checks and report the missing session
// name.
TEST(LogonBatchOptions, ChecksTheLogonsBeforeTheFiles) {
    TMsSqlDBLogonOption target = Logon("pw");
    target.SetServer("");
    TLogonBatchOptions options(nullptr, &target);
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorMessage(), "Please choose Server.");
    EXPECT_EQ(options.ErrorField(), TBatchField::TargetLogon);
    target.SetServer("db");
    target.SetDatabase("");
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorMessage(), "Please choose Database.");
    target.SetDatabase("Sales");
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorMessage(), "Please enter sessoin file name.");
}

// The passwords hold quotes, text that looks like another option, the mask itself, and nothing at
// all. The shown string is identical in every case, so it reveals neither the password's content
// nor its length nor whether it is empty.
TEST(LogonBatchOptions, ShowsTheLogonWithTheWholePasswordMasked) {
    for (const std::string password : {"ab\"secret", "\"", "x\" mssql_server=\"y", "******", ""}) {
        TMsSqlDBLogonOption target = Logon(password);
        const TLogonBatchOptions options(nullptr, &target);
        EXPECT_EQ(options.GetTargetDBType(), "SQL Server (Target DB)");
        EXPECT_EQ(options.GetSourceDBType(), "");
        EXPECT_EQ(options.GetSourceOptionString(), "");
        EXPECT_EQ(options.GetTargetOptionString(),
                  " mssql_username=\"loader\" mssql_password=\"******\" "
                  "mssql_server=\"db.example.org\" mssql_port=\"1433\" mssql_database=\"Sales\" "
                  "mssql_auth=\"SQL Server Authentication\"")
            << password;
        // Building the display string must leave the stored password as it was.
        EXPECT_EQ(target.Password(), password);
    }
}

// The tunnel password is masked under its own key, and no part of its secret appears in the
// display. The stored value keeps its quote.
TEST(LogonBatchOptions, ShowsTheTunnelsPasswordMaskedToo) {
    TMsSqlDBLogonOption target = Logon("pw");
    target.SetUseSSH(true);
    target.SSH().SetSavePassword(true);
    target.SSH().SetPassword("tunnel\"s3cret");
    const TLogonBatchOptions options(nullptr, &target);
    const std::string shown = options.GetTargetOptionString();
    EXPECT_NE(shown.find("mssql_ssh_password=\"******\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    EXPECT_EQ(target.SSH().Password(), "tunnel\"s3cret");
}

// The session is made readable by all first. The later 0600 check then shows CreateBatchFile
// narrows the mode of a file that now carries a password.
TEST(LogonBatchOptions, SavesTheLogonIntoAPrivateSessionAndNoneIntoTheScript) {
    const testing::TTempDir dir;
    const std::string load = "; people\n[Load]\nConvertType=RdfToTable\nSourceFile=/d/p.nt\n";
    const std::string session = dir.Write("s.rif", load);
    chmod(session.c_str(), 0644);
    TMsSqlDBLogonOption target = Logon("ab\"s3cret");
    TLogonBatchOptions options(nullptr, &target);
    options.ProposeForSession(session);
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage();
    options.CreateBatchFile();

    EXPECT_EQ(FileMode(session), 0600);
    EXPECT_EQ(FileMode(options.BatchFile()), 0755);
    const std::string text = ReadFileBytes(session);
    // The original load text stays as the file's prefix, so the logon is written after it.
    EXPECT_EQ(text.substr(0, load.size()), load);
    // The password is not kept as plain text in the session, yet LoadFromFile reads it back whole.
    // With no source logon only a TargetDB section is written.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(TIniFile(session).ReadString("TargetDB", "DBType"), "SQL Server");
    EXPECT_FALSE(TIniFile(session).SectionExists("SourceDB"));
    TMsSqlDBLogonOption read;
    read.LoadFromFile(session, "TargetDB");
    EXPECT_EQ(read.Password(), "ab\"s3cret");
    EXPECT_EQ(read.Server(), "db.example.org");
    EXPECT_EQ(read.Username(), "loader");
    EXPECT_EQ(ReadFileBytes(options.BatchFile()).find("s3cret"), std::string::npos);

    // A second run finds nothing to change and still leaves the file private.
    chmod(session.c_str(), 0644);
    // The mode was reset to 0644 before this run, so 0600 afterwards shows the file is made
    // private even when its content needs no change.
    options.CreateBatchFile();
    EXPECT_EQ(FileMode(session), 0600);
}

}  // namespace
}  // namespace trivanta
