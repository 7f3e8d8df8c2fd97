#pragma once

#include "data/exfile/DefineData.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXAnalyser.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/RefCounter.h"

#include <string>
#include <vector>

namespace exfile {

// A counted reader over one definition set, filled from one source by its
// analyser. Names may be dotted paths into trees. Every table, array and
// tree pointer it hands out is borrowed: valid while the reader lives and
// until it is analysed again.
class CEXReader final : public common::SuicideRefCounter<IEXReader> {
public:
    CEXReader();

    CEXAnalyser& GetAnalyser() { return m_analyser; }
    CDefineDataFactory& GetDefinitions() { return m_definitions; }

    int GetType(const char* name) override;
    bool Exists(const char* name) override;
    int GetInt(const char* name, int defaultValue) override;
    float GetFloat(const char* name, float defaultValue) override;
    void GetString(IString* out, const char* name, const char* defaultValue) override;
    int GetTreeCount() override;
    int GetDataCount() override;
    bool GetTreeName(IString* out, int index) override;
    bool GetDataName(IString* out, int index) override;
    IEXTreeReader* GetTree(const char* name) override;
    IEXTableReader* GetTable(const char* name) override;
    IEXArrayReader* GetArray(const char* name) override;

    // Empties the set and reads the remembered source again: the file or
    // folder, or the bytes the reader was made from.
    bool Reanalyse() override;
    bool GetTreeNames(tarnvm::IVMArray* array, const char* name) override;
    bool GetValueNames(tarnvm::IVMArray* array, const char* name) override;

private:
    const CDefineData& Lookup(const char* name) const;
    // The names of the tree definitions (empty name) or of the children of
    // the node the path reaches; false when it reaches none.
    bool CollectNames(const char* name, bool trees, std::vector<std::string>& names) const;

    CDefineDataFactory m_definitions;
    CEXAnalyser m_analyser;
    // What a missing name reads as: type 0, so every read gives the default.
    CDefineData m_placeholder;
};

// Appends the names to a script string array after its elements; false at
// the first that cannot be set.
bool AppendNamesToArray(tarnvm::IVMArray* array, const std::vector<std::string>& names);

} // namespace exfile
