#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ISaveData;

namespace passregister {

// A persistent set of int marks and one of string marks, kept in a save
// file that the script names. The file is read on first use and written
// after every change.
class CPassRegister {
public:
    // Marks of a script: routes, endings, items, never more than a few
    // megabytes. Files and bodies past these are damaged.
    static constexpr std::uint32_t kMaxFileBytes = 64u << 20;
    static constexpr std::uint32_t kMaxBodyBytes = 256u << 20;

    CPassRegister();
    virtual ~CPassRegister();
    CPassRegister(const CPassRegister&) = delete;
    CPassRegister& operator=(const CPassRegister&) = delete;

    // Reads nothing; marks already read stay and go to the new name next.
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    const std::string& GetFileName() const { return m_fileName; }

    bool AddInt(std::int32_t value);
    bool AddString(const std::string& text);
    bool RemoveInt(std::int32_t value);
    bool RemoveString(const std::string& text);
    bool Clear();
    // False also when the file cannot be read.
    bool HasInt(std::int32_t value);
    bool HasString(const std::string& text);

    const std::set<std::int32_t>& GetInts() const { return m_ints; }
    const std::set<std::string>& GetStrings() const { return m_strings; }

private:
    bool EnsureLoaded();
    bool ReadFile();
    bool ParseBody(const std::vector<std::uint8_t>& body);
    std::vector<std::uint8_t> MakeBody() const;
    bool WriteFile();

    ISaveData* m_saveData;
    std::string m_fileName;
    bool m_loaded = false;
    std::set<std::int32_t> m_ints;
    std::set<std::string> m_strings;
};

// The registers by id, each made on first use.
class CManager {
public:
    virtual ~CManager() = default;
    CPassRegister& GetRegister(std::int32_t id);

private:
    std::map<std::int32_t, std::unique_ptr<CPassRegister>> m_registers;
};

// The program-wide manager; null outside its lifetime.
CManager* GetManager();

} // namespace passregister

// Component creation and destruction; destruction writes nothing.
bool CreatePassRegister();
void DestroyPassRegister();

// The register operations by id on the program-wide manager; false while
// there is none.
bool SetPassRegisterFileName(std::int32_t id, const char* fileName);
bool AddPassInt(std::int32_t id, std::int32_t value);
bool AddPassString(std::int32_t id, const char* text);
bool RemovePassInt(std::int32_t id, std::int32_t value);
bool RemovePassString(std::int32_t id, const char* text);
bool ClearPass(std::int32_t id);
bool HasPassInt(std::int32_t id, std::int32_t value);
bool HasPassString(std::int32_t id, const char* text);
