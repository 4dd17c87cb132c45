/*
 * Provides the test-side destination and session factory that run RDF conversion sessions into a
 * text file. TRowsFileDestOptions keeps a file name and a column list in an INI section. Its
 * PrepareConvert sets up a UTF-8 text writer with no header row, and GetDataWriter hands that
 * writer out, so PrepareConvert has to run before rows are written. TRdfTestSessionFactory
 * registers the RDF model classes and this destination. It then maps the two session extensions to
 * session kinds and names the options class that serves each source and destination role.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/dest_options.h"
#include "convert/file_writer.h"
#include "convert/session_object_factory.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "rdf/rdf_model_classes.h"

// A destination that writes the rows as quoted CSV lines, and a factory that
// files RDF sessions (".rif", ".rin") into it: real RDF sources run end to
// end without the SQL Server side.
namespace trivanta::testing {

class TRowsFileDestOptions : public TDestOptions {
  public:
    std::string ClassName() const override { return "TRowsFileDestOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override {
        file.WriteString(section, "DestFile", DestFile);
        // The columns are stored as one '|'-joined value that SplitText undoes on load, e.g.
        // {"s","p"} becomes "s|p".
        file.WriteString(section, "DestColumns", JoinText(Columns, "|"));
    }
    void LoadFromFile(const TIniFile& file, const std::string& section) override {
        DestFile = file.ReadString(section, "DestFile");
        Columns = SplitText(file.ReadString(section, "DestColumns"), "|");
    }
    bool IsEqual(const TDataConvertModel& other) const override {
        // static_cast does no check, so this relies on other being a TRowsFileDestOptions.
        const auto& that = static_cast<const TRowsFileDestOptions&>(other);
        return DestFile == that.DestFile && Columns == that.Columns;
    }
    void PrepareConvert() override {
        FWriter.SetEncoding(kFileEncodingUtf8);
        FWriter.SetWriteHeader(false);
        FWriter.SetFileName(DestFile);
        FWriter.SetFieldNames(Columns);
    }
    TDataWriter& GetDataWriter() override { return FWriter; }

    std::string DestFile;
    std::vector<std::string> Columns;

  private:
    TTxtWriter FWriter;
};

class TRdfTestSessionFactory : public TConvertSessionObjectFactory {
  public:
    TRdfTestSessionFactory() {
        RegisterRdfModelClasses();
        // Registered under this name, so a saved session that names RowsFileDestOptions can
        // recreate the destination.
        TModelRegistry::Register("RowsFileDestOptions",
                                 [] { return std::make_unique<TRowsFileDestOptions>(); });
        FExtensionMap = {{".rif", "RdfToFile"}, {".rin", "RdfSetToFile"}};
        FSessionFileSettings["RdfToFile"] = {"1To1SessionList", "(*.rif)|*.rif", "rif", "Load"};
        FSessionFileSettings["RdfSetToFile"] = {"NTo1SessionList", "(*.rin)|*.rin", "rin", "Load"};
        FSourceRoles["SourceOptions"] = {{"Rdf", "RdfSourceOptions"}};
        FSourceRoles["SourceSetChoiceOptions"] = {{"Rdf", "FolderChoiceOptions"}};
        // The "File" destination role resolves to the class registered above.
        FDestRoles["DestOptions"] = {{"File", "RowsFileDestOptions"}};
    }
};

}  // namespace trivanta::testing
