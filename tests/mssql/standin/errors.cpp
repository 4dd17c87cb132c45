#include "errors.h"

namespace trivanta::standin {

namespace {

// Wraps text in single quotes; any embedded quotes are copied as they are.
std::string Quote(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace

TSqlError SyntaxError(std::string_view near) {
    return TSqlError(102, "Incorrect syntax near " + Quote(near) + ".", 15, 1, TErrorScope::Batch);
}

TSqlError InvalidObject(std::string_view name) {
    return TSqlError(208, "Invalid object name " + Quote(name) + ".", 16, 1, TErrorScope::Batch);
}

TSqlError InvalidColumn(std::string_view name) {
    return TSqlError(207, "Invalid column name " + Quote(name) + ".", 16, 1, TErrorScope::Batch);
}

TSqlError ObjectExists(std::string_view name) {
    return TSqlError(2714, "There is already an object named " + Quote(name) + " in the database.",
                     16, 6);
}

// The user name is quoted into the message.
TSqlError LoginFailed(std::string_view user) {
    return TSqlError(18456, "Login failed for user " + Quote(user) + ".", 14, 1);
}

// The message shows from_type, value and to_type in that order, and only the value is quoted.
TSqlError ConversionFailed(std::string_view from_type, std::string_view value,
                           std::string_view to_type) {
    return TSqlError(245,
                     "Conversion failed when converting the " + std::string(from_type) + " value " +
                         Quote(value) + " to data type " + std::string(to_type) + ".",
                     16, 1, TErrorScope::Batch);
}

TSqlError ConvertingDataType(std::string_view from_type, std::string_view to_type) {
    return TSqlError(8114,
                     "Error converting data type " + std::string(from_type) + " to " +
                         std::string(to_type) + ".",
                     16, 5, TErrorScope::Batch);
}

TSqlError DateConversionFailed() {
    return TSqlError(241,
                     "Conversion failed when converting date and/or time from character string.",
                     16, 1, TErrorScope::Batch);
}

TSqlError GuidConversionFailed() {
    return TSqlError(8169,
                     "Conversion failed when converting from a character string to "
                     "uniqueidentifier.",
                     16, 2, TErrorScope::Batch);
}

TSqlError ArithmeticOverflow(std::string_view from_type, std::string_view to_type) {
    return TSqlError(8115,
                     "Arithmetic overflow error converting " + std::string(from_type) +
                         " to data type " + std::string(to_type) + ".",
                     16, 2, TErrorScope::Batch);
}

// When detailed is set, 2628 names the table, the column and the truncated value. Otherwise the
// generic 8152 is raised with no details.
TSqlError StringTruncated(bool detailed, std::string_view table, std::string_view column,
                          std::string_view value) {
    if (!detailed)
        return TSqlError(8152, "String or binary data would be truncated.", 16, 14);
    return TSqlError(2628,
                     "String or binary data would be truncated in table " + Quote(table) +
                         ", column " + Quote(column) + ". Truncated value: " + Quote(value) + ".",
                     16, 1);
}

// The update flag picks the closing "UPDATE fails." over "INSERT fails."
TSqlError NullNotAllowed(std::string_view column, std::string_view table, bool update) {
    return TSqlError(515,
                     "Cannot insert the value NULL into column " + Quote(column) + ", table " +
                         Quote(table) + "; column does not allow nulls. " +
                         (update ? "UPDATE" : "INSERT") + " fails.",
                     16, 2);
}

// The primary flag picks PRIMARY KEY over UNIQUE KEY. The value is already-formatted key text and
// goes inside the parentheses unquoted.
TSqlError DuplicateKeyConstraint(bool primary, std::string_view constraint, std::string_view table,
                                 std::string_view value) {
    return TSqlError(2627,
                     std::string("Violation of ") + (primary ? "PRIMARY KEY" : "UNIQUE KEY") +
                         " constraint " + Quote(constraint) +
                         ". Cannot insert duplicate key in object " + Quote(table) +
                         ". The duplicate key value is (" + std::string(value) + ").",
                     14, 1);
}

// Used for unique indexes that are neither a primary key nor a unique constraint, hence 2601
// rather than 2627.
TSqlError DuplicateKeyIndex(std::string_view table, std::string_view index,
                            std::string_view value) {
    return TSqlError(2601,
                     "Cannot insert duplicate key row in object " + Quote(table) +
                         " with unique index " + Quote(index) + ". The duplicate key value is (" +
                         std::string(value) + ").",
                     14, 1);
}

TSqlError IdentityInsertOff(std::string_view table) {
    return TSqlError(544,
                     "Cannot insert explicit value for identity column in table " + Quote(table) +
                         " when IDENTITY_INSERT is set to OFF.",
                     16, 1);
}

TSqlError IdentityValueMissing(std::string_view table) {
    return TSqlError(545,
                     "Explicit value must be specified for identity column in table " +
                         Quote(table) +
                         " either when IDENTITY_INSERT is set to ON or when a replication user "
                         "is inserting into a NOT FOR REPLICATION identity column.",
                     16, 1);
}

TSqlError IdentityUpdate(std::string_view column) {
    return TSqlError(8102, "Cannot update identity column " + Quote(column) + ".", 16, 1);
}

TSqlError TimestampInsert() {
    return TSqlError(273,
                     "Cannot insert an explicit value into a timestamp column. Use INSERT with a "
                     "column list to exclude the timestamp column, or insert a DEFAULT into the "
                     "timestamp column.",
                     16, 1);
}

TSqlError TruncateReferenced(std::string_view table) {
    return TSqlError(4712,
                     "Cannot truncate table " + Quote(table) +
                         " because it is being referenced by a FOREIGN KEY constraint.",
                     16, 1);
}

// Keeps number 547, the same number WithStatement checks for, so a reworded error still reads as a
// foreign-key conflict.
TSqlError ReferenceConflict(std::string_view statement) {
    return TSqlError(547,
                     "The " + std::string(statement) +
                         " statement conflicted with a FOREIGN KEY or REFERENCE constraint.",
                     16, 0);
}

TSqlError LockTimeout() {
    return TSqlError(1222, "Lock request time out period exceeded.", 16, 51);
}

// The spid is placed in the message as the process id of the deadlock victim.
TSqlError Deadlock(int spid) {
    return TSqlError(1205,
                     "Transaction (Process ID " + std::to_string(spid) +
                         ") was deadlocked on lock resources with another process and has been "
                         "chosen as the deadlock victim. Rerun the transaction.",
                     13, 51, TErrorScope::Batch);
}

// The verb is compared exactly: only "COMMIT" gives 3902, and any other verb gives 3903.
TSqlError NoTransaction(std::string_view verb) {
    return TSqlError(
        verb == "COMMIT" ? 3902 : 3903,
        "The " + std::string(verb) + " TRANSACTION request has no corresponding BEGIN TRANSACTION.",
        16, 1);
}

// Uses number 50000 and names the requested feature in the message text.
TSqlError Unsupported(std::string_view what) {
    return TSqlError(50000, "The TDS stand-in does not support " + std::string(what) + ".", 16, 1,
                     TErrorScope::Batch);
}

}  // namespace trivanta::standin
