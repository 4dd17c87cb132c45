/*
 * Decides whether the arguments are all toolkit options, in which case the program opens its
 * window instead of running the command line. An empty list also counts as window mode.
 */
#include "app/window_mode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace trivanta {
namespace {

// Toolkit options followed by a value, and those that stand alone.
constexpr std::array<std::string_view, 9> kOptionsWithValue = {
    "-platform",   "-platformpluginpath", "-platformtheme", "-plugin", "-style",
    "-stylesheet", "-qwindowgeometry",    "-qwindowtitle",  "-display"};
constexpr std::array<std::string_view, 3> kFlags = {"-reverse", "-widgetcount", "-nograb"};

// An abbreviated function template, so the same check works for both option arrays.
bool IsOneOf(std::string_view argument, const auto& options) {
    return std::find(options.begin(), options.end(), argument) != options.end();
}

// "-style=fusion" carries its value in the same argument.
bool IsOptionWithInlineValue(std::string_view argument) {
    const auto equals = argument.find('=');
    return equals != std::string_view::npos &&
           IsOneOf(argument.substr(0, equals), kOptionsWithValue);
}

}  // namespace

bool IsWindowModeArguments(const std::vector<std::string>& arguments) {
    // An option that takes a value also uses up the next argument. ["-style","fusion","-nograb"]
    // is true, ["-style"] is false because its value is missing, and ["session=a.rif"] is false.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (IsOneOf(argument, kOptionsWithValue)) {
            if (++index >= arguments.size()) {
                return false;
            }
        } else if (!IsOneOf(argument, kFlags) && !IsOptionWithInlineValue(argument)) {
            return false;
        }
    }
    return true;
}

}  // namespace trivanta
