/*
 * Registers the classes this program creates by name, by calling the RDF model, table destination
 * and database writer registrations in turn.
 */
#include "app/program_classes.h"

#include "mssql/db_writer.h"
#include "mssql/table_dest_options.h"
#include "rdf/rdf_model_classes.h"

namespace trivanta {

void RegisterProgramClasses() {
    RegisterRdfModelClasses();
    RegisterTableDestClasses();
    RegisterDBWriterClasses();
}

}  // namespace trivanta
