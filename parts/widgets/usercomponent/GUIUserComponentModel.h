#pragma once

#include <map>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// A user component's name and its text values by key, ordered by key:
// kept, saved and written for the script, never read by the engine.
class CGUIUserComponentModel {
public:
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // "" when the key holds nothing.
    std::string GetData(const std::string& key) const;
    // Replaces an earlier value of the key.
    void SetData(const std::string& key, const std::string& value) { m_data[key] = value; }
    const std::map<std::string, std::string>& GetAllData() const { return m_data; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // The data emptied first; a key read twice keeps its first value.
    // False when the name, the count or a string of a pair is missing (the
    // pairs read so far stay).
    bool Load(fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // False for an odd number of data strings (the name stays, the data
    // stay empty); a key read twice keeps its first value.
    bool ReadEX(IEXTreeReader* node);

private:
    std::string m_name;
    std::map<std::string, std::string> m_data;
};

} // namespace partsengine
