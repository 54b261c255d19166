// Loaded at run time by the leak-check test: a library loaded that way gets its thread-local
// block from malloc on each thread's first use, as Mesa's LLVM does in the game.
extern "C" {

__thread char bxTlsProbeData[24];

__attribute__((visibility("default"))) void* bxTlsProbeAddress()
{
    return bxTlsProbeData;
}

}
