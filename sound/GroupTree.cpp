/*
 * Answers questions about sound groups from the reader list it holds, looking values up again on
 * each call. Where the list, the table or a value is missing, a number fixed in the method stands
 * in. The destructor goes through SetReaderList to let the last list go.
 */
#include "sound/GroupTree.h"

#include "foundation/common/EXReaderInterface.h"
#include "sound/SoundEngineTexts.h"

namespace zure {

CGroupTree::~CGroupTree()
{
    SetReaderList(nullptr);
}

void CGroupTree::SetReaderList(IEXReaderList* list)
{
    if (m_list)
        m_list->Release();
    m_list = list;
}

// Group keys count up from 0 and the first gap, or a row without a default volume, ends the count:
// keys 0, 1, 2 and 4 give 3.
int CGroupTree::GetGroupCount()
{
    IEXTableReader* table = m_list ? m_list->GetTable(texts::kGroupTable) : nullptr;
    if (!table)
        return 0;
    const int column = table->GetColumnIndex(texts::kDefaultVolumeColumn);
    int n = 0;
    for (;; ++n) {
        const int row = table->FindRowByIntKey(n);
        if (row < 0 || column < 0 || !table->Exists(row, column))
            return n;
    }
}

// A group above 5 hangs from 5 if its voice column holds 0 or more, else from 3. Without a list
// the answer is 3, without the table 5.
int CGroupTree::GetParentGroup(int group)
{
    if (group <= 5)
        return 0;
    int voice = -1;
    if (m_list) {
        IEXTableReader* table = m_list->GetTable(texts::kGroupTable);
        voice = table ? table->GetInt(table->FindRowByIntKey(group), table->GetColumnIndex(texts::kVoiceGroupColumn), -1)
                      : 0;
    }
    return voice >= 0 ? 5 : 3;
}

float CGroupTree::ReadFloat(const char* name, float fallback)
{
    if (!m_list || !m_list->Exists(name))
        return fallback;
    return m_list->GetFloat(name, fallback);
}

float CGroupTree::GetInternalVolume(int group)
{
    switch (group) {
    case 0: return 1.0f;
    case 1: return ReadFloat(texts::kInternalBgm, 0.5f);
    case 2: return ReadFloat(texts::kInternalEffect, 0.5f);
    default: return ReadFloat(texts::kInternalVoice, 1.0f);
    }
}

float CGroupTree::GetDefaultVolume(int group)
{
    if (!m_list)
        return 0.8f;
    IEXTableReader* table = m_list->GetTable(texts::kGroupTable);
    if (!table)
        return 0.0f;
    return table->GetFloat(table->FindRowByIntKey(group), table->GetColumnIndex(texts::kDefaultVolumeColumn), 0.8f);
}

float CGroupTree::GetMovieInternalVolume()
{
    return ReadFloat(texts::kInternalMovie, 0.5f);
}

} // namespace zure
