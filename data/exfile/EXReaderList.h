#pragma once

#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/RefCounter.h"

#include <deque>

namespace exfile {

// Several readers read as one: a name is answered by the first reader that
// has it, even when its value is of a type that gives the default. Counts
// and name lists run over all readers in order, a name defined twice being
// counted twice.
class CEXReaderList final : public common::SuicideRefCounter<IEXReaderList> {
public:
    CEXReaderList() = default;
    ~CEXReaderList() override;

    bool AddFront(IEXReader* reader) override;
    bool AddBack(IEXReader* reader) override;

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

    // Every reader analyses again; a failure is shown and the next follows.
    // False when any failed.
    bool Reanalyse() override;
    bool GetTreeNames(tarnvm::IVMArray* array, const char* name) override;
    bool GetValueNames(tarnvm::IVMArray* array, const char* name) override;

private:
    IEXReader* FirstWith(const char* name) const;
    template <class TCount, class TName>
    bool NameAt(IString* out, int index, TCount count, TName nameAt) const;
    template <class TNames>
    bool Names(tarnvm::IVMArray* array, const char* name, TNames names) const;

    std::deque<IEXReader*> m_readers;
};

} // namespace exfile
