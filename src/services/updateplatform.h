#pragma once

#include <QString>

// What the updater asks of the operating system: starting a downloaded installer and ending
// the application.
namespace UpdatePlatform {

// Starts the file at path as a program of its own, detached from this process. On Linux the
// file first gets its owner-execute bit. No command line is built, so no quoting is needed.
bool startInstaller(const QString &path);

// Ends the application (QCoreApplication::quit unless a handler is installed).
void quitApplication();

// Replaces the quit action; nullptr restores the default. Lets tests observe the quit.
using QuitHandler = void (*)();
void setQuitHandler(QuitHandler handler);

} // namespace UpdatePlatform
