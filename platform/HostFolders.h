#pragma once

#include <string>

// Where the host keeps the folders the engine asks the system for. Every
// result is a host path (UTF-8, '/'), or "" when the host cannot tell.
namespace platform {

// The running executable's full file name.
std::string GetExecutablePath();

// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents.
// Created, with any missing parents, when it does not exist yet.
std::string GetDocumentsFolder();

// The user's application-data folder: $XDG_DATA_HOME, else ~/.local/share.
// Created like the documents folder.
std::string GetAppDataFolder();

} // namespace platform
