#pragma once

#include <string>
#include <vector>

#include "session.h"
#include "type_wire.h"

// Remote procedure calls: the system procedures the ODBC driver calls by id
// (sp_executesql, sp_prepare, sp_execute, sp_prepexec, sp_unprepare) and the
// catalogue procedures it calls by name.
namespace trivanta::standin {

struct TRpcParam {
    std::string Name;
    bool Output = false;
    TTypedValue Value;
};

struct TRpcCall {
    std::string Procedure;  // lower case, "sp_executesql" also for the id 10
    std::vector<TRpcParam> Params;
};

// Reads every call of an RPC message (several calls are separated by 0xFF).
std::vector<TRpcCall> ParseRpcMessage(const std::string& payload);

// The catalogue procedures; answers false when `call` is none of them.
bool RunCatalogueProcedure(TSession& session, const TRpcCall& call, TReply& reply);

}  // namespace trivanta::standin
