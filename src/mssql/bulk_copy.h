#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mssql/odbc_support.h"

// TDS bulk load through the ODBC driver's bulk-copy interface. FreeTDS's
// driver reaches its bcp functions through connection attributes; the few
// it needs are declared here. Each column is bound once per copy to a
// buffer of its longest value with an 8-byte length prefix; a row is
// written into those buffers in place, so sending it is one driver call,
// and NULL is a prefix of -1.
namespace trivanta {

class TDBConnection;

enum class TBulkHostType { Text, Float, Bit };

class TBulkCopy {
  public:
    // Set before connecting: the driver allows bulk copy on this connection.
    static void EnableOnConnect(SQLHDBC handle);
    // Whether the connection's driver speaks bulk load and allowed it.
    static bool Offered(TDBConnection& connection);

    explicit TBulkCopy(TDBConnection& connection) : FConnection(connection) {}
    ~TBulkCopy() = default;
    TBulkCopy(const TBulkCopy&) = delete;
    TBulkCopy& operator=(const TBulkCopy&) = delete;

    // Starts a copy into `table` (a qualified name); `hints` go into the
    // INSERT BULK statement ("KEEP_NULLS"), `keep_identity` sends the
    // identity column's values.
    void Begin(const std::string& table, const std::string& hints, bool keep_identity);
    // Binds the table's column `ordinal` (1-based) with values of `type`;
    // a text column takes texts of up to `max_text_bytes`.
    void Bind(int ordinal, TBulkHostType type, std::size_t max_text_bytes);
    // The next row's values, in the order of Bind; nullptr is NULL.
    void SetNull(int bound_index);
    void SetText(int bound_index, std::string_view text);
    void SetFloat(int bound_index, double value);
    void SetBit(int bound_index, bool value);
    // Sends the row; false when the driver refused it (a value it cannot
    // convert, a NULL for a NOT NULL column), which leaves the stream intact.
    bool SendRow(std::string& message);
    // Ends the copy: the server commits the rows sent and answers their
    // count; raises when it refused them.
    std::int64_t End();
    // Forgets a copy that failed half way without ending it, so nothing of
    // it is committed.
    void Abandon() { FActive = false; }
    bool Active() const { return FActive; }

  private:
    struct TColumn {
        int Ordinal;
        TBulkHostType Type;
        std::vector<unsigned char> Buffer;
    };

    void SetAttr(SQLINTEGER attribute, SQLPOINTER value, const char* action);
    void Store(int bound_index, std::int64_t length, const void* data, std::size_t size);

    TDBConnection& FConnection;
    std::vector<TColumn> FColumns;
    bool FActive = false;
};

}  // namespace trivanta
