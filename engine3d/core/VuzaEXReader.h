#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/RefCounter.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sealengine {

// A definition tree with a reference to the file reader it belongs to, for
// a load that reads it for a while: the main thread may replace the file
// meanwhile, and the tree must outlive that.
struct SEXTree {
    common::CCountedRef<IEXReader> file;
    IEXTreeReader* tree = nullptr;

    explicit operator bool() const { return tree != nullptr; }
    IEXTreeReader* operator->() const { return tree; }
};

// The definition files of the 3-D models, one EX reader per model, read as
// one: a name is the model's key (its folder, compared without regard to
// ASCII case), a dot, and the path inside the model's file. The folder
// reader holds the loose files of a folder and the archive's companions;
// the run-time reader holds texts that scripts give while the game runs.
//
// The map of files is guarded, and a file is never changed in place: an
// addition or a re-analysis stores a new reader, so a worker that holds a
// file (SEXTree) goes on reading the one it found.
class CVuzaEXReader final : public common::SuicideRefCounter<IEXReader> {
public:
    // A run-time reader: no folder.
    CVuzaEXReader() = default;
    // A folder reader; folder ends in a backslash. Nothing is read yet.
    explicit CVuzaEXReader(std::string folder) : m_folder(std::move(folder)) {}

    // Adds the first analysable ".txtex" or ".txt" file of every folder
    // below the reader's folder whose key holds no file yet.
    void LoadFolder();
    // A byte-form image under a key that holds no file yet.
    bool AddFromBinary(const std::string& key, const std::uint8_t* bytes, int size);
    // Text that analyses replaces the key's file; other text changes
    // nothing.
    bool AddFromText(const std::string& key, const std::string& text);
    bool HasFile(const std::string& key) const;

    // The key's file reader, and name cut to the rest after the first dot
    // (empty without a dot); empty, name unchanged, for an unknown key.
    common::CCountedRef<IEXReader> SplitName(std::string& name) const;
    // The tree a name addresses: a whole file without a dot.
    SEXTree FindTree(const std::string& name) const;

    int GetType(const char* name) override;
    bool Exists(const char* name) override;
    int GetInt(const char* name, int defaultValue) override;
    float GetFloat(const char* name, float defaultValue) override;
    void GetString(IString* out, const char* name, const char* defaultValue) override;
    // Each file is one sub-tree of the root; the root holds no values.
    int GetTreeCount() override;
    int GetDataCount() override { return 0; }
    bool GetTreeName(IString* out, int index) override;
    bool GetDataName(IString*, int) override { return false; }
    IEXTreeReader* GetTree(const char* name) override;
    IEXTableReader* GetTable(const char* name) override;
    IEXArrayReader* GetArray(const char* name) override;

    // Reads every loose file again, keeping the old reader of a file that
    // no longer analyses (the user is told which), then adds the files of
    // folders that had none. Files from memory have nothing to reread.
    bool Reanalyse() override;
    // A bare key replaces the array with the file's root sub-tree names; a
    // dotted name appends the names under that path.
    bool GetTreeNames(tarnvm::IVMArray* array, const char* name) override;
    bool GetValueNames(tarnvm::IVMArray* array, const char* name) override;

private:
    struct SFile {
        common::CCountedRef<IEXReader> reader;
        std::string path; // the loose file; empty for one from memory
    };

    ~CVuzaEXReader() override = default;

    // Stores a new reader (taking over its reference) under the lower-cased
    // key; replace decides whether a stored file gives way.
    bool Store(const std::string& key, IEXReader* reader, std::string path, bool replace);

    const std::string m_folder;
    mutable std::mutex m_lock;
    std::map<std::string, SFile> m_files;
};

} // namespace sealengine
