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
// documents folder (created when missing); the name always ends in the
// session kind's extension; a file that does not exist yet must be
// creatable.
TSessionFileNameCheck CheckSessionFileName(std::string_view typed_name,
                                           std::string_view default_extension);

// The command line recognises a session only by its extension, written as
// given ("rif"): "orders" and "orders.v2" get it appended, "orders.RIF"
// has it in the right case.
std::string WithSessionExtension(std::string_view name, std::string_view extension);

// Empty when a file can be created at `file_name` (the trial file is
// removed again, an existing file is not touched); the system's reason
// otherwise.
std::string FileCreateFailure(const std::string& file_name);

}  // namespace trivanta
