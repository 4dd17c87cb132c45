#pragma once

#include <string>
#include <string_view>

// The file name the Save Session dialog accepts, checked before it closes.
namespace trivanta {

struct TSessionFileNameCheck {
    bool Valid = false;
    std::string FileName;      // the name to save under, when valid
    std::string ErrorMessage;  // for a message box; the edit keeps the focus
};

// A bare name goes, blanks made "_", into the "Trivanta" folder of the
// documents folder (created when missing); a name without extension gets
// the default one; a file that does not exist yet must be creatable.
TSessionFileNameCheck CheckSessionFileName(std::string_view typed_name,
                                           std::string_view default_extension);

}  // namespace trivanta
