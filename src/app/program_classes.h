#pragma once

namespace trivanta {

// Registers every class this program creates by name: the RDF source and
// folder options, the table destination, the SQL Server writer and table
// creator. Safe to call more than once.
void RegisterProgramClasses();

}  // namespace trivanta
