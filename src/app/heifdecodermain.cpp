// orvalen-lumora-heif-decoder: decodes HEIF files for the program, one request at a time, in a
// process of its own under a seccomp filter (see HeifDecoderService and HeifDecoderSandbox).
#include "imageio/heifdecoderservice.h"

int main(int argc, char **argv)
{
    return HeifDecoderService::main(argc, argv);
}
