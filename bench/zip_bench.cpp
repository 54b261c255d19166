// Reading every member of a "data.zip" made from the shipped data directory through ZipFile::getBytes
// (the look at the archive's path, local header, inflate, CRC check), against raw zlib inflate of
// the same members straight from a copy of the archive in memory, in the same run. After the runs
// a table gives the ratio of the separate runs' medians and the median ratio of passes run in
// pairs. Needs Debian's zip command to build the archive in a scratch directory.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/resources/LocalZipEntry.h"
#include "core/resources/ZipFile.h"

namespace {

std::string scratchDir;
std::unique_ptr<ZipFile> archive;
std::vector<unsigned char> archiveBytes;
std::size_t totalBytes = 0;
std::map<std::string, std::vector<double>> nsPerRun;

// The member's data in the in-memory copy: where it starts and how it is stored.
struct MemberData {
    const unsigned char* data;
    std::size_t compressed;
    std::size_t uncompressed;
    int method;
};
std::vector<MemberData> members;

bool buildArchive(const std::filesystem::path& gameDir)
{
    char pattern[] = "/tmp/bx-zipbench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    scratchDir = pattern;
    std::string zipPath = scratchDir + "/data.zip";
    std::string command = "cd '" + gameDir.string() + "' && zip -q -r -X '" + zipPath + "' data >/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(zipPath, std::ios::binary);
    archiveBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    // The archive's own report of its directory would be timed otherwise; it is read once here.
    std::streambuf* saved = std::cout.rdbuf();
    std::ostringstream quiet;
    std::cout.rdbuf(quiet.rdbuf());
    archive.reset(new ZipFile(zipPath));
    bool opened = archive->open();
    std::cout.rdbuf(saved);
    if (!opened)
        return false;

    for (const auto& entry : archive->getEntries()) {
        std::size_t offset = entry->localHeaderOffset;
        if (offset + LocalZipEntry::fixedSize > archiveBytes.size())
            return false;
        const unsigned char* header = archiveBytes.data() + offset;
        std::size_t start = offset + LocalZipEntry::fixedSize + readLe16(header + 26) + readLe16(header + 28);
        if (start + entry->compressedSize > archiveBytes.size())
            return false;
        if (entry->uncompressedSize == 0)
            continue; // directories
        members.push_back({archiveBytes.data() + start, entry->compressedSize, entry->uncompressedSize,
                           entry->method});
        totalBytes += entry->uncompressedSize;
    }
    return !members.empty();
}

void record(const char* name, benchmark::State& state, double seconds)
{
    if (state.iterations() > 0)
        nsPerRun[name].push_back(seconds * 1e9 / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(totalBytes));
    state.counters["members"] = static_cast<double>(members.size());
}

// One read of every member through the archive reader; the time it took in seconds.
double getBytesPass()
{
    auto start = std::chrono::steady_clock::now();
    for (const auto& entry : archive->getEntries()) {
        bool failed = false;
        std::size_t size = 0;
        char* bytes = archive->getBytes(entry.get(), &failed, &size);
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: each member inflated in one call from memory into a buffer of its size.
double rawInflatePass()
{
    auto start = std::chrono::steady_clock::now();
    for (const MemberData& m : members) {
        char* out = new char[m.uncompressed + 1];
        if (m.method == 0) {
            std::memcpy(out, m.data, m.uncompressed);
        } else {
            z_stream stream;
            std::memset(&stream, 0, sizeof(stream));
            inflateInit2(&stream, -15);
            stream.next_in = const_cast<Bytef*>(m.data);
            stream.avail_in = static_cast<uInt>(m.compressed);
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = static_cast<uInt>(m.uncompressed);
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
        }
        out[m.uncompressed] = 0;
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZipFileGetBytes(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state)
        seconds += getBytesPass();
    record("ZipFile::getBytes", state, seconds);
}

void BM_RawInflate(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state)
        seconds += rawInflatePass();
    record("raw inflate", state, seconds);
}

// Both passes back to back in every iteration, in turns first, so that the load of a shared
// machine, which changes over seconds, weighs on both sides of each pair alike.
std::vector<double> pairedRatios;

void BM_PairedPasses(benchmark::State& state)
{
    bool oursFirst = true;
    for (auto _ : state) {
        double ours, floor;
        if (oursFirst) {
            ours = getBytesPass();
            floor = rawInflatePass();
        } else {
            floor = rawInflatePass();
            ours = getBytesPass();
        }
        oursFirst = !oursFirst;
        if (floor > 0)
            pairedRatios.push_back(ours / floor);
    }
    state.counters["members"] = static_cast<double>(members.size());
}

BENCHMARK(BM_ZipFileGetBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_PairedPasses)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::filesystem::path gameDir = std::filesystem::path(BX_GAME_DIR);
    if (!buildArchive(gameDir)) {
        std::fprintf(stderr, "could not build a data.zip of %s (is zip installed?)\n", gameDir.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    double ours = median(nsPerRun["ZipFile::getBytes"]);
    double floor = median(nsPerRun["raw inflate"]);
    std::printf("\n%zu members, %.1f MB inflated per run\n", members.size(), totalBytes / 1e6);
    std::printf("%-20s %10.3f ms\n", "ZipFile::getBytes", ours / 1e6);
    std::printf("%-20s %10.3f ms\n", "raw inflate", floor / 1e6);
    if (floor > 0)
        std::printf("ratio getBytes / raw inflate: %.2f\n", ours / floor);
    if (!pairedRatios.empty())
        std::printf("paired ratio getBytes / raw inflate: %.2f (median of %zu pairs)\n", median(pairedRatios),
                    pairedRatios.size());

    archive.reset();
    std::filesystem::remove_all(scratchDir);
    benchmark::Shutdown();
    return 0;
}
