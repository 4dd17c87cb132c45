#pragma once

#include <string>
#include <vector>

#include "rdf/rdf_file_struct.h"
#include "rdf/triple_table.h"

namespace trivanta::testing {

// Every row of `t_spo` as "subject|predicate|object|graph_name|object_datatype".
inline std::vector<std::string> TripleRows(TTripleTable& triples) {
    std::vector<std::string> rows;
    TSqlQuery query(triples.Database());
    query.Open("select subject, predicate, object, graph_name, object_datatype from t_spo");
    for (; query.HasRow(); query.Next()) {
        std::string row;
        for (int column_index = 0; column_index < 5; ++column_index) {
            row += (column_index > 0 ? "|" : "") + std::string(query.ColumnText(column_index));
        }
        rows.push_back(row);
    }
    return rows;
}

// Every row the file structure's open query delivers, values joined by "|".
inline std::vector<std::string> QueryRows(TRdfFileStruct& file) {
    std::vector<std::string> rows;
    std::vector<std::string> values;
    for (file.First(0); file.HasRecord(); file.Next()) {
        file.ReadValues(values);
        std::string row;
        for (std::size_t value_index = 0; value_index < values.size(); ++value_index) {
            row += (value_index > 0 ? "|" : "") + values[value_index];
        }
        rows.push_back(row);
    }
    file.Close();
    return rows;
}

// Makes every file larger than `bytes` a large one (read in chunks, gathered
// on disk for the Relational mode) while the object lives.
class TLoadAllLimit {
  public:
    explicit TLoadAllLimit(std::int64_t bytes) : FSaved(TRdfFileStruct::Limits()) {
        TRdfFileStruct::Limits().LoadAllBytes = bytes;
    }
    ~TLoadAllLimit() { TRdfFileStruct::Limits() = FSaved; }
    TLoadAllLimit(const TLoadAllLimit&) = delete;
    TLoadAllLimit& operator=(const TLoadAllLimit&) = delete;

  private:
    TRdfReadLimits FSaved;
};

}  // namespace trivanta::testing
