/*
 * Drives a bulk load into one table by setting driver connection attributes that carry small
 * parameter blocks. EnableOnConnect switches the feature on before connecting; Offered later
 * checks that the driver's name contains tdsodbc and that the attribute reads back as on. A copy
 * runs Begin, one Bind per column, then the Set calls and SendRow for each row, and finally End,
 * which returns the server's row count; Abandon drops an unfinished copy. Each bound column owns a
 * buffer of an 8-byte length, -1 for NULL, followed by the value bytes.
 */
#include "mssql/bulk_copy.h"

#include <cstring>
#include <stdexcept>

#include "mssql/db_connection.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// The driver's bulk-copy entry points: connection attributes taking a
// pointer to a small parameter block. Attribute 1501 with field 6 (hints)
// is understood by every FreeTDS release that has bulk copy.
constexpr SQLINTEGER kCoptBulkCopy = 1219;
constexpr SQLULEN kBulkCopyOn = 1;
constexpr SQLINTEGER kBcpInit = 1500;
constexpr SQLINTEGER kBcpControl = 1501;
constexpr SQLINTEGER kBcpSendRow = 1503;
constexpr SQLINTEGER kBcpDone = 1505;
constexpr SQLINTEGER kBcpBind = 1506;
constexpr int kBcpHints = 6;
constexpr int kBcpKeepIdentity = 8;
constexpr int kDirectionIn = 1;
constexpr int kVarLenData = -10;
constexpr int kPrefixBytes = 8;

// These blocks are passed by pointer as the attribute value, so their field order and types are
// what the driver reads.
struct TInitParams {
    const void* Table;
    const void* HostFile;
    const void* ErrorFile;
    int Direction;
};
struct TControlParams {
    int Field;
    void* Value;
};
struct TRowsParams {
    int Rows;
};
struct TBindParams {
    const unsigned char* Data;
    int PrefixLength;
    int DataLength;
    const unsigned char* Terminator;
    int TerminatorLength;
    int HostType;
    int Column;
};

// The driver's host type codes: character, 8-byte float, bit.
int HostTypeCode(TBulkHostType type) {
    // Text falls through to the final return, and so does any value outside the switch.
    switch (type) {
        case TBulkHostType::Float:
            return 62;
        case TBulkHostType::Bit:
            return 50;
        case TBulkHostType::Text:
            break;
    }
    return 47;
}

}  // namespace

void TBulkCopy::EnableOnConnect(SQLHDBC handle) {
    // A driver without bulk copy ignores or refuses the attribute; either way
    // Offered answers false later.
    SQLSetConnectAttr(handle, kCoptBulkCopy, reinterpret_cast<SQLPOINTER>(kBulkCopyOn),
                      SQL_IS_UINTEGER);
}

bool TBulkCopy::Offered(TDBConnection& connection) {
    if (!connection.Connected()) {
        return false;
    }
    // Zero-filled so the name is terminated even when the driver writes nothing.
    SQLCHAR driver[256] = {};
    SQLSMALLINT length = 0;
    if (!OdbcSucceeded(
            SQLGetInfo(connection.Handle(), SQL_DRIVER_NAME, driver, sizeof(driver), &length)) ||
        LowerCase(reinterpret_cast<const char*>(driver)).find("tdsodbc") == std::string::npos) {
        return false;
    }
    // A driver that ignored or refused EnableOnConnect does not report kBulkCopyOn here.
    SQLULEN enabled = 0;
    return OdbcSucceeded(SQLGetConnectAttr(connection.Handle(), kCoptBulkCopy, &enabled,
                                           SQL_IS_UINTEGER, nullptr)) &&
           enabled == kBulkCopyOn;
}

void TBulkCopy::SetAttr(SQLINTEGER attribute, SQLPOINTER value, const char* action) {
    // Every attribute used through here takes a pointer; CheckOdbc receives the action text as
    // context for a failure.
    CheckOdbc(SQLSetConnectAttr(FConnection.Handle(), attribute, value, SQL_IS_POINTER),
              SQL_HANDLE_DBC, FConnection.Handle(), action);
}

void TBulkCopy::Begin(const std::string& table, const std::string& hints, bool keep_identity) {
    // Bindings from an earlier copy are dropped, so bound indexes restart at 0 for each copy.
    FColumns.clear();
    TInitParams init{table.c_str(), nullptr, nullptr, kDirectionIn};
    SetAttr(kBcpInit, &init, "Starting a bulk copy");
    // Set only after the init call, so a failed init leaves the copy inactive.
    FActive = true;
    if (!hints.empty()) {
        TControlParams control{kBcpHints, const_cast<char*>(hints.c_str())};
        SetAttr(kBcpControl, &control, "Setting the bulk copy hints");
    }
    if (keep_identity) {
        // Static, so the address given to the driver stays valid after Begin returns.
        static int on = 1;
        TControlParams control{kBcpKeepIdentity, &on};
        SetAttr(kBcpControl, &control, "Keeping identity values");
    }
}

void TBulkCopy::Bind(int ordinal, TBulkHostType type, std::size_t max_text_bytes) {
    // A text column gets max_text_bytes, the others sizeof(double): 4096 text bytes give a
    // 4104-byte buffer.
    const std::size_t capacity = type == TBulkHostType::Text ? max_text_bytes : sizeof(double);
    // The driver keeps the buffer's address, so the buffer never grows.
    FColumns.push_back({ordinal, type, std::vector<unsigned char>(kPrefixBytes + capacity, 0)});
    // Growing FColumns moves each buffer vector, which keeps its heap block, so addresses already
    // bound stay valid.
    TColumn& column = FColumns.back();
    const std::int64_t null_length = -1;
    // Each column starts as NULL until a value is stored.
    std::memcpy(column.Buffer.data(), &null_length, kPrefixBytes);
    TBindParams bind{column.Buffer.data(), kPrefixBytes, kVarLenData, nullptr, 0,
                     HostTypeCode(type),   ordinal};
    SetAttr(kBcpBind, &bind, "Binding a bulk copy column");
}

void TBulkCopy::Store(int bound_index, std::int64_t length, const void* data, std::size_t size) {
    std::vector<unsigned char>& buffer = FColumns.at(bound_index).Buffer;
    // Checked before any write: a 5000-byte text into a 4104-byte buffer raises and leaves the old
    // value in place.
    if (kPrefixBytes + size > buffer.size()) {
        throw std::runtime_error("A value is too long for its bulk copy column.");
    }
    // The length prefix is the raw 8 bytes of an int64 in host byte order.
    std::memcpy(buffer.data(), &length, kPrefixBytes);
    if (size > 0) {
        std::memcpy(buffer.data() + kPrefixBytes, data, size);
    }
}

void TBulkCopy::SetNull(int bound_index) {
    Store(bound_index, -1, nullptr, 0);
}

void TBulkCopy::SetText(int bound_index, std::string_view text) {
    Store(bound_index, static_cast<std::int64_t>(text.size()), text.data(), text.size());
}

void TBulkCopy::SetFloat(int bound_index, double value) {
    Store(bound_index, sizeof value, &value, sizeof value);
}

void TBulkCopy::SetBit(int bound_index, bool value) {
    // A bit travels as one byte, 0 or 1, with length 1.
    const unsigned char bit = value ? 1 : 0;
    Store(bound_index, 1, &bit, 1);
}

bool TBulkCopy::SendRow(std::string& message) {
    const SQLRETURN rc =
        SQLSetConnectAttr(FConnection.Handle(), kBcpSendRow, nullptr, SQL_IS_POINTER);
    if (OdbcSucceeded(rc)) {
        return true;
    }
    // The first diagnostic record's message, with a fixed text when the driver gave none.
    message = ReadDiagnostics(SQL_HANDLE_DBC, FConnection.Handle()).Message;
    if (message.empty()) {
        message = "The driver refused the row for bulk copy.";
    }
    return false;
}

std::int64_t TBulkCopy::End() {
    // Cleared before the call, so even an End that raises leaves the copy inactive.
    FActive = false;
    // Preset to -1, so if the driver leaves the count untouched End raises.
    TRowsParams done{-1};
    SetAttr(kBcpDone, &done, "Ending the bulk copy");
    if (done.Rows < 0) {
        throw std::runtime_error("The server did not take the bulk copy.");
    }
    return done.Rows;
}

}  // namespace trivanta
