#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trivanta {

std::string UsageText();
std::string VersionText();

// Answers --help and --version; true when one was given and answered.
bool AnswerInfoArguments(const std::vector<std::string>& arguments, std::ostream& out);

}  // namespace trivanta
