#pragma once

#include <cstdint>
#include <string>

#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "rdf/rdf_file_struct.h"

// What the benchmarks of the whole path share: a session file run as the
// command line runs it, with the loaded files forgotten first.
namespace trivanta::bench {

inline std::int64_t RunSessionFile(const std::string& session_file) {
    RegisterProgramClasses();
    TRdfFileStructCache::Clear();
    TRdfToDBSessionObjectFactory factory;
    auto session = factory.CreateSessionFromFile(session_file);
    TLogConvertOutputer outputer;
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    executor.Execute();
    return executor.TotalRecords();
}

}  // namespace trivanta::bench
