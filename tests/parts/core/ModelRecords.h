#pragma once

#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIModel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A model's record as a parts state of that version stored it: the newest
// record cut into its field groups, the groups newer than the version left
// out and the bytes older versions skip put in (0xEE, so that reading them
// as fields would show).
inline std::vector<std::uint8_t> ModelRecordOfVersion(const partsengine::CGUIModel& model, int version)
{
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    const std::vector<std::uint8_t> newest = maker.GetImage();
    // The groups in record order: a size in bytes, or -1 for the tree (two
    // words and a word per child) and -N for N strings.
    struct SGroup {
        const char* name;
        int size;
        int firstVersion;
    };
    constexpr int kTree = -100;
    const SGroup groups[] = {
        {"user value", 4, 0},       {"input", 1, 30},          {"savable, look held", 2, 0},
        {"x, y, z", 12, 0},         {"origin", 8, 14},         {"origin mode", 4, 0},
        {"flips", 2, 14},           {"shown", 1, 0},           {"shown in editor", 1, 28},
        {"message links", 2, 0},    {"alpha, colours", 32, 0}, {"scale, rotation", 20, 0},
        {"display area", 16, 14},   {"clip", 17, 25},          {"margin, links, texture", 48, 0},
        {"mipmap", 1, 0},           {"tree", kTree, 0},        {"click, drag, swipe", 4, 0},
        {"gaze, anchors", 5, 18},   {"pixel hit, rates", 2, 0}, {"update lock", 4, 15},
        {"wheel", 1, 20},           {"sounds", -4, 0},         {"comment", -1, 26},
        {"texture suspend", 1, 34}, {"speed-up", 1, 36},
    };
    std::vector<std::uint8_t> record;
    std::size_t at = 0;
    for (const SGroup& group : groups) {
        std::size_t size = 0;
        if (group.size == kTree) {
            std::int32_t children = 0;
            std::memcpy(&children, newest.data() + at + 4, 4);
            size = 8 + 4 * std::size_t(children);
        } else if (group.size < 0) {
            for (int text = 0; text < -group.size; ++text)
                size += std::strlen(reinterpret_cast<const char*>(newest.data() + at + size)) + 1;
        } else {
            size = std::size_t(group.size);
        }
        if (version >= group.firstVersion)
            record.insert(record.end(), newest.begin() + std::ptrdiff_t(at), newest.begin() + std::ptrdiff_t(at + size));
        at += size;
        if (std::string(group.name) == "mipmap" && version < 32)
            record.insert(record.end(), 4, 0xEE);
        if (std::string(group.name) == "sounds" && version < 35)
            record.insert(record.end(), 16, 0xEE);
    }
    return record;
}

} // namespace testsupport
