// Writes the crafted inputs of bench/pdf_hostile.sh into OUTDIR: valid PDF files that once cost
// the engine seconds or gigabytes where peer tools take milliseconds.
//   quillark-bench-make-hostile OUTDIR [NUL_MEGABYTES]
//   shared-length.pdf  5,000 content streams whose /Length all name one object of 4 MB
//   nul-run.pdf        one dictionary object holding a run of NUL bytes (default 1536 MB)
//   sparse.pdf         a tiny file whose information dictionary is object number 8,388,606
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes a PDF while recording the byte offset at which each numbered object begins, then emits
// one cross-reference section from those offsets. Once the file fails to open or any write comes
// up short, failed_ stays set, so callers check ok() only once at the end.
class Writer {
public:
    explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~Writer() {
        if (file_) std::fclose(file_);
    }
    bool ok() const { return file_ != nullptr && !failed_; }
    void Put(const std::string& bytes) { PutBytes(bytes.data(), bytes.size()); }
    void PutBytes(const char* bytes, std::size_t size) {
        if (!file_ || std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
        written_ += static_cast<long long>(size);
    }
    void BeginObject(int number) {
        // The vector grows to number + 1 entries, and every number never begun stays -1 and counts
        // as free. BeginObject(8388606) alone makes 8,388,607 entries.
        if (offsets_.size() <= static_cast<std::size_t>(number)) offsets_.resize(number + 1, -1);
        offsets_[number] = written_;
        Put(std::to_string(number) + " 0 obj\r\n");
    }
    // One section: the in-use numbers in runs, then the trailer.
    void Finish(const std::string& trailerEntries) {
        // startxref must give the offset of the "xref" keyword, so it is taken before anything of
        // the table is written.
        const long long table = written_;
        Put("xref\r\n0 1\r\n0000000000 65535 f\r\n");
        // Free numbers are skipped, and each run of consecutive in-use numbers becomes its own
        // subsection. Objects 1, 2, 3 and 8388606 give the headers "1 3" and "8388606 1".
        for (std::size_t n = 1; n < offsets_.size();) {
            if (offsets_[n] < 0) {
                ++n;
                continue;
            }
            std::size_t end = n;
            while (end < offsets_.size() && offsets_[end] >= 0) ++end;
            Put(std::to_string(n) + " " + std::to_string(end - n) + "\r\n");
            for (; n < end; ++n) {
                char entry[32];
                // Each entry is exactly 20 bytes: a ten-digit offset, a space, a five-digit
                // generation, a space, "n", then CR LF.
                std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", offsets_[n]);
                Put(entry);
            }
        }
        // /Size is offsets_.size(), one more than the highest object number begun; for the sparse
        // file that is 8,388,607.
        Put("trailer\r\n<< /Size " + std::to_string(offsets_.size()) + " " + trailerEntries + " >>\r\nstartxref\r\n" +
            std::to_string(table) + "\r\n%%EOF\r\n");
    }

private:
    std::FILE* file_;
    bool failed_ = false;
    long long written_ = 0;
    // The single starting entry is object 0. It stays free, and Finish writes it by hand as the
    // 65535 f entry.
    std::vector<long long> offsets_{-1};
};

const char* kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";

bool SharedLength(const std::string& path) {
    constexpr int kStreams = 5000;
    Writer out(path);
    out.Put("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
    out.BeginObject(1);
    out.Put("<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n");
    out.BeginObject(2);
    out.Put("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n");
    out.BeginObject(3);
    std::string contents;
    // The page's /Contents array references objects 5 through 5004, one for each stream written
    // below.
    for (int n = 5; n < 5 + kStreams; ++n) contents += std::to_string(n) + " 0 R ";
    out.Put(std::string(kPage) + " /Contents [" + contents + "] >>\r\nendobj\r\n");
    out.BeginObject(4);
    // Object 4 is the integer 10, followed by a comment of 4 << 20 = 4,194,304 'x' bytes. Every
    // stream's /Length points at it, and "q Q q Q q " is exactly 10 bytes, so each declared length
    // is correct.
    out.Put("10\r\n%" + std::string(4 << 20, 'x') + "\r\nendobj\r\n");
    for (int n = 5; n < 5 + kStreams; ++n) {
        out.BeginObject(n);
        out.Put("<< /Length 4 0 R >>\r\nstream\r\nq Q q Q q \r\nendstream\r\nendobj\r\n");
    }
    out.Finish("/Root 1 0 R");
    return out.ok();
}

bool NulRun(const std::string& path, long long megabytes) {
    Writer out(path);
    out.Put("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
    out.BeginObject(1);
    out.Put("<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n");
    out.BeginObject(2);
    out.Put("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n");
    out.BeginObject(3);
    out.Put(std::string(kPage) + " /PieceInfo 4 0 R >>\r\nendobj\r\n");
    out.BeginObject(4);
    out.Put("<< /Type /Pad /Before 1 ");
    const std::string nuls(1 << 20, '\0');
    // The NULs go out one 1 MiB buffer at a time, so memory use stays at 1 MiB whatever the count.
    // A count of zero or less writes no NULs at all.
    for (long long i = 0; i < megabytes; ++i) out.PutBytes(nuls.data(), nuls.size());
    out.Put(" /After 2 >>\r\nendobj\r\n");
    out.Finish("/Root 1 0 R");
    return out.ok();
}

bool Sparse(const std::string& path) {
    Writer out(path);
    out.Put("%PDF-1.4\r\n");
    out.BeginObject(1);
    out.Put("<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n");
    out.BeginObject(2);
    out.Put("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n");
    out.BeginObject(3);
    out.Put(std::string(kPage) + " >>\r\nendobj\r\n");
    // Numbers 4 through 8,388,605 are never begun, so the table has only two subsections despite
    // the large /Size.
    out.BeginObject(8388606);
    out.Put("<< /Producer (far away) >>\r\nendobj\r\n");
    out.Finish("/Root 1 0 R /Info 8388606 0 R");
    return out.ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [NUL_MEGABYTES]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // atoll yields 0 for text that is not a number, which gives a dictionary with no NUL run.
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 1536;
    // The && chain stops at the first file that fails, and any later files are not written.
    const bool ok = SharedLength(dir + "/shared-length.pdf") && NulRun(dir + "/nul-run.pdf", megabytes) &&
                    Sparse(dir + "/sparse.pdf");
    if (!ok) std::fprintf(stderr, "could not write the inputs into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
