/*
 * Runs the database writer's statements and keeps the report of rows that did not reach the table.
 * The base executor holds the capped error list, the failed-row text and record numbers, and the
 * lost-connection mark that stops every later record. The one-by-one executor binds each field
 * through TValueBinder and runs one prepared statement per record. When transactions are used,
 * each executed row waits in FPending until its commit, so a lost transaction or a failed commit
 * is reported row by row. StartWork comes first, then per record BeginRecord, SetValue for each
 * field and ExecuteRecord, with FlushBatch and EndWork at the end.
 */
#include "mssql/write_executors.h"

#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/sql_creator.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// A statement's text as the statement object holds it ends with a line
// break; the server's message follows after one more.
std::string StatementError(const std::string& sql, const std::string& message) {
    // The statement text already ends in a line break, so the two added breaks leave one blank
    // line before the server's message.
    return sql + "\r\n" + "\r\n" + message;
}

// The values of a literal insert: after its first "values" and "(", without
// the closing ")".
std::string ValuesOfStatement(const std::string& statement) {
    // The search runs on a lowered copy but the cut is made in the original, so values keep their
    // case: "INSERT INTO t (a) VALUES ('X')" gives 'X'.
    std::string text = Trim(statement);
    const auto values = LowerCase(text).find("values");
    if (values != std::string::npos) {
        text = text.substr(values + 6);
    }
    if (const auto open = text.find('('); open != std::string::npos) {
        text = text.substr(open + 1);
    }
    if (!text.empty() && text.back() == ')') {
        text.pop_back();
    }
    return text;
}

}  // namespace

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::BeginRecord(int /*record_index*/) {
    // Once the connection is marked lost, every later record raises with the first loss message,
    // which ends the item.
    if (ConnectionLost()) {
        throw std::runtime_error(
            "The connection to the database was lost; no more rows can be "
            "written: " +
            FLostConnection);
    }
}

std::string TDBWriteExecutor::GetErrorText() const {
    return JoinText(FErrors, "\r\n");
}

TDBConnection& TDBWriteExecutor::Connection() const {
    // The executors reach the connection only through their query, so a missing query or
    // connection raises here.
    if (FQuery == nullptr || FQuery->Connection() == nullptr) {
        throw std::runtime_error("The writer has no database connection.");
    }
    return *FQuery->Connection();
}

void TDBWriteExecutor::ResetFailures() {
    // FErrorCount is not reset, so the cap on logged errors holds across all reports of the run.
    FFailedCount = 0;
    FErrors.clear();
    FFailedRowsText.clear();
    FFailedNumbers.clear();
}

void TDBWriteExecutor::AddWriteError(std::int64_t record_no, const std::string& message,
                                     const std::string& sql) {
    // After 50 entries the "Write Error Count>50" line is added once, and the count moves past the
    // cap: the 51st call adds the line, the 52nd and later return silently.
    if (FErrorCount >= kMaxWriteErrors) {
        if (FErrorCount == kMaxWriteErrors) {
            FErrors.push_back("Write Error Count>50");
            ++FErrorCount;
        }
        return;
    }
    std::string entry = "At: " + std::to_string(record_no) + ", " + message;
    // The statement text is appended to the entry unless the message carries ORA-12899.
    if (message.find("ORA-12899") == std::string::npos) {
        entry += "\r\n" + sql;
    }
    FErrors.push_back(entry);
    GlobalLog().Error(entry);
    ++FErrorCount;
}

void TDBWriteExecutor::AddFailedStatement(std::int64_t record_no, const std::string& statement,
                                          const std::string& message) {
    ++FFailedCount;
    AddWriteError(record_no, message, statement);
    // Record numbers gather space-separated, e.g. " 3 7", and each failed row's values go on their
    // own line of the failed-rows text.
    FFailedNumbers += " " + std::to_string(record_no);
    FFailedRowsText += "\r\n" + ValuesOfStatement(statement);
}

void TDBWriteExecutor::AddFailedRow(std::int64_t record_no, const std::vector<std::string>& values,
                                    const std::string& message) {
    AddFailedStatement(record_no, RowStatement(values), message);
}

std::string TDBWriteExecutor::RowStatement(const std::vector<std::string>& values) const {
    // Each value is made a literal by the creator's value rules and put into the insert template.
    TRecordLiterals literals;
    literals.Reset(values.size());
    try {
        for (std::size_t column = 0; column < values.size(); ++column) {
            literals.Set(FCreator->Values(), static_cast<int>(column), values[column]);
        }
        std::string sql;
        literals.Render(FCreator->GetInsertTemplate(), sql);
        return sql;
    } catch (const std::exception&) {
        // A value the literal rules cannot read still goes to the bad file.
        std::vector<std::string> quoted;
        // Every value is then quoted as a plain string literal, giving e.g. values ('a','b').
        for (const std::string& value : values) {
            quoted.push_back(FCreator->DBHelper().StringLiteral(value));
        }
        return "values (" + JoinText(quoted, ",") + ")";
    }
}

int TDBWriteExecutor::ServerTransactionDepth() {
    try {
        TDBQuery probe(&Connection());
        probe.SetSql("select @@trancount");
        probe.Open();
        // An empty result reads as depth 0; any error, a lost connection included, gives -1.
        return probe.Eof() ? 0 : static_cast<int>(probe.Fields().at(0).AsInteger());
    } catch (const std::exception&) {
        return -1;
    }
}

void TOneByOneExecutor::StartWork() {
    FDateValues.clear();
    FPending.clear();
    ResetFailures();
    // The commit count and the use of transactions are read from the creator's helper on every
    // start.
    FBatchSize = FCreator->DBHelper().GetCommitCount();
    FUseTransaction = FCreator->DBHelper().UseTransaction();
    TDBConnection& connection = Connection();
    // A transaction left open on the connection is rolled back, so this work begins with its own.
    if (FUseTransaction && connection.InTransaction()) {
        connection.Rollback();
    }
    FQuery->Unprepare();
    FQuery->SetParamCheck(true);
    const TSqlTemplate statement = FCreator->GetSqlTemplate();
    FQuery->SetMarkedSql(MarkedSqlOf(statement), statement.Text());
    // Plain text is cut only when the provider name is "sql server" in any letter case.
    FBinder.Setup(*FCreator, LowerCase(connection.ProviderName()) == "sql server");
    try {
        // Statements with LOB fields are not prepared here; FPreparedHere tells EndWork whether to
        // unprepare.
        FPreparedHere = !FCreator->HasLobFields();
        if (FPreparedHere) {
            FQuery->Prepare();
        }
        if (FUseTransaction) {
            connection.StartTransaction();
        }
        FParams.clear();
        // One parameter per written column in column order, so FParams[i] belongs to column i.
        for (int column = 0; column < FCreator->GetColumnCount(); ++column) {
            FParams.push_back(&FQuery->ParamByName(FCreator->GetParamName(column)));
        }
    } catch (const std::exception& error) {
        // A failure while preparing, starting the transaction or finding a parameter raises with
        // the statement text.
        throw std::runtime_error(StatementError(FQuery->Sql(), error.what()));
    }
    FRowValues.assign(FParams.size(), std::string());
}

void TOneByOneExecutor::BeginRecord(int record_index) {
    TDBWriteExecutor::BeginRecord(record_index);
    // Every record starts with both flags off, empty values and each parameter cleared and set to
    // its column's type.
    FLossReported = false;
    FRowFailureRaised = false;
    FRowValues.assign(FParams.size(), std::string());
    for (std::size_t column = 0; column < FParams.size(); ++column) {
        FParams[column]->Clear();
        FParams[column]->SetDataType(FBinder.ParamType(static_cast<int>(column)));
    }
}

void TOneByOneExecutor::SetValue(int /*record_index*/, int field_index, const std::string& value) {
    const std::string& field = FCreator->Table().FFieldNames.at(field_index);
    try {
        TDBParam& param = *FParams.at(field_index);
        param.Clear();
        param.SetDataType(FBinder.ParamType(field_index));
        FRowValues[field_index] = value;
        // Date texts are gathered for the log, which is written only when one of the first 21
        // records fails.
        if (FBinder.Kind(field_index) == TBindKind::Date) {
            FDateValues += field + "=>" + "\"" + Trim(value) + "\"    ";
        }
        FBinder.Convert(field_index, value, param.Value(0));
    } catch (const std::exception& error) {
        throw std::runtime_error("TOneByOneExecutor.SetValue " + field + "\r\n" + error.what());
    }
}

void TOneByOneExecutor::ExecuteRecord(int record_index) {
    FLastRecordIndex = record_index;
    try {
        FQuery->Execute();
    } catch (const std::exception& error) {
        if (record_index <= 20 && !FDateValues.empty()) {
            GlobalLog().Error("In TUniDBWriter.Write, All Date: " + FDateValues);
        }
        FDateValues.clear();
        const std::string message = StatementError(FQuery->Sql(), error.what());
        // Inside a transaction the server is asked whether it still holds one; when not, the
        // pending rows and this row are raised as lost, and RaiseLostRows never returns.
        if (FUseTransaction && !TransactionSurvived(error.what())) {
            const TPendingRow current{record_index, FRowValues};
            RaiseLostRows("The server ended the open transaction; its rows were not written.",
                          error.what(), &current);
        }
        // Otherwise only this row failed; the flag makes ReportsThroughBatch answer false once,
        // leaving the report to the record loop.
        FRowFailureRaised = true;
        throw std::runtime_error(message);
    }
    FDateValues.clear();
    if (FUseTransaction) {
        // The row waits until its commit, which falls after every FBatchSize-th record: with 100,
        // after indices 99, 199 and so on.
        FPending.push_back({record_index, FRowValues});
        if ((record_index + 1) % FBatchSize == 0) {
            Commit();
        }
    }
}

bool TOneByOneExecutor::TransactionSurvived(const std::string& message) {
    const int depth = ServerTransactionDepth();
    // A server that does not answer also marks the connection lost, besides the transaction
    // counting as gone.
    if (depth < 0) {
        MarkConnectionLost(message);
    }
    return depth > 0;
}

void TOneByOneExecutor::Commit() {
    try {
        Connection().Commit();
    } catch (const std::exception& error) {
        // When the server no longer answers after a failed commit, the connection is marked lost
        // before the rows are raised.
        if (ServerTransactionDepth() < 0) {
            MarkConnectionLost(error.what());
        }
        RaiseLostRows("The commit failed; the rows since the last commit were not written.",
                      error.what(), nullptr);
    }
    // Reached only after a successful commit, since RaiseLostRows always throws.
    FPending.clear();
    RestartTransaction(false);
}

// After a failure the client may still believe in a transaction the server
// has ended; the server is asked, and a transaction is begun in the text
// stream when it holds none, so no row is committed on its own.
void TOneByOneExecutor::RestartTransaction(bool after_failure) {
    TDBConnection& connection = Connection();
    try {
        // The client's own view decides on StartTransaction; after a failure the server is asked
        // as well, and a depth of 0 gets a begin transaction sent as text.
        if (!connection.InTransaction()) {
            connection.StartTransaction();
        }
        if (!after_failure) {
            return;
        }
        const int depth = ServerTransactionDepth();
        if (depth < 0) {
            throw std::runtime_error("The server does not answer.");
        }
        if (depth == 0) {
            connection.ExecSql("begin transaction");
        }
    } catch (const std::exception& error) {
        // Failures here mark the connection lost instead of raising, so the next BeginRecord ends
        // the item.
        MarkConnectionLost(error.what());
    }
}

void TOneByOneExecutor::RaiseLostRows(const std::string& what, const std::string& message,
                                      const TPendingRow* current) {
    // The report starts over, listing the lost transaction's pending rows and then the current
    // one, with 1-based record numbers.
    ResetFailures();
    for (const TPendingRow& row : FPending) {
        AddFailedRow(row.RecordIndex + 1, row.Values, message);
    }
    if (current != nullptr) {
        AddFailedRow(current->RecordIndex + 1, current->Values, message);
    }
    FPending.clear();
    FLossReported = true;
    // While the connection lives, a new transaction is begun so later records can go on.
    if (!ConnectionLost()) {
        RestartTransaction(true);
    }
    // The message names the loss, then the failed record numbers, then the server's text.
    throw std::runtime_error(what + "\r\n" + "Write error at index: " + FFailedNumbers + "\r\n" +
                             message);
}

void TOneByOneExecutor::FlushBatch() {
    FLossReported = false;
    FRowFailureRaised = false;
    // The report is reset before the commit, so it holds only the rows a failing commit loses.
    ResetFailures();
    if (FUseTransaction && !FPending.empty()) {
        Commit();
    }
}

// After a row of its own failed the record loop reports that row; rows
// still waiting for their commit make the loop flush, so a failing last
// commit is reported while the loop can count it.
bool TOneByOneExecutor::ReportsThroughBatch() {
    // A loss already reported counts as reported through the batch.
    if (FLossReported) {
        return true;
    }
    // A row's own failure is answered false once, and the flag is then cleared.
    if (FRowFailureRaised) {
        FRowFailureRaised = false;
        return false;
    }
    return !FPending.empty();
}

void TOneByOneExecutor::EndWork() {
    FDateValues.clear();
    // A lost connection ends the work with its message before any commit is tried.
    if (ConnectionLost()) {
        throw std::runtime_error("The connection to the database was lost: " + LostMessage());
    }
    if (FUseTransaction) {
        const std::size_t open_rows = FPending.size();
        try {
            Connection().Commit();
        } catch (const std::exception& error) {
            // A failing final commit raises only when rows were waiting for it; with none it is
            // ignored.
            if (open_rows > 0) {
                throw std::runtime_error("The last commit failed; " + std::to_string(open_rows) +
                                         " rows were not written: " + error.what());
            }
        }
        FPending.clear();
    }
    // Only a statement prepared in StartWork is unprepared.
    if (FPreparedHere) {
        FQuery->Unprepare();
    }
}

}  // namespace trivanta
