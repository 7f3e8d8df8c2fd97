/*
 * Gives archive tests a temporary game folder and fills it with OBK images made by the pack
 * writer. Write is Build followed by WriteBytes; a test that wants a damaged image calls the two
 * itself and changes the bytes in between.
 */
#pragma once

#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A fresh game folder for one test, with archives written into it.
class CArchiveFolder {
public:
    CArchiveFolder() : m_start(m_temp.Engine()) {}

    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& image) const
    {
        m_temp.WriteHostFile(name, std::string(image.begin(), image.end()));
    }

    // A failed build is reported with the writer's error, and the image is returned all the same.
    // Sharing keys must be allowed for entries such as a.ogg and A.wav, whose names normalise to
    // the same key.
    std::vector<std::uint8_t> Build(const std::vector<obkpack::SPackEntry>& entries, int version,
                                    bool rebuilt = true, bool allowSharedKeys = false) const
    {
        obkpack::SPackOptions options;
        options.version = version;
        options.rebuilt = rebuilt;
        options.allowSharedKeys = allowSharedKeys;
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_TRUE(obkpack::BuildOBKImage(entries, options, image, error)) << error;
        return image;
    }

    void Write(const std::string& name, const std::vector<obkpack::SPackEntry>& entries, int version,
               bool rebuilt = true, bool allowSharedKeys = false) const
    {
        WriteBytes(name, Build(entries, version, rebuilt, allowSharedKeys));
    }

    const CTempFolder& Temp() const { return m_temp; }

private:
    // Must stay declared before m_start, which is constructed from it and has to be destroyed
    // first.
    CTempFolder m_temp;
    CStartFolder m_start;
};

} // namespace testsupport
