/*
 * Chooses and lists the input files of a folder-based session, and moves the converted files away
 * after a run. TFolderChoiceOptions holds the saved settings. Its Refresh resets its
 * TFolderScanner, gives it the folder, filter and recursion, scans, and builds item names relative
 * to DataFolder, so Refresh must run after any of these settings change. Item indexes everywhere
 * refer to the scanner's file list in scan order. AfterRun repeats CheckBeforeRun's checks, then
 * moves each converted file with MoveFileIntoFolder, which never replaces an existing file.
 */
#include "rdf/folder_choice.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "convert/option_values.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "rdf/rdf_source_options.h"

namespace trivanta {
namespace fs = std::filesystem;
namespace {

// Upper bound on name tries in MoveFileIntoFolder: suffixes 0 through 99999.
constexpr int kMaxNameSuffix = 100000;

// Returns the bare names of a folder's entries: folders when `folders` is true, files otherwise.
// They are sorted in byte order, so the scan order does not depend on the file system. An
// unreadable folder ends the listing quietly with what was read so far. An entry whose kind cannot
// be read is left out. is_directory follows symbolic links, so a link to a folder counts as a
// folder.
std::vector<std::string> SortedEntries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind_error;
        const bool is_folder = it->is_directory(kind_error);
        if (!kind_error && is_folder == folders) {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Suffix 0 is the plain name; any other suffix goes before the extension, so "/out/a.nt" with 2
// gives "/out/a_2.nt".
std::string WithSuffix(const std::string& path, int suffix) {
    if (suffix == 0) {
        return path;
    }
    const std::string ext = ExtractFileExt(path);
    return ChangeFileExt(path, "") + "_" + std::to_string(suffix) + ext;
}

// Renames without replacing; false when the target name is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    // With RENAME_NOREPLACE, the check for a taken name and the rename are one step, so nothing
    // can claim the target between them.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: a hard link also refuses a taken name.
        if (link(from.c_str(), to.c_str()) == 0) {
            // The link already holds the data under the new name, so removing the old name
            // completes the move.
            unlink(from.c_str());
            return true;
        }
    }
    // errno here comes from renameat2 or from the failed link, so a taken name found either way
    // makes the caller try the next suffix.
    if (errno == EEXIST) {
        return false;
    }
    // Across file systems the file is copied, with copy_options::none refusing an existing target,
    // and only then is the source removed.
    if (errno == EXDEV) {
        std::error_code error;
        if (!fs::copy_file(from, to, fs::copy_options::none, error)) {
            if (error == std::errc::file_exists) {
                return false;
            }
            throw std::runtime_error(error.message());
        }
        if (!fs::remove(from, error)) {
            // Both copies would be converted again by the next run.
            fs::remove(to);
            throw std::runtime_error("cannot remove the source: " + error.message());
        }
        return true;
    }
    // Any other failure, such as a missing source or no permission, raises with the system's
    // message and ends the caller's suffix loop.
    throw std::runtime_error(std::strerror(errno));
}

// True only when both paths can be stat'ed and name the same device and inode, so another spelling
// of a folder, or a link to it, matches. A path that cannot be stat'ed never matches.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

void TFolderScanner::SetFolder(const std::string& folder) {
    // An empty folder stays empty so Scan can tell there is no folder; otherwise the trailing
    // delimiter lets ScanFolder join folder and name by concatenation.
    FFolder = folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

// Must run before each Scan: Scan appends to the lists, and a folder already in FVisited would be
// skipped whole.
void TFolderScanner::Reset() {
    FFileCount = 0;
    FFirstFile.clear();
    FFiles.clear();
    FVisited.clear();
}

void TFolderScanner::Scan() {
    // No folder means no files, not the root of the file system.
    if (!FFolder.empty()) {
        ScanFolder(FFolder);
    }
}

bool TFolderScanner::Takes(const std::string& name) const {
    // Any name containing "DS_Store" is left out, whatever the filter.
    if (name.find("DS_Store") != std::string::npos) {
        return false;
    }
    const std::string filter_ext = ExtractFileExt(FFilter);
    // A filter of "*", or one whose extension is ".*" such as the default "*.*", takes every file.
    if (FFilter == "*" || filter_ext == ".*") {
        return true;
    }
    // Otherwise the name must match the pattern under fnmatch with no flags, so case counts, and
    // its extension must equal the filter's exactly.
    return fnmatch(FFilter.c_str(), name.c_str(), 0) == 0 && ExtractFileExt(name) == filter_ext;
}

void TFolderScanner::ScanFolder(const std::string& folder) {
    struct stat info {};
    // stat follows links, so the (device, inode) pair names the real folder. A folder reached a
    // second time, or one that cannot be stat'ed, adds nothing, which keeps link cycles finite.
    if (stat(folder.c_str(), &info) != 0 || !FVisited.insert({info.st_dev, info.st_ino}).second) {
        return;
    }
    for (const std::string& name : SortedEntries(folder, false)) {
        if (!Takes(name)) {
            continue;
        }
        const std::string path = folder + name;
        // FFileCount and FFiles grow together, so after a scan the count equals Files().size().
        ++FFileCount;
        FFiles.push_back(path);
        // The first non-empty file in scan order, so the top folder's files come ahead of any
        // subfolder's.
        if (FFirstFile.empty() && GetFileSize(path) > 0) {
            FFirstFile = path;
        }
    }
    // Subfolders come after all of this folder's files, each scanned whole before the next: depth
    // first, in name order.
    if (FRecursive) {
        for (const std::string& name : SortedEntries(folder, true)) {
            ScanFolder(folder + name + "/");
        }
    }
}

void TFolderChoiceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DataFolder", DataFolder);
    file.WriteBool(section, "Recursive", Recursive);
    file.WriteString(section, "Filter", Filter);
    file.WriteBool(section, "MoveFiles", MoveFiles);
    file.WriteString(section, "MoveToFolder", MoveToFolder);
    // Kept so that the command line adds the column the wizard's run added;
    // sessions without it stay as they were written before. A session saved
    // over its own file drops the keys of a column it no longer adds.
    if (FileNameAsColumn) {
        file.WriteBool(section, "FileNameAsColumn", FileNameAsColumn);
        file.WriteBool(section, "WithoutExt", WithoutExt);
    } else {
        file.DeleteKey(section, "FileNameAsColumn");
        file.DeleteKey(section, "WithoutExt");
    }
}

void TFolderChoiceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    DataFolder = file.ReadString(section, "DataFolder");
    Recursive = ReadFlag(file, section, "Recursive", false);
    Filter = file.ReadString(section, "Filter");
    // Sessions without a Filter key fall back to the "Ext" key: empty or "all" gives "*.*", and
    // "nt" gives "*.nt".
    if (Filter.empty()) {
        const std::string ext = file.ReadString(section, "Ext");
        Filter = ext.empty() || ext == "all" ? "*.*" : "*." + ext;
    }
    MoveFiles = ReadFlag(file, section, "MoveFiles", false);
    MoveToFolder = file.ReadString(section, "MoveToFolder");
    FileNameAsColumn = ReadFlag(file, section, "FileNameAsColumn", false);
    WithoutExt = ReadFlag(file, section, "WithoutExt", false);
    // Loading rescans the folder, so item counts and names reflect the disk at load time.
    Refresh();
}

bool TFolderChoiceOptions::IsEqual(const TDataConvertModel& other) const {
    // The cast assumes `other` is a TFolderChoiceOptions. MoveFiles and MoveToFolder are not
    // compared.
    const auto& that = static_cast<const TFolderChoiceOptions&>(other);
    return DataFolder == that.DataFolder && Filter == that.Filter && Recursive == that.Recursive &&
           FileNameAsColumn == that.FileNameAsColumn && WithoutExt == that.WithoutExt;
}

void TFolderChoiceOptions::Refresh() {
    // Reset comes first, so nothing from the previous folder or filter survives into the new scan.
    FScanner.Reset();
    FScanner.SetFolder(DataFolder);
    FScanner.SetFilter(Filter);
    FScanner.SetRecursive(Recursive);
    FScanner.Scan();
    FItemNames.clear();
    // FItemNames lines up index for index with Files().
    for (const std::string& path : FScanner.Files()) {
        FItemNames.push_back(ToItemName(path));
    }
}

std::string TFolderChoiceOptions::GetDescription() {
    // Files is the count from the last scan, not a fresh look at the disk.
    return TSetChoiceOptions::GetDescription() + "\r\nFolder:" + DataFolder +
           "\r\nFilter:" + Filter + (Recursive ? ", with subfolders" : "") +
           "\r\nFiles:" + std::to_string(GetFileCount());
}

std::string TFolderChoiceOptions::GetItemFile(int index) {
    // at throws std::out_of_range for an index outside the last scan, including a negative one,
    // which becomes a huge size_t.
    return FScanner.Files().at(static_cast<std::size_t>(index));
}

std::string TFolderChoiceOptions::ToItemName(const std::string& path) const {
    // DataFolder's text is searched for anywhere in the path, not only at its start; a path that
    // lacks it is returned whole.
    const std::size_t found = path.find(DataFolder);
    if (DataFolder.empty() || found == std::string::npos) {
        return path;
    }
    const std::string rest = path.substr(found + DataFolder.size());
    // Leading slashes are dropped, so the name is relative whether or not DataFolder ends in one:
    // DataFolder "/data" with path "/data/sub/a.nt" gives "sub/a.nt".
    return rest.substr(std::min(rest.find_first_not_of('/'), rest.size()));
}

std::string TFolderChoiceOptions::ToPath(const std::string& item_name) const {
    // A name that already contains DataFolder is taken as a full path and returned unchanged.
    if (!DataFolder.empty() && item_name.find(DataFolder) != std::string::npos) {
        return item_name;
    }
    const std::string name =
        item_name.substr(std::min(item_name.find_first_not_of('/'), item_name.size()));
    // Otherwise the name is joined under the folder: "sub/a.nt" with "/data" becomes
    // "/data/sub/a.nt", the same path ScanFolder built.
    return IncludeTrailingPathDelimiter(DataFolder) + name;
}

// The extension goes from the end of the name, not from a folder that
// happens to contain the same text.
std::string TFolderChoiceOptions::ToItemBaseName(const std::string& path) const {
    return ChangeFileExt(ToItemName(path), "");
}

int TFolderChoiceOptions::IndexOfItem(const std::string& item_name) const {
    // Linear search comparing whole path strings; returns -1 when the name maps to no scanned
    // file.
    const std::string path = ToPath(item_name);
    const auto& files = FScanner.Files();
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index] == path) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

void TFolderChoiceOptions::ApplyToItem(TSourceOptions& item, int index) {
    // Only file-based source options carry the file-name column settings; every kind of item gets
    // the file.
    if (auto* file_item = dynamic_cast<TFileSourceOptions*>(&item)) {
        file_item->FileNameAsColumn = FileNameAsColumn;
        file_item->WithoutExt = WithoutExt;
    }
    item.SetSourceFile(FScanner.Files().at(static_cast<std::size_t>(index)));
}

void TFolderChoiceOptions::CheckBeforeRun() {
    // The checks run in order and the first failure raises; the move folder is checked only when
    // MoveFiles is set.
    if (Trim(DataFolder).empty()) {
        throw std::runtime_error("Please select data folder.");
    }
    if (!DirectoryExists(DataFolder)) {
        throw std::runtime_error("The Data Folder \"" + DataFolder + "\" not exists.");
    }
    if (!MoveFiles) {
        return;
    }
    if (Trim(MoveToFolder).empty()) {
        throw std::runtime_error("Please select Move To Folder.");
    }
    if (!DirectoryExists(MoveToFolder)) {
        throw std::runtime_error("The Move To Folder \"" + MoveToFolder + "\" not exists.");
    }
    if (SameFolder(MoveToFolder, DataFolder)) {
        throw std::runtime_error("The Move To Folder can not same to Data Folder.");
    }
}

void TFolderChoiceOptions::AfterRun(const std::vector<std::string>& succeeded_files) {
    if (!MoveFiles || succeeded_files.empty()) {
        return;
    }
    // The folders may have changed since the run began; a failed check raises before any file is
    // moved.
    CheckBeforeRun();
    std::string failures;
    // A failed move does not stop the rest: every file is tried, then all failures, joined with ";
    // ", are raised together.
    for (const std::string& file : succeeded_files) {
        try {
            const std::string target = MoveFileIntoFolder(file, MoveToFolder);
            GlobalLog().Debug("Move file " + file + " to " + target);
        } catch (const std::exception& error) {
            failures += (failures.empty() ? "" : "; ") + std::string("Can not move file ") + file +
                        " to " + MoveToFolder + ": " + error.what();
        }
    }
    if (!failures.empty()) {
        throw std::runtime_error(failures);
    }
}

std::string MoveFileIntoFolder(const std::string& file, const std::string& folder) {
    if (!DirectoryExists(folder)) {
        throw std::runtime_error("The folder \"" + folder + "\" not exists.");
    }
    const std::string target = JoinPath(folder, ExtractFileName(file));
    // Each try is a no-replace rename, so a name taken meanwhile is skipped rather than
    // overwritten.
    for (int suffix = 0; suffix < kMaxNameSuffix; ++suffix) {
        const std::string candidate = WithSuffix(target, suffix);
        if (RenameNoReplace(file, candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error("no free name for " + target);
}

}  // namespace trivanta
