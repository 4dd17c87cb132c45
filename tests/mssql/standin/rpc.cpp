/*
 * Runs the calls of a TDS RPC message for a session. ParseRpcMessage reads each call's procedure
 * name or id and its typed parameters. RunRpc then runs the calls one by one inside the procedure
 * scope of TReply; each error becomes an ERROR token, so the following calls still run. Each call
 * ends with a return status and DONEPROC. The prepare branch writes its own status and handle.
 * Prepared statements live in the session's Prepared map under handles taken from NextHandle.
 */
#include "rpc.h"

#include "errors.h"
#include "sql_lexer.h"
#include "statements.h"

namespace trivanta::standin {

namespace {

std::string ProcedureName(std::uint16_t id) {
    switch (id) {
        case 10:
            return "sp_executesql";
        case 11:
            return "sp_prepare";
        case 12:
            return "sp_execute";
        case 13:
            return "sp_prepexec";
        case 15:
            return "sp_unprepare";
        default:
            // An id not listed gets a name that matches no branch of RunCall. Such a call reaches
            // the 2812 error unless RunCatalogueProcedure accepts it.
            return "procedure id " + std::to_string(id);
    }
}

std::string Lower(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

bool AtCallSeparator(const TTdsReader& in) {
    const std::uint8_t next = in.PeekByte();
    return next == 0xFF || next == 0xFE || next == 0x80;
}

TRpcCall ReadCall(TTdsReader& in) {
    TRpcCall call;
    const std::uint16_t name_length = in.UInt16();
    // This value means a procedure id follows instead of a name. Otherwise the two bytes are
    // re-read as the length prefix of the name.
    if (name_length == 0xFFFF) {
        call.Procedure = ProcedureName(in.UInt16());
    } else {
        in.Seek(in.Pos() - 2);
        call.Procedure = Lower(in.UsVarChar());
    }
    in.UInt16();  // option flags
    while (!in.AtEnd() && !AtCallSeparator(in)) {
        TRpcParam param;
        param.Name = in.BVarChar();
        // Only the lowest status bit is used; it marks an output parameter.
        param.Output = (in.Byte() & 0x01) != 0;
        param.Value = ReadTypedValue(in);
        call.Params.push_back(std::move(param));
    }
    return call;
}

// "@P1 INT,@P2 NVARCHAR(4000) OUTPUT" gives the lower-case names in order.
std::vector<std::string> DeclaredNames(const std::string& declaration) {
    std::vector<std::string> names;
    TTokens tokens = Tokenize(declaration);
    for (auto [begin, end] : SplitTopLevel(tokens, 0, tokens.size() - 1)) {
        // Only a part that starts with a variable adds a name.
        if (tokens[begin].Kind == TTokenKind::Variable)
            names.push_back(Lower(tokens[begin].Text));
    }
    return names;
}

// Parameters before `first` belong to the procedure itself; the rest are bound by name. A named
// parameter keeps its own name, lower-cased. An unnamed one takes the declared name at the same
// position: with first 2 and "@P1 INT,@P2 INT", unnamed parameters 2 and 3 become @p1 and @p2. A
// repeated name overwrites the earlier value.
TParams BindParams(const std::string& declaration, const std::vector<TRpcParam>& params,
                   std::size_t first) {
    TParams bound;
    std::vector<std::string> names = DeclaredNames(declaration);
    for (std::size_t index = first; index < params.size(); ++index) {
        std::string name = params[index].Name.empty() ? "" : Lower(params[index].Name);
        if (name.empty() && index - first < names.size())
            name = names[index - first];
        if (!name.empty())
            bound[name] = params[index].Value.Value;
    }
    return bound;
}

const TSqlValue& Param(const TRpcCall& call, std::size_t index) {
    if (index >= call.Params.size()) {
        // A missing parameter raises the server's 201 error instead of reading past the vector.
        throw TSqlError(201,
                        "Procedure or function '" + call.Procedure +
                            "' expects a parameter which was not supplied.",
                        16, 4);
    }
    return call.Params[index].Value.Value;
}

void ReturnHandle(TReply& reply, const TRpcCall& call, int handle) {
    // The handle is sent back as an output value carrying the call's first parameter name.
    WriteReturnValue(reply.Tokens(), 0, call.Params.empty() ? "" : call.Params[0].Name,
                     {TTypeKind::Int, 0, 0, 0}, TSqlValue::Int(handle));
}

bool RunCall(TSession& session, const TRpcCall& call, TReply& reply, bool& status_written) {
    const std::string& name = call.Procedure;
    if (name == "sp_executesql") {
        // Parameter 0 is the statement text, parameter 1 the optional declaration, and the values
        // start at 2.
        const std::string declaration = call.Params.size() > 1 ? Param(call, 1).Text : "";
        return ExecuteSql(session, Param(call, 0).Text, BindParams(declaration, call.Params, 2),
                          reply);
    }
    if (name == "sp_prepare" || name == "sp_prepexec") {
        TPrepared prepared{Param(call, 1).Text, Param(call, 2).Text};
        // The handle is stored before execution, so it stays registered even if the prepexec
        // execution fails.
        const int handle = session.NextHandle++;
        session.Prepared[handle] = prepared;
        bool ok = true;
        if (name == "sp_prepexec") {
            ok = ExecuteSql(session, prepared.Text,
                            BindParams(prepared.Declaration, call.Params, 3), reply);
        }
        // This branch writes the status and handle itself, so RunRpc must not write a second
        // status.
        WriteReturnStatus(reply.Tokens(), ok ? 0 : 1);
        ReturnHandle(reply, call, handle);
        status_written = true;
        return ok;
    }
    if (name == "sp_execute") {
        auto found = session.Prepared.find(static_cast<int>(Param(call, 0).Integer));
        if (found == session.Prepared.end()) {
            throw TSqlError(
                8179,
                "Could not find prepared statement with handle " + Param(call, 0).AsText() + ".",
                16, 4);
        }
        // The copy keeps the statement intact even if executing it changes the Prepared map.
        const TPrepared prepared = found->second;
        return ExecuteSql(session, prepared.Text, BindParams(prepared.Declaration, call.Params, 1),
                          reply);
    }
    if (name == "sp_unprepare") {
        // Erasing an unknown handle does nothing, so it is accepted without an error.
        session.Prepared.erase(static_cast<int>(Param(call, 0).Integer));
        return true;
    }
    if (RunCatalogueProcedure(session, call, reply))
        return true;
    throw TSqlError(2812, "Could not find stored procedure '" + name + "'.", 16, 62);
}

}  // namespace

std::vector<TRpcCall> ParseRpcMessage(const std::string& payload) {
    TTdsReader in(payload);
    // The first 32-bit value is the length of the headers counted from the message start, so
    // seeking to it skips them.
    in.Seek(in.UInt32());  // ALL_HEADERS
    std::vector<TRpcCall> calls;
    for (;;) {
        calls.push_back(ReadCall(in));
        if (in.AtEnd())
            return calls;
        in.Byte();  // the separator between calls
        // A trailing separator with nothing after it ends the message too.
        if (in.AtEnd())
            return calls;
    }
}

std::string TSession::RunRpc(const std::string& payload) {
    TReply reply(Options().ServerName);
    std::vector<TRpcCall> calls;
    try {
        calls = ParseRpcMessage(payload);
    } catch (const TProtocolError& error) {
        // A malformed message yields a single 8009 error, and no call runs.
        reply.Error(TSqlError(8009,
                              std::string("The incoming tabular data stream (TDS) remote procedure "
                                          "call (RPC) protocol stream is incorrect. ") +
                                  error.what(),
                              16, 1));
        return reply.Finish();
    }
    for (const TRpcCall& call : calls) {
        // Statements inside the call end with DONEINPROC; the flag is cleared before the DONEPROC
        // that closes the call.
        reply.SetInProc(true);
        bool ok = true;
        bool status_written = false;
        try {
            ok = RunCall(*this, call, reply, status_written);
        } catch (const TSqlError& error) {
            reply.Error(error);
            ok = false;
        } catch (const std::exception& error) {
            // Any other exception becomes an Unsupported error, so one failing call does not stop
            // the calls after it.
            reply.Error(Unsupported(std::string("this call (") + error.what() + ")"));
            ok = false;
        }
        if (!status_written)
            WriteReturnStatus(reply.Tokens(), ok ? 0 : 1);
        reply.SetInProc(false);
        reply.ProcDone(!ok);
    }
    return reply.Finish();
}

}  // namespace trivanta::standin
