/*
 * Gives a data test its own save folder and lets it read back, as UTF-8, the error boxes shown
 * meanwhile. Tests compare those texts with the expected messages built here, and place or inspect
 * files in the folder through the byte helpers.
 */
#pragma once

#include "platform/Headless.h"
#include "platform/TextCodec.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// A fresh save folder for one test, with the error boxes shown during it.
class CSaveStoreTest : public ::testing::Test {
protected:
    // The headless UI is one shared instance, so boxes left by an earlier test would otherwise
    // show up in Boxes().
    CSaveStoreTest() { platform::CHeadlessUi::Instance().Reset(); }

    // The texts of the boxes shown so far, as UTF-8.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(platform::Cp932ToUtf8(box.text));
        return texts;
    }

    static std::string LoadFailed(const std::string& name)
    {
        return "セーブファイル【 " + name + " 】\nの読み込みに失敗しました";
    }
    static std::string SaveFailed(const std::string& name) { return "セーブファイル【 " + name + " 】\nの保存に失敗しました"; }

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        temp.WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::uint8_t> ReadFile(const std::string& name) const
    {
        const std::string bytes = temp.ReadHostFile(name);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    CTempFolder temp;
    // Must stay declared after temp: members are built in this order, and its initialiser calls
    // temp.Engine().
    CSaveFolder saveFolder{temp.Engine()};
};

} // namespace testsupport
