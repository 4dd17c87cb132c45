/*
 * Fills the base factory's tables for this program: file extensions to session kinds, each kind's
 * session list name, file filter, extension and section, and the class name for each source and
 * destination role.
 */
#include "app/rdf_to_db_factory.h"

namespace trivanta {

TRdfToDBSessionObjectFactory::TRdfToDBSessionObjectFactory() {
    // ".rif" gives "RdfToTable" and ".rin" gives "RdfSetToTable"; these kind names are the keys of
    // FSessionFileSettings below.
    FExtensionMap = {{".rif", "RdfToTable"}, {".rin", "RdfSetToTable"}};
    FSessionFileSettings["RdfToTable"] = {"1To1SessionList",
                                          "1 To 1 Rdf Import Session (*.rif)|*.rif", "rif", "Load"};
    FSessionFileSettings["RdfSetToTable"] = {
        "NTo1SessionList", "N To 1 Rdf Import Session (*.rin)|*.rin", "rin", "Load"};
    // Each role maps the kind "Rdf" to a class name. The set-choice roles name the folder-choice
    // classes.
    FSourceRoles = {
        {"SourceUIPackage", {{"Rdf", "RdfSourceUIPackage"}}},
        {"SourceOptions", {{"Rdf", "RdfSourceOptions"}}},
        {"SourceController", {{"Rdf", "RdfSourceController"}}},
        {"SourceSetChoiceUIPackage", {{"Rdf", "FolderChoiceUIPackage"}}},
        {"SourceSetChoiceOptions", {{"Rdf", "FolderChoiceOptions"}}},
        {"SourceSetChoiceController", {{"Rdf", "FolderChoiceController"}}},
    };
    FDestRoles = {
        {"DestUIPackage", {{"Table", "TableDestUIPackage"}}},
        {"DestOptions", {{"Table", "TableDestOptions"}}},
        {"DestController", {{"Table", "TableDestController"}}},
    };
}

}  // namespace trivanta
