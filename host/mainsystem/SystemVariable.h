/*
 * Keeps two independent tables of text variables behind one interface: the plain methods work on
 * the first table and those ending in 2 on the second. Each method forwards to a static helper
 * with its table, so the two behave alike.
 */
#pragma once

#include "foundation/host/GameServices.h"

#include <map>
#include <string>

namespace mainsystem {

class CSystemVariable : public ISystemVariable {
public:
    bool Exists(const char* key) override { return Has(m_first, key); }
    void Set(const char* key, const char* value) override { Put(m_first, key, value); }
    // The pointer belongs to the table and holds only until that variable is set again or removed,
    // or the table is cleared.
    const char* Get(const char* key) override { return Find(m_first, key); }
    int GetCount() override { return static_cast<int>(m_first.size()); }
    const char* GetValueAt(int index) override { return ValueAt(m_first, index); }
    void Remove(const char* key) override { Erase(m_first, key); }

    bool Exists2(const char* key) override { return Has(m_second, key); }
    void Set2(const char* key, const char* value) override { Put(m_second, key, value); }
    const char* Get2(const char* key) override { return Find(m_second, key); }
    int GetCount2() override { return static_cast<int>(m_second.size()); }
    const char* GetValueAt2(int index) override { return ValueAt(m_second, index); }
    void Remove2(const char* key) override { Erase(m_second, key); }

    void Clear();

private:
    // std::string compares byte-wise, as the tables must.
    using CTable = std::map<std::string, std::string, std::less<>>;

    // The transparent comparison of the table lets a lookup use a string view without building a
    // string first.
    static bool Has(const CTable& table, const char* key);
    static void Put(CTable& table, const char* key, const char* value);
    static const char* Find(const CTable& table, const char* key);
    static const char* ValueAt(const CTable& table, int index);
    static void Erase(CTable& table, const char* key);

    CTable m_first;
    CTable m_second;
};

} // namespace mainsystem
