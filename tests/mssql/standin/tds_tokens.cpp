/*
 * Writes the server's reply tokens into a TTdsWriter: DONE, ERROR and INFO, ENVCHANGE, LOGINACK,
 * column metadata with its rows, the return status and output parameters. Tokens that carry a
 * two-byte length are wrapped in TLengthScope. It reserves the length and fills it in when the
 * function returns, so a body can be written without being sized first. Types and values are
 * encoded by WriteTypeInfo and WriteValue.
 */
#include "tds_tokens.h"

#include "type_wire.h"

namespace trivanta::standin {

namespace {

// Token bodies with a two-byte length prefix.
class TLengthScope {
  public:
    // Writes the token byte and a zero placeholder, then remembers where the placeholder sits.
    TLengthScope(TTdsWriter& out, std::uint8_t token) : FOut(out) {
        out.Byte(token);
        FAt = out.Size();
        out.UInt16(0);
    }
    // The length counts only the bytes after the placeholder: 10 body bytes written after it give
    // 10.
    ~TLengthScope() { FOut.PatchUInt16(FAt, static_cast<std::uint16_t>(FOut.Size() - FAt - 2)); }

  private:
    TTdsWriter& FOut;
    std::size_t FAt = 0;
};

}  // namespace

void WriteDone(TTdsWriter& out, TDoneToken token, std::uint16_t status, std::uint16_t command,
               std::uint64_t rows) {
    // The body is the status bits, the command code and an eight-byte row count.
    out.Byte(token);
    out.UInt16(status);
    out.UInt16(command);
    out.UInt64(rows);
}

void WriteMessage(TTdsWriter& out, const TSqlError& error, const std::string& server, bool info) {
    TLengthScope scope(out, info ? 0xAB : 0xAA);
    out.UInt32(static_cast<std::uint32_t>(error.Number()));
    out.Byte(static_cast<std::uint8_t>(error.State()));
    out.Byte(static_cast<std::uint8_t>(error.Severity()));
    out.UsVarChar(error.what());
    out.BVarChar(server);
    out.BVarChar("");
    out.UInt32(1);
}

void WriteInfo(TTdsWriter& out, int number, const std::string& text, const std::string& server) {
    WriteMessage(out, TSqlError(number, text, 0, 1), server, true);
}

void WriteEnvChange(TTdsWriter& out, TEnvChange type, const std::string& new_value,
                    const std::string& old_value) {
    TLengthScope scope(out, 0xE3);
    out.Byte(type);
    out.BVarChar(new_value);
    out.BVarChar(old_value);
}

void WriteEnvChangeBytes(TTdsWriter& out, TEnvChange type, const std::string& new_value,
                         const std::string& old_value) {
    TLengthScope scope(out, 0xE3);
    out.Byte(type);
    // These lengths are byte counts, not the UTF-16 character counts that WriteEnvChange writes.
    out.Byte(static_cast<std::uint8_t>(new_value.size()));
    out.Raw(new_value);
    out.Byte(static_cast<std::uint8_t>(old_value.size()));
    out.Raw(old_value);
}

void WriteLoginAck(TTdsWriter& out, const std::string& program) {
    TLengthScope scope(out, 0xAD);
    out.Byte(1);  // SQL interface
    out.Raw(std::string_view("\x74\x00\x00\x04", 4));
    out.BVarChar(program);
    // Version 16.0.1000: the server presents itself as SQL Server 2022.
    out.Byte(16);
    out.Byte(0);
    // The build number goes high byte first: 1000 becomes 3, then 232.
    out.Byte(1000 >> 8);
    out.Byte(1000 & 0xFF);
}

// Writes COLMETADATA and then one ROW token per row. Each row must hold a value for every column,
// in column order.
void WriteResultSet(TTdsWriter& out, const TResultSet& result) {
    out.Byte(0x81);
    out.UInt16(static_cast<std::uint16_t>(result.Columns.size()));
    for (const TResultColumn& column : result.Columns) {
        out.UInt32(0);  // user type
        // 0x0001 marks a nullable column and 0x0010 an identity column; 0x0008 is set on every
        // column.
        std::uint16_t flags =
            0x0008 | (column.Nullable ? 0x0001 : 0) | (column.Identity ? 0x0010 : 0);
        out.UInt16(flags);
        WriteTypeInfo(out, column.Type);
        out.BVarChar(column.Name);
    }
    for (const auto& row : result.Rows) {
        out.Byte(0xD1);
        for (std::size_t column_index = 0; column_index < result.Columns.size(); ++column_index) {
            WriteValue(out, result.Columns[column_index].Type, row[column_index]);
        }
    }
}

void WriteReturnStatus(TTdsWriter& out, std::int32_t status) {
    out.Byte(0x79);
    out.UInt32(static_cast<std::uint32_t>(status));
}

void WriteReturnValue(TTdsWriter& out, std::uint16_t ordinal, const std::string& name,
                      const TSqlType& type, const TSqlValue& value) {
    out.Byte(0xAC);
    out.UInt16(ordinal);
    out.BVarChar(name);
    // The status byte, a zero user type and the 0x0009 flags come before the parameter's TYPE_INFO
    // and its value.
    out.Byte(0x01);  // output parameter
    out.UInt32(0);
    out.UInt16(0x0009);
    WriteTypeInfo(out, type);
    WriteValue(out, type, value);
}

}  // namespace trivanta::standin
