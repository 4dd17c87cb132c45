/*
 * Declares the token writers together with the status bits, token codes and ENVCHANGE kinds they
 * take. TResultSet is the column list and rows that WriteResultSet turns into metadata and ROW
 * tokens.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"
#include "sql_type.h"
#include "tds_buffer.h"

// The tokens of a server's reply stream.
namespace trivanta::standin {

// These bits are combined with | into a DONE token's status. kDoneFinal sets no bit, so a final
// DONE carries only the other flags.
enum TDoneStatus : std::uint16_t {
    kDoneFinal = 0x00,
    kDoneMore = 0x01,
    kDoneError = 0x02,
    kDoneInTransaction = 0x04,
    kDoneCount = 0x10,
    kDoneAttention = 0x20,
};

// WriteDone writes this byte before the status, command and row count.
enum TDoneToken : std::uint8_t { kDone = 0xFD, kDoneProc = 0xFE, kDoneInProc = 0xFF };

// WriteEnvChange takes the text kinds; WriteEnvChangeBytes takes the binary ones.
enum TEnvChange : std::uint8_t {
    kEnvDatabase = 1,
    kEnvLanguage = 2,
    kEnvPacketSize = 4,
    kEnvCollation = 7,
    kEnvBeginTransaction = 8,
    kEnvCommitTransaction = 9,
    kEnvRollbackTransaction = 10,
};

// Nullable and Identity set the matching flag bits in the column's metadata.
struct TResultColumn {
    std::string Name;
    TSqlType Type;
    bool Nullable = true;
    bool Identity = false;
};

// Every entry of Rows must hold at least Columns.size() values, because WriteResultSet indexes
// them by column.
struct TResultSet {
    std::vector<TResultColumn> Columns;
    std::vector<std::vector<TSqlValue>> Rows;
};

void WriteDone(TTdsWriter& out, TDoneToken token, std::uint16_t status, std::uint16_t command,
               std::uint64_t rows);
void WriteMessage(TTdsWriter& out, const TSqlError& error, const std::string& server,
                  bool info = false);
void WriteInfo(TTdsWriter& out, int number, const std::string& text, const std::string& server);
void WriteEnvChange(TTdsWriter& out, TEnvChange type, const std::string& new_value,
                    const std::string& old_value);
// Binary ENVCHANGEs (collation, transactions) carry raw bytes.
void WriteEnvChangeBytes(TTdsWriter& out, TEnvChange type, const std::string& new_value,
                         const std::string& old_value);
void WriteLoginAck(TTdsWriter& out, const std::string& program);
void WriteResultSet(TTdsWriter& out, const TResultSet& result);
void WriteReturnStatus(TTdsWriter& out, std::int32_t status);
void WriteReturnValue(TTdsWriter& out, std::uint16_t ordinal, const std::string& name,
                      const TSqlType& type, const TSqlValue& value);

}  // namespace trivanta::standin
