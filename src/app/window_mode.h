#pragma once

#include <string>
#include <vector>

// Which arguments still mean window mode: the window toolkit's own options
// ("-platform offscreen", "-style fusion") choose how the window looks, not
// a command-line run.
namespace trivanta {

// True when every argument is a toolkit option (with its value where it takes
// one); an empty list is window mode too.
bool IsWindowModeArguments(const std::vector<std::string>& arguments);

}  // namespace trivanta
