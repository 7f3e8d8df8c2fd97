/*
 * Runs the merel-apeg tool on generated PNG frames and reads the resulting movie back with the
 * engine's own decoder. The header, the sound and the order of the picture times are checked, but
 * not the pixels. A second run with a bad option only has to end with a status other than 0.
 */
#include "images/apeg/ApegDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tools/apeg/SourcePicture.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

// A movie from PNG frames with a thumbnail and sound opens with them, and
// its pictures come in decoding order; a bad option is refused.
TEST(ApegTool, WritesAMovieFromPngFramesWithThumbnailAndSound)
{
    testsupport::CTempFolder folder;
    std::vector<std::string> arguments = {folder.HostPath("movie.apg"), "--frames"};
    for (int i = 0; i < 5; ++i) {
        const std::vector<std::uint8_t> rgb = apegtool::PatternRgb(24, 18, i);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 24;
        image.height = 18;
        image.format = PNG_FORMAT_RGB;
        const std::string path = folder.HostPath("frame" + std::to_string(i) + ".png");
        // The row stride of 0 tells libpng that the rows are packed without padding.
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
        arguments.push_back(path);
    }
    folder.WriteHostFile("sound.bin", "RIFF....");
    folder.WriteHostFile("thumb.bin", "thumb");
    // An entry with a dot is a file and becomes a path in the folder; the others are option names
    // and pass unchanged.
    for (const char* extra : {"--sound", "sound.bin", "--thumbnail", "thumb.bin"})
        arguments.push_back(std::string(extra).find('.') != std::string::npos ? folder.HostPath(extra) : extra);
    arguments.insert(arguments.end(), {"--fps", "10", "--key", "3", "--version", "3"});
    ASSERT_EQ(testsupport::RunTool("merel-apeg", arguments), 0);

    apeg::CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(folder.EnginePath("movie.apg")));
    EXPECT_EQ(decoder.GetHeader().version, 3);
    EXPECT_EQ(decoder.GetHeader().width, 24);
    // Five frames at 10 a second last 100 ms each, so 500 ms in all.
    EXPECT_EQ(decoder.GetHeader().duration, 500);
    EXPECT_EQ(std::string(decoder.GetSoundData().begin(), decoder.GetSoundData().end()), "RIFF....");
    // Key pictures at 0 and 300 ms.
    EXPECT_EQ(decoder.GetHeader().keyPictures.size(), 2u);
    EXPECT_EQ(decoder.GetHeader().keyPictures.count(300), 1u);
    apeg::SApegFrame frames[3];
    std::vector<std::uint32_t> times;
    // Each picture needs a frame that is not held as a reference; with two held, one of the three
    // is still free.
    for (int i = 0; i < 5; ++i) {
        apeg::SApegFrame* frame = nullptr;
        for (auto& f : frames)
            if (!f.reference)
                frame = &f;
        frame->Allocate(24, 18);
        std::uint32_t time = 0;
        ASSERT_TRUE(decoder.ReadPicture(*frame, time));
        times.push_back(time);
    }
    // frames is declared after decoder and so is destroyed first; the references are dropped while
    // the frames still exist.
    decoder.GetPictureDecoder().ForgetReferences();
    // Decoding order: I 0, I 300, the B pictures between them, P 400.
    EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 300, 100, 200, 400}));

    EXPECT_NE(testsupport::RunTool("merel-apeg", {folder.HostPath("bad.apg"), "--pattern", "16", "16", "2",
                                                  "--quantiser", "40"}),
              0);
}

} // namespace
