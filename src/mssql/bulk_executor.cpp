#include "mssql/bulk_executor.h"

#include <algorithm>
#include <stdexcept>

#include "mssql/bulk_copy.h"
#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "values/table_struct.h"
#include "values/value_text.h"

namespace trivanta {
namespace {

// Hints of every batch: a NULL stays NULL, as the array path stores it,
// instead of taking the column's default.
constexpr const char* kBulkHints = "KEEP_NULLS";

// Numbers, dates and texts travel as text and the driver converts them to
// the column's type; floats and booleans keep their binary form.
TBulkHostType HostTypeOf(TBindKind kind) {
    switch (kind) {
        case TBindKind::Float:
            return TBulkHostType::Float;
        case TBindKind::Boolean:
            return TBulkHostType::Bit;
        default:
            return TBulkHostType::Text;
    }
}

// Texts are staged without a copy; a number becomes its text in `scratch`.
std::string_view TextOf(const TParamValue& value, std::string& scratch) {
    if (const std::string* text = value.StoredText()) {
        return *text;
    }
    scratch = value.AsString();
    return scratch;
}

}  // namespace

TBulkCopyExecutor::TBulkCopyExecutor() = default;
TBulkCopyExecutor::~TBulkCopyExecutor() = default;

int TBulkCopyExecutor::ChooseBatchSize() const {
    return kArraysPerBatch * TBatchOperateExecutor::ChooseBatchSize();
}

void TBulkCopyExecutor::StartWork() {
    TBatchOperateExecutor::StartWork();
    FTable = FCreator->GetQualifiedTableName();
    FCopy = std::make_unique<TBulkCopy>(Connection());
    FUsable = TBulkCopy::Offered(Connection()) && PlanColumns();
    if (!FUsable) {
        GlobalLog().Debug("TBulkCopyExecutor.StartWork: bulk load is not used for " + FTable);
    }
}

// Bulk load fills every column of the table but the identity column, so
// every other column must be one the writer fills.
bool TBulkCopyExecutor::PlanColumns() {
    const std::vector<std::string>& written = FCreator->Table().FFieldNames;
    const std::vector<std::string>& identity = FIdentityColumns;
    TDBQuery query(&Connection());
    query.SetParamCheck(false);
    query.SetSql("select * from " + FTable + " where 1=0");
    query.Open();
    FOrdinals.assign(written.size(), 0);
    FKeepIdentity = false;
    int ordinal = 0;
    for (const TDBField& field : query.Fields()) {
        ++ordinal;
        const std::string name = UpperAscii(field.Name);
        const auto found = std::find_if(written.begin(), written.end(), [&](const auto& column) {
            return UpperAscii(column) == name;
        });
        const bool is_identity =
            std::find(identity.begin(), identity.end(), name) != identity.end();
        if (found == written.end()) {
            if (!is_identity) {
                return false;
            }
            continue;
        }
        FOrdinals[static_cast<std::size_t>(found - written.begin())] = ordinal;
        FKeepIdentity = FKeepIdentity || is_identity;
    }
    query.Close();
    FHostTypes.clear();
    for (std::size_t column = 0; column < written.size(); ++column) {
        if (FOrdinals[column] == 0) {
            return false;
        }
        // The driver's bulk copy fails to convert date texts it reads well
        // elsewhere; tables with date columns keep the arrays.
        if (FBinder.Kind(static_cast<int>(column)) == TBindKind::Date) {
            return false;
        }
        FHostTypes.push_back(HostTypeOf(FBinder.Kind(static_cast<int>(column))));
    }
    return true;
}

bool TBulkCopyExecutor::SendBatch(int rows, std::string& message) {
    if (FUsable && !ConnectionLost()) {
        std::vector<int> refused;
        if (CopyBatch(rows, refused, message)) {
            ++FBulkBatches;
            for (const int slot : refused) {
                RetrySlot(slot);
            }
            return true;
        }
        GlobalLog().Debug("TBulkCopyExecutor.SendBatch \r\n" + message);
    }
    const bool sent = TBatchOperateExecutor::SendBatch(rows, message);
    // The arrays leave a transaction open; a bulk batch after them must not
    // run inside it, or its rows would wait for a later commit.
    if (sent && Connection().InTransaction()) {
        Connection().LeaveCommittedTransaction();
    }
    return sent;
}

bool TBulkCopyExecutor::CopyBatch(int rows, std::vector<int>& refused, std::string& message) {
    try {
        FCopy->Begin(FTable, kBulkHints, FKeepIdentity);
        for (std::size_t column = 0; column < FOrdinals.size(); ++column) {
            FCopy->Bind(FOrdinals[column], FHostTypes[column], kMaxTextBytes);
        }
        for (int slot = 0; slot < rows; ++slot) {
            if (!FitsBulkLoad(slot)) {
                refused.push_back(slot);
                continue;
            }
            for (std::size_t column = 0; column < FOrdinals.size(); ++column) {
                StageValue(static_cast<int>(column), SlotValue(slot, static_cast<int>(column)));
            }
            std::string row_message;
            if (!FCopy->SendRow(row_message)) {
                // The driver leaves the refused row's first values in the
                // stream; ending the copy right after them makes the server
                // refuse the batch, which then goes through the arrays.
                GlobalLog().Debug("TBulkCopyExecutor.SendRow " + row_message);
                FCopy->End();
                throw std::runtime_error("The driver refused a row for bulk copy: " + row_message);
            }
        }
        const std::int64_t copied = FCopy->End();
        const auto expected =
            static_cast<std::int64_t>(rows) - static_cast<std::int64_t>(refused.size());
        if (copied != expected) {
            GlobalLog().Warn("TBulkCopyExecutor: the server reports " + std::to_string(copied) +
                             " rows copied of " + std::to_string(expected) + " sent.");
        }
        return true;
    } catch (const std::exception& error) {
        message = error.what();
        refused.clear();
        AbandonCopy();
        return false;
    }
}

// The driver stages each value in a buffer of 4,096 bytes however wide the
// column, and overruns it with a longer one; such rows are written alone.
// Only stored texts can be that long: a number's text is short.
bool TBulkCopyExecutor::FitsBulkLoad(int slot) const {
    for (std::size_t column = 0; column < FHostTypes.size(); ++column) {
        const std::string* text = SlotValue(slot, static_cast<int>(column)).StoredText();
        if (FHostTypes[column] == TBulkHostType::Text && text != nullptr &&
            text->size() > kMaxTextBytes) {
            return false;
        }
    }
    return true;
}

// A copy that failed half way is never ended: ending it would commit the
// rows sent so far, which the arrays then send again. The connection may
// still be in bulk mode, so bulk load is not tried again in this run.
void TBulkCopyExecutor::AbandonCopy() {
    if (FCopy->Active()) {
        FCopy->Abandon();
        FUsable = false;
    }
}

void TBulkCopyExecutor::StageValue(int column, const TParamValue& value) {
    if (value.IsNull()) {
        FCopy->SetNull(column);
        return;
    }
    switch (FHostTypes[static_cast<std::size_t>(column)]) {
        case TBulkHostType::Float:
            FCopy->SetFloat(column, value.AsFloat());
            break;
        case TBulkHostType::Bit:
            FCopy->SetBit(column, value.AsBoolean());
            break;
        case TBulkHostType::Text:
            FCopy->SetText(column, TextOf(value, FScratch));
            break;
    }
}

}  // namespace trivanta
