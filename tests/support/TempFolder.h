#pragma once

#include <string>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp) for one test, removed with
// everything in it when the object goes.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // Host form: UTF-8 with '/'.
    const std::string& Host() const { return m_host; }
    // Engine form: code page 932 with '\', no trailing '\'.
    const std::string& Engine() const { return m_engine; }

    // Host path of a relative host name inside the folder.
    std::string HostPath(const std::string& relative) const { return m_host + "/" + relative; }
    // Engine path of a relative engine name inside the folder.
    std::string EnginePath(const std::string& relative) const { return m_engine + "\\" + relative; }

    // Writes a host file (parents must exist) with the given bytes.
    void WriteHostFile(const std::string& relative, const std::string& bytes) const;
    // The bytes of a host file, or "<missing>" when it cannot be read.
    std::string ReadHostFile(const std::string& relative) const;
    // Creates a host folder and its parents.
    void MakeHostFolder(const std::string& relative) const;

private:
    std::string m_host;
    std::string m_engine;
};

} // namespace testsupport
