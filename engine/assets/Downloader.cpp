/*
 * Fetches file and https URLs and reports each through a shared Download that the caller watches.
 * A new transfer goes to the network side, or to a local queue that also carries refusals. Nothing
 * local is read until the next poll, which first restarts retries that are due, then empties the
 * local queue, then collects ended network transfers. A network failure marked as passing moves
 * its transfer to the waiting list until its pause is over, and other outcomes finish the
 * Download.
 */
#include "engine/assets/Downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "engine/assets/FileBytes.h"

namespace engine {

namespace {

/// Percent-encodes the bytes that can never stand in a URL (spaces, controls, non-ASCII), so
/// that a URL built from a folder path such as "/home/a b/StreamingAssets" still works.
std::string encodeIllegalBytes(const std::string& url) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (unsigned char c : url) {
        // A "%" passes through unchanged, so a URL already encoded is not encoded twice: "a b"
        // becomes "a%20b", and "a%20b" stays as it is.
        if (c <= 0x20 || c >= 0x7f) {
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 0x0f]);
        } else {
            encoded.push_back(static_cast<char>(c));
        }
    }
    return encoded;
}

/// The URL's scheme in lower case ("file", "https"), or the empty text when it names none.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The value of one hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/// The file a file:// URL names: "file:///a%20b/c" and "file://localhost/a b/c" both name
/// "/a b/c". As for any URL, a query ("?...") or fragment ("#...") is not part of the path.
Result<std::filesystem::path> localPath(const std::string& url) {
    std::string rest = url.substr(url.find("://") + 3);
    // Cut before decoding, so that an encoded "%23" or "%3F" still ends up in the path as "#" or
    // "?".
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (slash == std::string::npos || (!host.empty() && host != "localhost")) {
        return Error{"a file URL names a path on this machine, as file:///folder/file"};
    }
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
        // Decodes "%20" as 2 * 16 + 0 = 32, a space. An incomplete or malformed escape, such as
        // "%2" at the end or "%zz", is kept literally; the bounds test keeps both digits inside
        // the text.
        const int high = rest[i] == '%' && i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        if (low >= 0) {
            path.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // A decoded "%00" would end the path early in system calls that take C strings, naming another
    // file than the URL does.
    if (path.find('\0') != std::string::npos) {
        return Error{"the path holds a NUL byte"};
    }
    return std::filesystem::path(path);
}

/// What reading a local file gave: its bytes, or why not and whether it was too large.
struct LocalRead {
    std::vector<uint8_t> bytes;
    std::string error;
    bool tooLarge = false;
};

/// Reads a device (as /dev/zero) in steps until its end, or until it gives more than
/// `maxBytes`, without waiting for one that has nothing to give.
LocalRead readDevice(const std::filesystem::path& file, uint64_t maxBytes) {
    LocalRead read;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        read.error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return read;
    }
    std::vector<uint8_t> block(64 * 1024);
    while (true) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            read.error = "cannot read " + file.string() + ": " + std::strerror(errno);
            break;
        }
        if (got == 0) {
            break;
        }
        // Compares with the room left instead of adding, so nothing can overflow. With a limit of
        // 100000, a first block of 65536 leaves 34464, and a second full block is too large.
        if (static_cast<uint64_t>(got) >
            maxBytes - std::min<uint64_t>(maxBytes, read.bytes.size())) {
            read.tooLarge = true;
            break;
        }
        read.bytes.insert(read.bytes.end(), block.begin(), block.begin() + got);
    }
    ::close(fd);
    if (!read.error.empty() || read.tooLarge) {
        read.bytes.clear();
    }
    return read;
}

/// Reads the file a file:// URL names, within `maxBytes`.
LocalRead readLocal(const std::string& url, uint64_t maxBytes) {
    LocalRead read;
    Result<std::filesystem::path> file = localPath(url);
    if (!file) {
        read.error = file.error();
        return read;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(*file, error);
    // A device has no dependable size to check beforehand, so its limit is enforced while reading.
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)) {
        return readDevice(*file, maxBytes);
    }
    // The order matters: file_size sets the error code and returns the largest value on failure,
    // so the error is tested after the call. A failed size query then falls through to the read
    // below.
    if (std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(*file, error) > maxBytes && !error) {
        read.tooLarge = true;
        return read;
    }
    // FileBytes refuses folders, pipes and files grown past the limit since the check above.
    Result<std::vector<uint8_t>> bytes = FileBytes::read(*file, maxBytes);
    if (bytes) {
        read.bytes = std::move(bytes).value();
    } else {
        read.error = bytes.error();
    }
    return read;
}

// A steady clock, so changing the system time neither hurries nor delays a retry.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Downloader::Downloader() : m_clock(steadySeconds) {}

// Callers may still hold their Downloads, so each unfinished one is ended with an error; otherwise
// they would wait for polls that never come.
Downloader::~Downloader() {
    for (auto& [download, transfer] : m_active) {
        transfer.download->finish("download of " + transfer.download->url() + " cancelled");
    }
    for (std::vector<Transfer>* queue : {&m_waiting, &m_local}) {
        for (Transfer& transfer : *queue) {
            transfer.download->finish("download of " + transfer.download->url() + " cancelled");
        }
    }
}

void Downloader::setRetries(int tries, double firstPauseSeconds) {
    // The count includes the first try, so 1 means no retry.
    m_tries = std::max(tries, 1);
    m_firstPause = std::max(firstPauseSeconds, 0.0);
}

// A limit of 0 selects the downloader's own. The Download is shared between the caller and the
// queued transfer.
std::shared_ptr<Download> Downloader::get(std::string url, uint64_t maxBytes) {
    Transfer transfer;
    transfer.download = std::make_shared<Download>(std::move(url));
    transfer.maxBytes = maxBytes > 0 ? maxBytes : m_maxBytes;
    std::shared_ptr<Download> download = transfer.download;
    start(std::move(transfer));
    return download;
}

void Downloader::start(Transfer transfer) {
    // First tries and retries both pass through here, so this is the one place where tries are
    // counted and leftover bytes dropped.
    transfer.tries += 1;
    transfer.download->restart();
    const std::string scheme = schemeOf(transfer.download->url());
    if (scheme == "https") {
        startOverNetwork(std::move(transfer));
        return;
    }
    if (scheme != "file") {
        // Queued rather than finished at once, so the caller learns of the refusal through a poll,
        // as with a local file.
        transfer.refusal = "only file and https URLs are fetched";
    }
    m_local.push_back(std::move(transfer));
}

void Downloader::startOverNetwork(Transfer transfer) {
    // The reference stays valid when the transfer is moved below, because the moved transfer still
    // owns the Download.
    Download& download = *transfer.download;
    const NetworkDownloads::Start start =
        m_networkDownloads.start(transfer.download, encodeIllegalBytes(download.url()),
                                 transfer.maxBytes, m_networkSettings);
    if (start.started) {
        // Keyed by the Download's address, which is how an ended transfer is matched to its entry.
        m_active.emplace(&download, std::move(transfer));
    } else if (!start.refusal.empty()) {
        transfer.refusal = start.refusal;
        m_local.push_back(std::move(transfer));
    } else {
        download.finish("cannot start a download of " + download.url());
    }
}

void Downloader::poll() {
    // Retries go first so that one refused on restarting lands in the local queue and is answered
    // within this same poll.
    startDueRetries();
    finishLocal();
    for (const NetworkDownloads::Ended& ended : m_networkDownloads.poll()) {
        finished(ended);
    }
}

void Downloader::finishLocal() {
    // The queue is taken whole, then cleared because a moved-from vector has no guaranteed
    // contents.
    std::vector<Transfer> local = std::move(m_local);
    m_local.clear();
    for (Transfer& transfer : local) {
        Download& download = *transfer.download;
        const std::string failed = "download of " + download.url() + " failed";
        if (!transfer.refusal.empty()) {
            download.finish(failed + ": " + transfer.refusal);
            continue;
        }
        LocalRead read = readLocal(download.url(), transfer.maxBytes);
        if (read.tooLarge) {
            download.finish(failed + ": it is larger than the " +
                            std::to_string(transfer.maxBytes) + " bytes allowed");
        } else if (!read.error.empty()) {
            download.finish(failed + ": " + read.error);
        } else {
            // The bytes are set before finishing, so a Download reported as done already holds
            // them; an empty error leaves them in place.
            download.m_bytes = std::move(read.bytes);
            download.finish({});
        }
    }
}

// Ends a network transfer or schedules another try. An empty detail means success, and a transfer
// no longer listed as active is ignored.
void Downloader::finished(const NetworkDownloads::Ended& ended) {
    auto found = m_active.find(ended.download);
    if (found == m_active.end()) {
        return;
    }
    Transfer transfer = std::move(found->second);
    m_active.erase(found);
    const bool failed = !ended.detail.empty();
    const bool passing = failed && ended.passing;
    std::string error;
    if (failed) {
        error = "download of " + transfer.download->url() + " failed";
        if (ended.tooLarge) {
            error +=
                ": it is larger than the " + std::to_string(transfer.maxBytes) + " bytes allowed";
        } else if (passing && transfer.tries >= m_tries) {
            error += " after " + std::to_string(transfer.tries) + " tries: " + ended.detail;
        } else {
            error += ": " + ended.detail;
        }
    }
    // With three tries and a first pause of 1 s, the first failure waits 1 s, the second 2 s, and
    // the third ends the Download with "after 3 tries". The error text built above is used only
    // when no try remains.
    if (passing && transfer.tries < m_tries) {
        // Doubling pauses: 0.5 s, 1 s, 2 s ... by default.
        transfer.startAt =
            m_clock() + m_firstPause * static_cast<double>(1 << (transfer.tries - 1));
        m_waiting.push_back(std::move(transfer));
        return;
    }
    transfer.download->finish(std::move(error));
}

void Downloader::startDueRetries() {
    if (m_waiting.empty()) {
        return;
    }
    // Read once, so every waiting transfer is judged against the same moment.
    const double now = m_clock();
    std::vector<Transfer> due;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->startAt <= now) {
            due.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    // Started only after the scan, so the waiting list is not being walked while transfers
    // restart.
    for (Transfer& transfer : due) {
        start(std::move(transfer));
    }
}

}  // namespace engine
