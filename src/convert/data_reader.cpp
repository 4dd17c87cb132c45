/*
 * Describes a reader by its class name and its source description.
 */
#include "convert/data_reader.h"

namespace trivanta {

std::string TDataReader::GetDescription() {
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetSourceDesc();
}

}  // namespace trivanta
