#include "engine/assets/FileBytes.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

Result<std::vector<uint8_t>> FileBytes::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Error{"cannot open " + file.string()};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        return Error{"cannot read " + file.string()};
    }
    return bytes;
}

Status FileBytes::writeAtomically(const std::filesystem::path& file,
                                  const std::vector<uint8_t>& bytes) {
    const std::filesystem::path temporary = file.string() + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Error{"cannot write " + file.string()};
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        std::filesystem::remove(temporary, failure);
        return Error{"cannot write " + file.string() + ": " + failure.message()};
    }
    return {};
}

}  // namespace engine
