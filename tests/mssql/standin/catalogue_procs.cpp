// The catalogue procedures the ODBC driver calls for SQLTables, SQLColumns,
// SQLPrimaryKeys and SQLStatistics.
#include "rpc.h"

namespace trivanta::standin {

bool RunCatalogueProcedure(TSession&, const TRpcCall&, TReply&) {
    return false;
}

}  // namespace trivanta::standin
