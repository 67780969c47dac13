/*
 * Static helpers for the rest of the game: delayed calls, saved values, digests, paths, text and
 * the scene tree. Settings, folders, random numbers and the scene search go through
 * engine::App::current(), and each has a fallback for when no application runs. Delayed calls need
 * a living object, so Instance() puts a Util component on the resource loader's object, and
 * DelayCall() starts its coroutine there; the loader's slot must be filled first. The tree and
 * widget helpers accept a null node and return a default or do nothing.
 */
#include "core/util/Util.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/ConstValue.h"
#include "engine/app/App.h"
#include "engine/base/Random.h"
#include "engine/log/Log.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiCollector.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

namespace {

// GetKey() puts this before every key the stored-value methods use, so "gold" is saved as
// "Player00_gold". Changing it would leave values that are already saved out of reach.
constexpr std::string_view kKeyPrefix = "Player00_";

// The layers the game's templates use. Layers are plain numbers in the scene tree; the names
// are the game's own and only this table gives them meaning.
struct LayerName {
    std::string_view name;
    int layer;
};
constexpr std::array<LayerName, 2> kLayers{{{"Default", 0}, {"UI", 5}}};

// Logs and returns nullptr when no application runs; readers then answer 0, false or an empty
// string, and writers do nothing. The operation name only serves the log line.
engine::SettingsStore* settingsStore(std::string_view operation) {
    engine::App* app = engine::App::current();
    if (app == nullptr) {
        engine::Log::error("Util." + std::string(operation) +
                           ": no running application, so no settings store");
        return nullptr;
    }
    return &app->settings();
}

std::string folderText(const std::filesystem::path& folder) {
    return folder.generic_string();
}

// Changes only ASCII letters, whatever the locale, so the folder names built from it are the same
// on every machine. Bytes of multi-byte characters pass through untouched.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

/// The running application's folders, or the ones it would use when none runs.
engine::PlatformFolders folders() {
    if (engine::App* app = engine::App::current()) {
        return app->folders();
    }
    return engine::PlatformFolders::resolve(lowerCase(ConstValue::AppName), std::nullopt,
                                            std::nullopt);
}

// ERR_get_error() takes the oldest entry off OpenSSL's queue for this thread. Zero means the queue
// was empty, as it can be when only the digest's length was wrong, so a fixed text stands in.
std::string openSslReason() {
    const unsigned long code = ERR_get_error();
    if (code == 0) {
        return "the digest failed";
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

/// Feeds an MD5 digest; throws std::runtime_error with the bare reason on failure.
class Md5 {
public:
    // The context belongs to the unique_ptr member, which is already built when this body runs, so
    // it is freed even if the constructor throws.
    Md5() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) != 1) {
            throw std::runtime_error("MD5 is not available: " + openSslReason());
        }
    }
    void add(const void* data, size_t size) {
        if (EVP_DigestUpdate(m_context.get(), data, size) != 1) {
            throw std::runtime_error(openSslReason());
        }
    }
    // Ends the digest: the context takes no more data after this, so call it once, after the last
    // add().
    std::array<unsigned char, 16> finish() {
        std::array<unsigned char, 16> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) != 1 ||
            length != digest.size()) {
            throw std::runtime_error(openSslReason());
        }
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
};

// Writes the high half of each byte first, so 0xA7 becomes "a7", or "A7" when upper is set. Two
// characters per byte keep leading zeros.
std::string hex(const unsigned char* bytes, size_t count, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

// Reads in 64 KB pieces, so memory use does not grow with the file. Failures are thrown with the
// bare reason, and MD5File() adds its own prefix.
std::string fileDigest(const std::string& file) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(std::fopen(file.c_str(), "rb"),
                                                              &std::fclose);
    if (!stream) {
        throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
    }
    Md5 digest;
    std::array<char, 64 * 1024> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), stream.get())) > 0) {
        digest.add(buffer.data(), got);
    }
    // fread() returns 0 both at the end of the file and on an error. Without this test, a read
    // that broke off halfway would yield a digest of the part read so far.
    if (std::ferror(stream.get()) != 0) {
        throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
    }
    const auto bytes = digest.finish();
    return hex(bytes.data(), bytes.size(), false);
}

/// The extension as the file's name shows it: from its last dot on, the dot included.
std::string_view extensionOf(std::string_view fileName) {
    // "a.tar.gz" gives ".gz", a name without a dot gives an empty view, and a file called just
    // ".meta" counts as all extension. The view points into the caller's text, which must outlive
    // it.
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot);
}

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// ---- delayed calls ------------------------------------------------------------------------

Util* Util::Instance() {
    // Reuses the component while _Instance still yields one. Otherwise a new one is added to the
    // loader's object, so repeated calls do not pile up components.
    if (Util* existing = _Instance.get()) {
        return existing;
    }
    ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
    if (loader == nullptr) {
        engine::Log::error(
            "Util.Instance: the resource loader is not running, so there is no object to host "
            "delayed calls");
        return nullptr;
    }
    Util& host = loader->sceneObject().addComponent<Util>();
    _Instance = &host;
    return &host;
}

void Util::DelayCall(float rTime, std::function<void()> rFunc) {
    Util* host = Instance();
    if (host == nullptr) {
        engine::Log::error("Util.DelayCall: no host for delayed calls; the call is dropped");
        return;
    }
    host->startTask(OnDelayCall(rTime, std::move(rFunc)));
}

// Both parameters are taken by value because the coroutine outlives the DelayCall() that started
// it; references would dangle after the first wait. The fixed step is awaited before the time, so
// even a delay of 0 does not run the function inside the caller's own call. An empty function is
// skipped.
engine::FrameTask Util::OnDelayCall(float time, std::function<void()> rFunc) {
    co_await engine::nextFixedStep();
    co_await engine::seconds(time);
    if (rFunc) {
        rFunc();
    }
}

// ---- stored values ------------------------------------------------------------------------

std::string Util::GetKey(std::string_view key) {
    std::string prefixed(kKeyPrefix);
    prefixed += key;
    return prefixed;
}

// A missing key, a stored 0 and an absent store all read as 0; use HasKey() to tell a missing key
// from a stored zero.
int Util::GetInt(std::string_view key) {
    engine::SettingsStore* store = settingsStore("GetInt");
    return store == nullptr ? 0 : store->getInt(GetKey(key), 0);
}

bool Util::HasKey(std::string_view key) {
    engine::SettingsStore* store = settingsStore("HasKey");
    return store != nullptr && store->hasKey(GetKey(key));
}

void Util::SetInt(std::string_view key, int value) {
    if (engine::SettingsStore* store = settingsStore("SetInt")) {
        const std::string prefixed = GetKey(key);
        // The old entry is removed first, so the write starts from an absent key. SetString()
        // follows the same order.
        store->deleteKey(prefixed);
        store->setInt(prefixed, value);
    }
}

std::string Util::GetString(std::string_view key) {
    engine::SettingsStore* store = settingsStore("GetString");
    return store == nullptr ? std::string() : store->getString(GetKey(key), "");
}

void Util::SetString(std::string_view key, std::string_view value) {
    if (engine::SettingsStore* store = settingsStore("SetString")) {
        const std::string prefixed = GetKey(key);
        store->deleteKey(prefixed);
        store->setString(prefixed, value);
    }
}

void Util::RemoveData(std::string_view key) {
    if (engine::SettingsStore* store = settingsStore("RemoveData")) {
        store->deleteKey(GetKey(key));
    }
}

// ---- digests ------------------------------------------------------------------------------

std::string Util::MD5File(const std::string& file) {
    // Failures of any kind leave here as one std::runtime_error with a fixed prefix, for example
    // "md5file() fail, error:cannot open a.bin: ..." for a file that cannot be opened.
    try {
        return fileDigest(file);
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string("md5file() fail, error:") + failure.what());
    }
}

std::string Util::md5file(const std::string& file) {
    return MD5File(file);
}

// Returns only the middle 8 of the 16 digest bytes, as 16 upper-case digits: "abc" gives
// 3CD24FB0D6963F7D. MD5File() returns all 32 digits in lower case, so the two results cannot be
// compared even for equal content.
std::string Util::MD5String(std::string_view str) {
    Md5 digest;
    digest.add(str.data(), str.size());
    const auto bytes = digest.finish();
    return hex(bytes.data() + 4, 8, true);
}

// ---- paths --------------------------------------------------------------------------------

std::string Util::DataPath() {
    return DataPath(engine::Platform::kind());
}

// Debug mode is tested before the platform, so it wins on phones too. Every branch ends in a
// slash, which lets callers append a file name directly.
std::string Util::DataPath(engine::PlatformKind platform) {
    const std::string name = lowerCase(ConstValue::AppName);
    const engine::PlatformFolders where = folders();
    if (ConstValue::DebugMode) {
        return folderText(where.dataPath) + "/" + ConstValue::AssetDirname + "/";
    }
    if (engine::Platform::isMobile(platform)) {
        return folderText(where.persistentDataPath) + "/" + name + "/";
    }
    return "c:/" + name + "/";
}

std::string Util::GetRelativePath() {
    return GetRelativePath(engine::Platform::kind());
}

std::string Util::GetRelativePath(engine::PlatformKind platform) {
    const std::string streamed = folderText(folders().streamingAssetsPath);
    // On a phone the debug setting decides both the folder and the form: a plain streaming-assets
    // path with no scheme in debug mode, a file URL to DataPath() otherwise. Other platforms get
    // the streaming-assets URL in either mode.
    if (engine::Platform::isMobile(platform)) {
        return ConstValue::DebugMode ? streamed + "/" : "file:///" + DataPath(platform);
    }
    // There is no development editor to run inside, so its layout never applies.
    return "file://" + streamed + "/";
}

std::string Util::AppContentPath() {
    return AppContentPath(engine::Platform::kind());
}

std::string Util::AppContentPath(engine::PlatformKind platform) {
    const std::string data = folderText(folders().dataPath);
    switch (platform) {
        case engine::PlatformKind::IOS:
            return data + "/Raw/";
        case engine::PlatformKind::Android:
            // A jar URL names an entry inside an archive: the part before "!" is the package file,
            // the part after it the folder within. Ordinary file calls cannot open such a path.
            return "jar:file://" + data + "!/assets/";
        default:
            return data + "/" + ConstValue::AssetDirname + "/";
    }
}

void Util::RecursiveDir(const std::string& path, std::vector<std::string>& allFilePath,
                        bool isFirstRun) {
    // An empty path returns before the list is cleared, so the old contents stay. A path that is
    // not a folder returns after the clearing, so a first run leaves an empty list.
    if (path.empty()) {
        return;
    }
    if (isFirstRun) {
        allFilePath.clear();
    }
    std::error_code failure;
    if (!std::filesystem::is_directory(path, failure)) {
        return;
    }
    // Subfolders are set aside until this folder has been listed, so its own files come before
    // those of deeper folders. The recursive calls pass false for isFirstRun, or each would wipe
    // what was gathered so far.
    std::vector<std::filesystem::path> subfolders;
    std::filesystem::directory_iterator entries(path, failure);
    if (failure) {
        engine::Log::error("Util.RecursiveDir: cannot list " + path + ": " + failure.message());
        return;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        // A linked folder is not descended into: a link back up would never end.
        std::error_code kindFailure;
        if (entry.is_directory(kindFailure) && !entry.is_symlink(kindFailure)) {
            subfolders.push_back(entry.path());
            continue;
        }
        // What reaches this test is a link to a folder; it is dropped here so that it does not end
        // up in the list as a file.
        if (entry.is_directory(kindFailure)) {
            continue;
        }
        // The match is on the last extension and is case-sensitive: "icon.png.meta" is left out,
        // "icon.png" is kept.
        if (extensionOf(entry.path().filename().string()) == ".meta") {
            continue;
        }
        allFilePath.push_back(forwardSlashes(entry.path().string()));
    }
    for (const std::filesystem::path& folder : subfolders) {
        RecursiveDir(folder.string(), allFilePath, false);
    }
}

// ---- text and numbers ---------------------------------------------------------------------

std::string Util::GetReadableByteSize(double size) {
    static constexpr std::array<std::string_view, 6> kUnits{"B", "KB", "MB", "GB", "TB", "PB"};
    // Infinity would stay infinite through every division and NaN has no digits to print, so both
    // are turned away before the scaling.
    if (!std::isfinite(size)) {
        engine::Log::error("Util.GetReadableByteSize: the size is not a finite number");
        return "0B";
    }
    size_t unit = 0;
    // Past the last unit the number just grows: 2^60 bytes reads 1024PB.
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    // Rounding comes after the scaling: 1536 bytes become 1.5 and read "2KB", and 2560 become 2.5
    // and also read "2KB". A negative size never enters the loop, so -2048 reads "-2048B".
    double whole = std::nearbyint(size);  // the default rounding mode sends halves to even
    if (whole == 0) {
        whole = 0;  // no "-0"
    }
    // Fixed notation writes out every digit. The largest double has 309 of them, so 400 characters
    // leave room for the sign as well.
    std::array<char, 400> text{};
    auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), whole, std::chars_format::fixed);
    if (error != std::errc()) {
        return "0B";
    }
    return std::string(text.data(), end) + std::string(kUnits[unit]);
}

// True for an empty string, since no character fails the test. Signs, points and spaces make it
// false, and length is not checked, so a true result may still be too large for an int.
bool Util::IsNumber(std::string_view strNumber) {
    return std::all_of(strNumber.begin(), strNumber.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string Util::Uid(std::string_view uid) {
    // Keeps what follows the last underscore: "a_12_345" gives "345", "345" stays whole, and "a_"
    // gives an empty string.
    const size_t underscore = uid.rfind('_');
    return std::string(underscore == std::string_view::npos ? uid : uid.substr(underscore + 1));
}

namespace {
engine::Random& randomSource() {
    if (engine::App* app = engine::App::current()) {
        return app->random();
    }
    // Without an application there is no shared source; draws still work.
    static engine::Random fallback;
    // A function-local static, so successive draws continue one sequence instead of starting a new
    // generator each time.
    return fallback;
}
}  // namespace

int Util::Random(int min, int max) {
    return randomSource().range(min, max);
}

float Util::Random(float min, float max) {
    return randomSource().range(min, max);
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    // This is wall-clock time in milliseconds since the Unix epoch. It can jump when the system
    // clock is set, so a difference between two readings is not a reliable duration.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- scene tree ---------------------------------------------------------------------------

engine::SceneObject* util_detail::findActiveAnywhere(std::string_view nameOrPath) {
    engine::App* app = engine::App::current();
    return app == nullptr ? nullptr : app->scene().findActiveAnywhere(nameOrPath);
}

engine::SceneObject* Util::Child(engine::SceneObject* node, std::string_view subnode) {
    return node == nullptr ? nullptr : node->find(subnode);
}

engine::SceneObject* Util::Child(const engine::Component* node, std::string_view subnode) {
    return Child(node == nullptr ? nullptr : &node->sceneObject(), subnode);
}

// Searches from the node's parent. A root has no parent, and Child() turns that null into a null
// result.
engine::SceneObject* Util::Peer(engine::SceneObject* node, std::string_view subnode) {
    return node == nullptr ? nullptr : Child(node->parent(), subnode);
}

engine::SceneObject* Util::Peer(const engine::Component* node, std::string_view subnode) {
    return Peer(node == nullptr ? nullptr : &node->sceneObject(), subnode);
}

// Walks breadth first and leaves out the node itself: if A holds B and C, and B holds D, the
// result is B, C, D. The entries are weak handles, so a caller may keep the list while objects in
// it are destroyed.
std::vector<engine::Weak<engine::SceneObject>> Util::FindGameObjectAllChild(
    engine::SceneObject* node) {
    std::vector<engine::Weak<engine::SceneObject>> found;
    if (node == nullptr) {
        return found;
    }
    std::deque<engine::SceneObject*> waiting{node};
    while (!waiting.empty()) {
        engine::SceneObject* current = waiting.front();
        waiting.pop_front();
        for (size_t i = 0; i < current->childCount(); ++i) {
            engine::SceneObject* child = current->child(i);
            found.emplace_back(child);
            waiting.push_back(child);
        }
    }
    return found;
}

// Starting with an empty mPath, a "Btn" under the child "Panel" gives "Panel/Btn". The prefix must
// be empty or end in a slash. When nothing matches, path keeps its old value, so clear it
// beforehand to recognise a miss.
void Util::FindChildPath(engine::SceneObject* parent, std::string_view name, std::string& path,
                         const std::string& mPath) {
    if (parent == nullptr) {
        return;
    }
    if (parent->find(name) != nullptr) {
        path = mPath + std::string(name);
        return;
    }
    // The loop does not stop at a hit: if several branches contain the name, the last one visited
    // decides the path.
    for (size_t i = 0; i < parent->childCount(); ++i) {
        engine::SceneObject* child = parent->child(i);
        if (child->childCount() > 0) {
            FindChildPath(child, name, path, mPath + child->name() + "/");
        }
    }
}

void Util::ClearChild(engine::SceneObject* node) {
    if (node == nullptr) {
        return;
    }
    // Runs from the last child to the first, because destroying one may shorten the list; the
    // indices still to come are lower and stay valid. Counting i down to 0 and using i - 1 avoids
    // unsigned wrap-around.
    for (size_t i = node->childCount(); i > 0; --i) {
        node->child(i - 1)->destroy();
    }
}

void Util::Reset(engine::SceneObject* node) {
    if (node == nullptr) {
        return;
    }
    node->transform().setLocalScale({1, 1, 1});
    node->transform().setLocalPosition({0, 0, 0});
}

// Copies the local position, rotation and scale from the source. For two laid-out objects the
// anchored position follows last; size, anchors and pivot are not copied.
void Util::FixInstantiated(const engine::SceneObject* source, engine::SceneObject* instance) {
    if (source == nullptr || instance == nullptr) {
        return;
    }
    instance->transform().setLocalPosition(source->transform().localPosition());
    instance->transform().setLocalRotation(source->transform().localRotation());
    instance->transform().setLocalScale(source->transform().localScale());
    const auto* sourceLayout = source->getComponent<engine::RectLayout>();
    auto* instanceLayout = instance->getComponent<engine::RectLayout>();
    if (sourceLayout != nullptr && instanceLayout != nullptr) {
        instanceLayout->setAnchoredPosition(sourceLayout->anchoredPosition());
    }
}

void Util::FixInstantiated(const engine::Component* source, engine::Component* instance) {
    if (source == nullptr || instance == nullptr) {
        return;
    }
    FixInstantiated(&source->sceneObject(), &instance->sceneObject());
}

engine::SceneObject* Util::FindCanvas(engine::SceneObject* node) {
    engine::Canvas* canvas =
        node != nullptr ? node->getComponentInParent<engine::Canvas>() : nullptr;
    return canvas != nullptr ? &canvas->sceneObject() : nullptr;
}

// True means only that there was a widget to convert for, not that the point lies inside it; test
// localPoint against the rectangle for that. The camera has no influence, and on false localPoint
// is left alone.
bool Util::ScreenPointToLocalPointInRectangle(const engine::SceneObject* widget,
                                              engine::Vec2 screenPoint,
                                              const engine::Camera* /*camera*/,
                                              engine::Vec2& localPoint) {
    if (widget == nullptr) {
        return false;
    }
    localPoint = engine::UiCollector::pixelToLocal(*widget, screenPoint);
    return true;
}

engine::Vec3 Util::GetWorldPointInWidget(const engine::SceneObject* widget,
                                         engine::Vec3 worldPoint) {
    if (widget == nullptr) {
        return worldPoint;
    }
    // The inverse of the widget's object-to-world transform brings the point into its local space.
    // Only x and y are converted; z is handed back as it came.
    const engine::Vec2 local =
        engine::RectLayout::objectToWorld(*widget).inverse().apply(worldPoint.xy());
    return {local.x, local.y, worldPoint.z};
}

engine::Vec3 Util::GetWidgetWorldPoint(const engine::SceneObject* widget) {
    if (widget == nullptr) {
        return {};
    }
    const engine::Vec3 position = widget->transform().localPosition();
    engine::Vec2 centre = position.xy();
    if (const auto* layout = widget->getComponent<engine::RectLayout>()) {
        const engine::Rect rect = layout->rect();
        const engine::Vec2 pivot = layout->pivot();
        // Moves from the pivot to the middle of the rectangle. A 200 by 100 widget with its pivot
        // at (0, 0) is shifted by (100, 50); with a centred pivot the shift is zero.
        centre =
            centre + engine::Vec2{(0.5f - pivot.x) * rect.width, (0.5f - pivot.y) * rect.height};
    }
    const engine::SceneObject* parent = widget->parent();
    // The local position is measured in the parent's space, so the parent's transform is applied,
    // not the widget's own. Without a parent, local and world coordinates are the same.
    const engine::Vec2 world =
        parent != nullptr ? engine::RectLayout::objectToWorld(*parent).apply(centre) : centre;
    return {world.x, world.y, position.z};
}

// The result is optional because 0 is a real layer, "Default", and could not also mean an unknown
// name.
std::optional<int> Util::LayerFromName(std::string_view layerName) {
    for (const LayerName& entry : kLayers) {
        if (entry.name == layerName) {
            return entry.layer;
        }
    }
    return std::nullopt;
}

void Util::SetGameObjectLayer(engine::SceneObject* node, std::string_view layerName) {
    if (node == nullptr) {
        return;
    }
    // The name is resolved before the tree is touched, so an unknown one leaves no object changed.
    const std::optional<int> layer = LayerFromName(layerName);
    if (!layer) {
        engine::Log::error("Util.SetGameObjectLayer: unknown layer \"" + std::string(layerName) +
                           "\"; " + node->name() + " keeps its layers");
        return;
    }
    node->visit([&](engine::SceneObject& each) { each.setLayer(*layer); });
}

// ---- memory -------------------------------------------------------------------------------

void Util::ClearMemory() {
    // Loaded assets stay cached for the whole run by design and the scene frees what it
    // destroys at once, so there is nothing to unload; what remains is to hand the heap's
    // free pages back to the system.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
