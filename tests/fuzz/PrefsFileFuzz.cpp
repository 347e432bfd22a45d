// Fuzz entry point of the preferences file reader: any bytes read into a store, which is written
// out, read again and written again. Writing what was read must be a fixed point: the second
// writing gives the same bytes as the first.
#include <cstdlib>
#include <string>

#include "framework/files/BinaryStream.h"
#include "shared/PrefsManager.h"
#include "support/FuzzRegistry.h"

namespace {

class FuzzedPrefs : public quillark::PrefsManager {
public:
    void ReadBytes(std::string bytes) {
        auto stream = fw::BinaryStream::FromBytes(std::move(bytes));
        ReadFrom(*stream);
    }
    std::string Written() const {
        auto stream = fw::BinaryStream::InMemory();
        WriteTo(*stream);
        return stream->Bytes();
    }
    // Looks up, overwrites and deletes by the names the file brought, as the application would.
    void Exercise() {
        const int count = Count();
        for (int i = 1; i <= count && i <= 8; ++i) {
            const fw::String name = theNames[i];
            if (Exists(name)) {
                GetString(name);
                GetColor(name);
                GetDate(name);
                Set(name, GetInteger(name));
            }
        }
        if (count > 0) Delete(theNames[1]);
    }
};

}  // namespace

QUILLARK_FUZZ_TARGET(PrefsFileFuzz) {
    FuzzedPrefs first;
    first.ReadBytes(std::string(reinterpret_cast<const char*>(data), size));
    first.Exercise();
    const std::string written = first.Written();

    FuzzedPrefs second;
    second.ReadBytes(written);
    if (second.Written() != written) std::abort();
    return 0;
}
