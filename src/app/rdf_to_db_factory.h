#pragma once

#include "convert/session_object_factory.h"

namespace trivanta {

// The sessions of this program: one RDF file (".rif") or a folder of them
// (".rin") into one SQL Server table.
class TRdfToDBSessionObjectFactory : public TConvertSessionObjectFactory {
  public:
    TRdfToDBSessionObjectFactory();
};

}  // namespace trivanta
