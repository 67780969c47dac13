#include "engine/store/SecretBox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::SecretBox;

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vornex-secret-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Independent base64 helpers, so that tests can look inside and alter a sealed text.
std::string decode(const std::string& text) {
    std::string bytes(3 * text.size() / 4, '\0');
    int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                               reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    bytes.resize(static_cast<size_t>(size) - padding);
    return bytes;
}

std::string encode(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(size));
    return text;
}

class SecretBoxTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    std::filesystem::path m_keyFile = m_folder.path() / "keys" / "secret.key";
};

const std::vector<std::string> kPlainTexts = {
    "",
    "x",
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2lnbmF0dXJl",
    "令牌：登录成功",
    std::string("zero\0bytes\0inside", 17),
    std::string(100000, 'a'),
};

TEST_F(SecretBoxTest, SealedTextsUnsealToThePlainText) {
    auto box = SecretBox::open(m_keyFile);
    ASSERT_TRUE(box.ok()) << box.error();
    for (const std::string& plain : kPlainTexts) {
        SCOPED_TRACE(plain.substr(0, 40));
        const std::string sealed = box->seal(plain);
        auto unsealed = box->unseal(sealed);
        ASSERT_TRUE(unsealed.ok()) << unsealed.error();
        EXPECT_EQ(*unsealed, plain);
    }
}

TEST_F(SecretBoxTest, SealedTextHidesThePlainTextAndNeverRepeats) {
    auto box = SecretBox::open(m_keyFile);
    ASSERT_TRUE(box.ok()) << box.error();
    const std::string plain = "kovaJWT token 1234567890";
    const std::string first = box->seal(plain);
    const std::string second = box->seal(plain);

    EXPECT_NE(first, second);
    EXPECT_EQ(first.find(plain), std::string::npos);
    EXPECT_EQ(decode(first).find(plain), std::string::npos);
    EXPECT_EQ(first.find(encode(plain).substr(0, 16)), std::string::npos);
    // The nonces differ, not only the ciphertexts.
    EXPECT_NE(decode(first).substr(0, 12), decode(second).substr(0, 12));
}

TEST_F(SecretBoxTest, KeyFileIsPrivateAndKeepsItsKey) {
    std::string sealed;
    {
        auto box = SecretBox::open(m_keyFile);
        ASSERT_TRUE(box.ok()) << box.error();
        sealed = box->seal("survives a restart");
    }

    struct stat info {};
    ASSERT_EQ(::stat(m_keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, static_cast<off_t>(SecretBox::kKeySize));
    // No temporary file is left beside the key.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_keyFile.parent_path()), {}), 1);

    auto reopened = SecretBox::open(m_keyFile);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    auto unsealed = reopened->unseal(sealed);
    ASSERT_TRUE(unsealed.ok()) << unsealed.error();
    EXPECT_EQ(*unsealed, "survives a restart");
}

struct BadSealed {
    const char* name;
    std::function<std::string(const std::string& sealed)> spoil;
    const char* errorFragment;
};

void PrintTo(const BadSealed& c, std::ostream* out) {
    *out << c.name;
}

std::string flipByte(const std::string& sealed, size_t (*where)(size_t size)) {
    std::string bytes = decode(sealed);
    bytes[where(bytes.size())] ^= 0x01;
    return encode(bytes);
}

class SecretBoxBadSealedTest : public SecretBoxTest,
                               public ::testing::WithParamInterface<BadSealed> {};

TEST_P(SecretBoxBadSealedTest, UnsealFailsCleanly) {
    auto box = SecretBox::open(m_keyFile);
    ASSERT_TRUE(box.ok()) << box.error();
    const std::string sealed = box->seal("the account token");
    auto result = box->unseal(GetParam().spoil(sealed));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find(GetParam().errorFragment), std::string::npos) << result.error();
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, SecretBoxBadSealedTest,
    ::testing::Values(
        BadSealed{"changedNonce",
                  [](const auto& s) { return flipByte(s, [](size_t) -> size_t { return 0; }); },
                  "authentication"},
        BadSealed{"changedCiphertext",
                  [](const auto& s) { return flipByte(s, [](size_t) -> size_t { return 14; }); },
                  "authentication"},
        BadSealed{"changedTag",
                  [](const auto& s) {
                      return flipByte(s, [](size_t size) -> size_t { return size - 1; });
                  },
                  "authentication"},
        BadSealed{"cutShort",
                  [](const auto& s) { return encode(decode(s).substr(0, decode(s).size() - 1)); },
                  "authentication"},
        BadSealed{"tooShort", [](const auto&) { return encode(std::string(27, 'n')); },
                  "too short"},
        BadSealed{"empty", [](const auto&) { return std::string(); }, "too short"},
        BadSealed{"notBase64", [](const auto&) { return std::string("not base64!!"); }, "base64"},
        BadSealed{"badLength", [](const auto& s) { return s.substr(1); }, "base64"},
        BadSealed{"paddingInside",
                  [](const auto& s) { return s.substr(0, 4) + "==" + s.substr(6); }, "base64"},
        BadSealed{"whitespace", [](const auto& s) { return " " + s.substr(1); }, "base64"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecretBoxTest, AnotherInstallsKeyCannotUnseal) {
    auto box = SecretBox::open(m_keyFile);
    auto otherBox = SecretBox::open(m_folder.path() / "other.key");
    ASSERT_TRUE(box.ok() && otherBox.ok());
    auto result = otherBox->unseal(box->seal("the account token"));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("another key"), std::string::npos) << result.error();
}

struct BadKeyFile {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    const char* errorFragment;
};

void PrintTo(const BadKeyFile& c, std::ostream* out) {
    *out << c.name;
}

class SecretBoxBadKeyFileTest : public SecretBoxTest,
                                public ::testing::WithParamInterface<BadKeyFile> {};

TEST_P(SecretBoxBadKeyFileTest, OpenFailsWithAClearError) {
    std::filesystem::create_directories(m_keyFile.parent_path());
    GetParam().make(m_keyFile);
    auto box = SecretBox::open(m_keyFile);
    ASSERT_FALSE(box.ok());
    EXPECT_NE(box.error().find(m_keyFile.string()), std::string::npos) << box.error();
    EXPECT_NE(box.error().find(GetParam().errorFragment), std::string::npos) << box.error();
}

void writeBytes(const std::filesystem::path& file, size_t count) {
    std::ofstream(file, std::ios::binary) << std::string(count, 'k');
}

INSTANTIATE_TEST_SUITE_P(
    BadKeyFiles, SecretBoxBadKeyFileTest,
    ::testing::Values(
        BadKeyFile{"empty", [](const auto& file) { writeBytes(file, 0); }, "holds 0 bytes"},
        BadKeyFile{"oneByteShort", [](const auto& file) { writeBytes(file, 31); },
                   "holds 31 bytes"},
        BadKeyFile{"oneByteLong", [](const auto& file) { writeBytes(file, 33); }, "holds 33 bytes"},
        BadKeyFile{"folder", [](const auto& file) { std::filesystem::create_directory(file); },
                   "not a regular file"},
        BadKeyFile{"danglingLink",
                   [](const auto& file) {
                       std::filesystem::create_symlink(file.parent_path() / "missing", file);
                   },
                   "cannot read"},
        BadKeyFile{"parentIsAFile",
                   [](const auto& file) {
                       std::filesystem::remove_all(file.parent_path());
                       writeBytes(file.parent_path(), 5);
                   },
                   "cannot create its folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
