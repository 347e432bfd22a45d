// Byte-at-a-time reading and small writes through BinaryStream, the way the PDF lexer, the
// line reader and the writer use it: each must be served from the stream's buffer, not by a
// system call per call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"

namespace {

// 4 << 20 = 4,194,304 bytes, which is exactly 64 blocks of 64 KiB. The fill loop therefore writes
// kFileSize bytes with nothing over.
constexpr std::int64_t kFileSize = 4 << 20;

// A scratch file of kFileSize bytes, removed at the end of the benchmark.
class ScratchFile {
public:
    ScratchFile() {
        const char* tmpdir = std::getenv("TMPDIR");
        std::string pattern = std::string(tmpdir != nullptr ? tmpdir : "/tmp") + "/quillark-bench-XXXXXX";
        // mkstemp replaces the trailing XXXXXX in place and creates the file. Its descriptor is
        // closed at once because the file is rewritten through FolderItem.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        path_ = pattern;
        auto out = fw::FolderItem::FromPosixPath(path_)->CreateBinaryFile("");
        std::string block(1 << 16, '\0');
        // Each byte is the low 8 bits of i * 31, so the content varies; for example i = 9 gives
        // 279, stored as 23.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
        for (std::int64_t written = 0; written < kFileSize; written += static_cast<std::int64_t>(block.size()))
            out->Write(block);
        out->Close();
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void BM_ReadOneByteAtATime(benchmark::State& state) {
    ScratchFile file;
    auto item = fw::FolderItem::FromPosixPath(file.Path());
    for (auto _ : state) {
        auto in = item->OpenAsBinaryFile();
        std::int64_t sum = 0;
        while (!in->EOF()) sum += static_cast<unsigned char>(in->Read(1)[0]);
        if (in->Position() != kFileSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadOneByteAtATime)->Unit(benchmark::kMillisecond);

void BM_ReadByte(benchmark::State& state) {
    ScratchFile file;
    auto item = fw::FolderItem::FromPosixPath(file.Path());
    for (auto _ : state) {
        auto in = item->OpenAsBinaryFile();
        std::int64_t sum = 0;
        // Exactly kFileSize calls are made, after which the stream must report EOF, or the run is
        // marked short.
        for (std::int64_t i = 0; i < kFileSize; ++i) sum += in->ReadByte();
        if (!in->EOF()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadByte)->Unit(benchmark::kMillisecond);

void BM_WriteSmallPieces(benchmark::State& state) {
    ScratchFile file;
    auto item = fw::FolderItem::FromPosixPath(file.Path());
    const std::string piece = "0000012345 00000 n\r\n";
    // Each piece is 20 bytes, so pieces = 4,194,304 / 20 = 209,715, and a pass writes 4,194,300
    // bytes. The length checks use this product, not kFileSize.
    const std::int64_t pieces = kFileSize / static_cast<std::int64_t>(piece.size());
    for (auto _ : state) {
        auto out = item->CreateBinaryFile("");
        for (std::int64_t i = 0; i < pieces; ++i) out->Write(piece);
        // Close is checked first. Length is then compared with exactly the bytes written, so bytes
        // that never reach the file show up as an error.
        if (!out->Close() || item->Length() != pieces * static_cast<std::int64_t>(piece.size()))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * pieces * static_cast<std::int64_t>(piece.size()));
}
BENCHMARK(BM_WriteSmallPieces)->Unit(benchmark::kMillisecond);

}  // namespace
