#pragma once

#include <QString>

// What the viewing page exports and how; copied by value from the page into the export dialog,
// back out of it and into the export worker.
struct ExportOptions
{
    enum Option { ExportCurrentFrame = 0, ExportAllFrames = 1, ExportAnimation = 2 };

    int option = ExportCurrentFrame;
    // An OutputFormat code (convert/batchoptions.h).
    int format = 0;
    int quality = 90;
    int webpQuality = 90;
    // Display time of each frame of an exported animation, in milliseconds.
    int duration = 100;
    // Output file name without its extension.
    QString name;
    // Apply the edit chain of the batch options to what is exported.
    bool applySettings = true;
};

// The folder of the next export, shared by the viewing page, the export dialog and the export
// worker; empty at start. Written on the GUI thread only while no export runs.
extern QString exportFolder;
