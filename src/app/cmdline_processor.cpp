#include "app/cmdline_processor.h"

#include "platform/files.h"
#include "platform/strings.h"

namespace trivanta {
TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments)
    : FArguments(std::move(arguments)), FLogger(TLog::GetLogger(TLog::kCmdLine)) {}

TCmdLineProcessor::~TCmdLineProcessor() = default;

bool TCmdLineProcessor::Init() {
    if (FArguments.empty()) {
        return false;
    }
    FLogFileName = GetValue("logfile");
    if (const std::string folder = ExtractFilePath(FLogFileName); !folder.empty()) {
        ForceDirectories(folder);
    }
    FLogAppender = std::make_unique<TFileLogAppender>(FLogFileName, TLogLevel::Info);
    FLogger.AddAppender(FLogAppender.get());
    return true;
}

bool TCmdLineProcessor::Execute() {
    if (!Init()) {
        return false;
    }
    try {
        return DoExecute();
    } catch (const std::exception& error) {
        FLogger.Error(error.what());
        return false;
    }
}

std::string TCmdLineProcessor::GetValue(const std::string& name) const {
    for (const auto& argument : FArguments) {
        const auto equals = argument.find('=');
        if (equals != std::string::npos && SameTextIgnoringCase(argument.substr(0, equals), name)) {
            return Trim(argument.substr(equals + 1));
        }
    }
    return {};
}

}  // namespace trivanta
