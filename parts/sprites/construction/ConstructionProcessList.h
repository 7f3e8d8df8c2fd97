/*
 * Holds the records in a vector in the order they were added, and lets callers read but not change
 * a stored record, so a program is altered by Clear and new calls of Add.
 */
#pragma once

#include "parts/sprites/construction/ConstructionProcess.h"

#include <vector>

namespace partsengine {

// A construction program: its records in the order they run.
class CConstructionProcessList {
public:
    CConstructionProcessList() = default;
    virtual ~CConstructionProcessList() = default;
    CConstructionProcessList(const CConstructionProcessList&) = default;
    CConstructionProcessList& operator=(const CConstructionProcessList&) = default;

    void Add(const CConstructionProcess& process) { m_processes.push_back(process); }
    void Clear() { m_processes.clear(); }
    int GetCount() const { return int(m_processes.size()); }
    bool IsEmpty() const { return m_processes.empty(); }
    // The index is not checked and must lie in 0..GetCount() - 1. The reference is good until the
    // next Add, Clear or assignment.
    const CConstructionProcess& Get(int index) const { return m_processes[std::size_t(index)]; }
    const std::vector<CConstructionProcess>& GetAll() const { return m_processes; }

    bool operator==(const CConstructionProcessList& other) const { return m_processes == other.m_processes; }

private:
    std::vector<CConstructionProcess> m_processes;
};

} // namespace partsengine
