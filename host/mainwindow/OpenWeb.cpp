/*
 * Hands addresses and documents to the desktop. An address is opened only after a dialog whose
 * wording depends on whether the text is a web URL, while a document is opened without a question.
 */
#include "host/mainwindow/OpenWeb.h"

#include "foundation/usernotice/OpenWebDlg.h"
#include "platform/DesktopOpen.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace mainwindow {

namespace {

// "インターネット接続確認", "インターネットに接続します。よろしいですか？"
constexpr const char* kUrlTitle = "\x83\x43\x83\x93\x83\x5e\x81\x5b\x83\x6c\x83\x62\x83\x67\x90\xda\x91\xb1\x8a\x6d\x94\x46";
constexpr const char* kUrlQuestion = "\x83\x43\x83\x93\x83\x5e\x81\x5b\x83\x6c\x83\x62\x83\x67\x82\xc9\x90\xda\x91\xb1\x82"
                                     "\xb5\x82\xdc\x82\xb7\x81\x42\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9"
                                     "\x81\x48";
// "webブラウザ起動確認", "webブラウザを開きます。よろしいですか？"
constexpr const char* kBrowserTitle = "web\x83\x75\x83\x89\x83\x45\x83\x55\x8b\x4e\x93\xae\x8a\x6d\x94\x46";
constexpr const char* kBrowserQuestion = "web\x83\x75\x83\x89\x83\x45\x83\x55\x82\xf0\x8a\x4a\x82\xab\x82\xdc\x82\xb7\x81"
                                         "\x42\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";

// The casts matter: CP932 lead bytes are negative where char is signed, and std::tolower is
// undefined for such values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size test comes first, since the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

bool OpenAddressAfterAsking(platform::WindowHandle owner, const std::string& text)
{
    const bool isUrl = StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
    usernotice::COpenWebDlg dialog;
    dialog.SetTitle(isUrl ? kUrlTitle : kBrowserTitle);
    dialog.SetText(text);
    dialog.SetNote(isUrl ? kUrlQuestion : kBrowserQuestion);
    // Only the answer 1 goes on; with any other result nothing is opened.
    if (dialog.Show(owner) != 1)
        return false;
    // The dialog was given the text in its CP932 form; the desktop call gets UTF-8.
    return platform::OpenWithDesktop(platform::Cp932ToUtf8(text));
}

bool IsHtmlPath(const std::string& path)
{
    // Four characters at least, as "html" needs, before "htm" is looked for.
    return path.size() >= 4 && (EndsWithNoCase(path, "html") || EndsWithNoCase(path, "htm"));
}

bool OpenDocument(const std::string& enginePath)
{
    return platform::OpenWithDesktop(platform::ToHostPath(enginePath));
}

} // namespace mainwindow
