/*
 * Runs a whole game process on a script that downloads a text over HTTPS from a server inside the
 * test, converts it and shows it. Both ends are then checked: the notice in the game's output and
 * the one request the server took. The certificate file, the start ini and the script must all be
 * in place before the game is run.
 */
#include "tests/host/GameProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloaderScript, FetchesUtf8TextOverHttpsAndPrintsItInTheCodePage)
{
    const testsupport::CTestCertificate certificate;
    ASSERT_TRUE(certificate.IsValid());
    testsupport::CLoopbackHttpServer server(&certificate);
    ASSERT_TRUE(server.IsListening());
    // "日本語のお知らせ" in UTF-8.
    server.SetReply("/news.txt", {"200 OK", "Content-Type: text/plain; charset=utf-8\r\n",
                                  "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x81\x8A\xE7\x9F\xA5"
                                  "\xE3\x82\x89\xE3\x81\x9B",
                                  std::string::npos});

    hosttest::CGameProcess game;
    const std::string caFile = game.Folder().HostPath("ca.pem");
    ASSERT_TRUE(certificate.WritePem(caFile));
    game.WriteStartIni("Game");
    testsupport::SScriptProgram program;
    // The script asks IsDownloading until it answers zero and only then takes the response,
    // because GetResponse leaves the string alone while a download runs. The pump loop after Exit
    // keeps the script from running off its end before the process is gone.
    const std::string code = R"(
        main:
            S_PUSH ")" + server.Url("/news.txt") + R"(" CALLHLL "HTTPDownloader" "Get" void POP
        wait:
            CALLHLL "system" "Peek" void
            CALLHLL "HTTPDownloader" "IsDownloading" void
            JUMP_IF_NONZERO wait
            PUSHGLOBALPAGE PUSH 0 REF CALLHLL "HTTPDownloader" "GetResponse" void POP
            PUSHGLOBALPAGE PUSH 0 REF CALLHLL "HTTPDownloader" "UTF8ToCP932" void POP
            PUSHGLOBALPAGE PUSH 0 REF S_PUSH "" S_PLUSA2 CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    program.code = code;
    program.libraries = R"("system", "HTTPDownloader")";
    program.tables = "globals { string text }";
    game.WriteScript(testsupport::ScriptProgram(program));

    // The game is a process of its own, so the certificate's file and the exception from any proxy
    // reach it through its environment.
    EXPECT_EQ(game.Run({"-C=1"}, {"MEREL_HTTP_CA_FILE=" + caFile, "no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"}), 0);
    // The same text in code page 932.
    const std::string expected = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xA8\x92\x6D\x82\xE7\x82\xB9";
    // The output is searched for the converted bytes, so a text left in UTF-8 would fail here even
    // if the download went well.
    EXPECT_NE(game.Output().find(hosttest::Notice(expected)), std::string::npos) << game.Output();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine, "GET /news.txt HTTP/1.1");
}

} // namespace
