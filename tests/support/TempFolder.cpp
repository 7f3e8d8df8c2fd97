/*
 * Makes a uniquely named folder, works on files inside it and deletes the tree at the end. The
 * constructor settles the host path and derives the engine form from it; the file helpers use the
 * host path. Failing to create or write fails the test, while errors during cleanup are ignored.
 */
#include "tests/support/TempFolder.h"

#include "platform/HostPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

CTempFolder::CTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/merel-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_host = buffer.data();
    EXPECT_FALSE(m_host.empty()) << "cannot make a temporary folder";
    m_engine = platform::ToEnginePath(m_host);
}

CTempFolder::~CTempFolder()
{
    // Empty means mkdtemp failed, so there is nothing to remove.
    if (m_host.empty())
        return;
    std::error_code error;
    // Tests may leave folders they made unwritable; open them up first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_host, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_host, error);
}

void CTempFolder::WriteHostFile(const std::string& relative, const std::string& bytes) const
{
    std::ofstream file(HostPath(relative), std::ios::binary | std::ios::trunc);
    file << bytes;
    EXPECT_TRUE(file.good()) << relative;
}

std::string CTempFolder::ReadHostFile(const std::string& relative) const
{
    std::ifstream file(HostPath(relative), std::ios::binary);
    // The marker tells a missing file from an empty one, which gives an empty string.
    if (!file)
        return "<missing>";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void CTempFolder::MakeHostFolder(const std::string& relative) const
{
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(HostPath(relative), error);
    EXPECT_FALSE(error) << relative;
}

} // namespace testsupport
