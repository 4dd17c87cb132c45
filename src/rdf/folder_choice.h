#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/set_options.h"

namespace trivanta {

class TFileSourceOptions;

// Lists the files of a folder that match a pattern such as "*.nt": the
// folder's own files first, in name order, then those of its subfolders
// when recursive. A symbolic link back to a folder already scanned is not
// followed again.
class TFolderScanner {
  public:
    void SetFolder(const std::string& folder);
    void SetFilter(const std::string& filter) { FFilter = filter; }
    void SetRecursive(bool recursive) { FRecursive = recursive; }
    void Reset();
    void Scan();

    int FileCount() const { return FFileCount; }
    // The first matching file that is not empty, or empty.
    const std::string& FirstFile() const { return FFirstFile; }
    const std::vector<std::string>& Files() const { return FFiles; }

  private:
    void ScanFolder(const std::string& folder);
    bool Takes(const std::string& name) const;

    std::string FFolder;
    std::string FFilter = "*.*";
    bool FRecursive = false;
    int FFileCount = 0;
    std::string FFirstFile;
    std::vector<std::string> FFiles;
    std::set<std::pair<std::uint64_t, std::uint64_t>> FVisited;  // (device, inode)
};

// The folder of an "N To 1" session: which files it takes, and whether the
// converted ones are moved away afterwards.
class TFolderChoiceOptions : public TSetChoiceOptions {
  public:
    std::string ClassName() const override { return "TFolderChoiceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    // Rescans the folder and rebuilds the item names.
    void Refresh() override;
    // The folder, its filter and the files found, for the wizard's summary.
    std::string GetDescription() override;

    int GetItemCount() override { return FScanner.FileCount(); }
    std::string GetItemFile(int index) override;
    // Moves the converted files when asked to.
    // Raises, naming the file, when a converted file could not be moved:
    // it would be converted again by the next run.
    void AfterRun(const std::vector<std::string>& succeeded_files) override;
    // The folder page's checks, for runs that never showed the page.
    void CheckBeforeRun() override;

    std::string ToItemName(const std::string& path) const;
    std::string ToPath(const std::string& item_name) const;
    std::string ToItemBaseName(const std::string& path) const;
    int IndexOfItem(const std::string& item_name) const;
    const std::string& GetFirstFile() const { return FScanner.FirstFile(); }
    int GetFileCount() const { return FScanner.FileCount(); }
    const std::vector<std::string>& GetItemNames() const { return FItemNames; }
    // Points the shared source options at the file of item `index`.
    void ApplyToItem(TSourceOptions& item, int index) override;

    std::string DataFolder;
    bool Recursive = false;
    std::string Filter = "*.*";
    bool MoveFiles = false;
    std::string MoveToFolder;
    // Each row carries its file's name, without the extension with
    // WithoutExt; stored only when set.
    bool FileNameAsColumn = false;
    bool WithoutExt = false;

  private:
    TFolderScanner FScanner;
    std::vector<std::string> FItemNames;
};

// Moves a file into a folder under its own name, or under the name with
// "_1", "_2" ... before the extension when that name is taken: an existing
// file is never replaced. Works across file systems. Returns the new path;
// raises when the file cannot be moved.
std::string MoveFileIntoFolder(const std::string& file, const std::string& folder);

}  // namespace trivanta
