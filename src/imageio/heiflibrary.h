#pragma once

// libheif for this process: heif_init once, with its codec plug-ins and our own HEVC decoder
// ahead of them, and heif_deinit when the process ends.
class HeifLibrary
{
public:
    static void init();

private:
    HeifLibrary();
    ~HeifLibrary();
};
