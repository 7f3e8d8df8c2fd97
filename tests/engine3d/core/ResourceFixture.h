#pragma once

#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFile.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelResourceManager.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "platform/Headless.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/ModelWriter.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3dtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline std::string TextOf(const std::uint8_t* data, int size)
{
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

// A game folder with a "3D.obk" archive and a loose "3D" folder, the
// components the resource manager reads through, and the user's boxes as
// the headless UI records them. The test's thread is the engine's main
// thread, with errors shown at once.
class CResourceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateDecodeCG();
        CreateMainEXFile();
        platform::CHeadlessUi::Instance().Reset();
        sealengine::SetMainThreadToCurrent();
        sealengine::SetImmediateErrorDisplay(true);
        m_temp.MakeHostFolder("3D");
        // The EX analyser logs what it refuses.
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        m_manager.reset();
        ::testing::internal::GetCapturedStderr();
        DestroyMainEXFile();
        DestroyDecodeCG();
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    void WriteArchive(const std::vector<obkpack::SPackEntry>& entries)
    {
        obkpack::SPackOptions options;
        Bytes image;
        std::string error;
        ASSERT_TRUE(obkpack::BuildOBKImage(entries, options, image, error)) << error;
        m_temp.WriteHostFile("3D.obk", std::string(image.begin(), image.end()));
    }

    // A file of the loose folder; relative is a host path below it.
    void WriteLoose(const std::string& relative, const Bytes& bytes)
    {
        const std::size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            m_temp.MakeHostFolder("3D/" + relative.substr(0, slash));
        m_temp.WriteHostFile("3D/" + relative, std::string(bytes.begin(), bytes.end()));
    }

    // The manager over the archive written (when there is one) and the loose
    // folder; looseFiles is debug mode. Initialize's result in initialized.
    sealengine::CModelResourceManager& MakeManager(bool looseFiles, bool* initialized = nullptr,
                                                   const std::function<void()>& beforeInitialize = {})
    {
        m_manager.reset();
        IOBKFile* archive = nullptr;
        if (m_temp.ReadHostFile("3D.obk") != "<missing>") {
            auto* file = new obkfactory::COBKFile;
            EXPECT_TRUE(file->AddArchive("3D.obk"));
            archive = file;
        }
        ISurfaceFactory* factory = GetSurfaceFactory();
        m_manager = std::make_unique<sealengine::CModelResourceManager>(archive, factory, graph::GetGraph(),
                                                                        GetDecodeCG(), looseFiles);
        factory->Release();
        if (archive)
            archive->Release();
        if (beforeInitialize)
            beforeInitialize();
        const bool result = m_manager->Initialize(m_temp.EnginePath("3D"));
        if (initialized)
            *initialized = result;
        else
            EXPECT_TRUE(result);
        return *m_manager;
    }

    // The texts of the boxes shown so far (code page 932), and forgets them.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        platform::CHeadlessUi::Instance().Reset();
        return texts;
    }

    // A 32-bit surface of the factory whose pixels pixel(x, y, bytes) fills.
    static ISurface* MakeSurface(int width, int height, bool alpha,
                                 const std::function<void(int, int, std::uint8_t*)>& pixel)
    {
        ISurfaceFactory* factory = GetSurfaceFactory();
        ISurface* surface = alpha ? factory->Create(width, height, 32) : factory->CreateColorOnly(width, height, 32);
        factory->Release();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixel(x, y, surface->GetPixelAddress(x, y));
        return surface;
    }

    // A PNG of the size, RGBA (colour type 6) or RGB (2), every pixel the
    // same.
    static Bytes SolidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                          int colourType = 6)
    {
        ISurface* surface = MakeSurface(width, height, true, [&](int, int, std::uint8_t* p) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        });
        Bytes png = cgtool::WritePNG(surface, colourType, 8);
        surface->Release();
        return png;
    }

    testsupport::CTempFolder m_temp;
    testsupport::CStartFolder m_start{m_temp.Engine()};
    std::unique_ptr<sealengine::CModelResourceManager> m_manager;
};

} // namespace engine3dtest
